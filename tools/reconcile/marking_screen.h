#pragma once

#include <optional>
#include <vector>

#include "books/decimal.h"
#include "console/console.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"
#include "tools/reconcile/reconcile_program.h"

namespace meridux::reconcile {

using meridux::Mark;
using meridux::MarksOnRegister;

// How the screen was left.
enum class ScreenEnd {
  Finished,   // F at a difference of 0.00: the cleared entries are reconciled
  Kept,       // ESC, keeping the marks
  Discarded,  // ESC, leaving the marks as they were
};

// The entries with their marks on the 80x25 screen: SPACE marks or unmarks
// the entry under the cursor and moves to the next, S marks every entry that
// the statement's transactions match, ? shows the explanations of the
// difference in a window (ENTER on one marks its entries), the bottom lines
// show the cleared balance, the statement balance and the difference as
// they change, F finishes (only at a difference of 0.00) and ESC leaves,
// asking whether to keep the marks. The statement balance is asked for first
// when none is known.
ScreenEnd runMarkingScreen(Console& console,
                           const Register& reg,
                           std::vector<Mark>& marks,
                           std::optional<Decimal>& statement,
                           const MarkingContext& context = {});

}  // namespace meridux::reconcile
