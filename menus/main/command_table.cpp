// The table of the main menu's commands, built where each command's own
// header says what it is.
#include "datafile/commands/directory_listing.h"
#include "datafile/commands/register_file.h"
#include "menus/main/main_menu.h"
#include "menus/main/start_up.h"
#include "register/commands/change_entry.h"
#include "register/commands/entry_input.h"
#include "register/commands/sort_by_date.h"
#include "reports/chart_of_accounts.h"
#include "reports/listings.h"
#include "reports/summary.h"

namespace meridux {

namespace {

// By position in the valid keys "ABCDEFGHJKL@IX0".
constexpr MenuCommands kCommands = {
    entryInput,            // A
    loadDataFile,          // B
    saveDataFile,          // C
    changeEntry,           // D
    showSummary,           // E
    sortByDate,            // F
    listByPeriod,          // G
    listByAccount,         // H
    listAllEntries,        // J
    showChartOfAccounts,   // K
    listDataFiles,         // L
    askSystemDateCommand,  // @
    listByName,            // I
    exitProgram,           // X
    screenColours,         // 0
};

}  // namespace

const MenuCommands& mainMenuCommands() {
  return kCommands;
}

}  // namespace meridux
