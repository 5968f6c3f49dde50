#pragma once

#include "menus/session.h"

namespace meridux {

// The commands of the main menu, in the order of its valid keys
// "ABCDEFGHJKL@IX0". Each one returns (or throws ShowMainMenu) to end in the
// main menu; only exitProgram ends the run.
void entryInput(Session& s);            // A
void loadDataFile(Session& s);          // B
void saveDataFile(Session& s);          // C
void changeEntry(Session& s);           // D
void showSummary(Session& s);           // E
void sortByDate(Session& s);            // F
void listByPeriod(Session& s);          // G
void listByAccount(Session& s);         // H
void listAllEntries(Session& s);        // J
void showChartOfAccounts(Session& s);   // K
void listDataFiles(Session& s);         // L
void askSystemDateCommand(Session& s);  // @
void listByName(Session& s);            // I
void exitProgram(Session& s);           // X
void screenColours(Session& s);         // 0

}  // namespace meridux
