#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "books/decimal.h"
#include "books/statement/statement.h"
#include "datafile/clearing_marks.h"
#include "register/register.h"
#include "tools/companion/command_line.h"

namespace meridux::reconcile {

using meridux::Mark;
using meridux::MarksOnRegister;

inline constexpr int kExitBalanced = companion::kExitDone;
inline constexpr int kExitBadInput = companion::kExitBadInput;
inline constexpr int kExitUsage = companion::kExitUsage;
inline constexpr int kExitNotBalanced = 3;

// What the marking screen knows of the statement besides its balance.
struct MarkingContext {
  std::vector<int> statementEntries;  // the entries its transactions match
  const std::vector<statement::Transaction>* transactions = nullptr;
  std::function<bool(int)> listed;  // the entries through the statement's date; empty: all
};

// The marking screen, handed the register, the marks to change, the
// statement balance (asked for when unknown) and what else is known of the
// statement; returns whether to keep the marks. The program gives one on the
// real terminal, tests a scripted one.
using InteractiveMarking = std::function<
    bool(const Register&, std::vector<Mark>&, std::optional<Decimal>&, const MarkingContext&)>;

struct Environment {
  std::string workingDirectory = ".";
  bool onTerminal = false;  // standard input and output are a terminal
  InteractiveMarking marking;
};

// The whole program: the arguments after its name, the streams, and where it
// runs. Returns the exit status.
int runReconcile(const std::vector<std::string>& args,
                 std::ostream& out,
                 std::ostream& err,
                 const Environment& env);

}  // namespace meridux::reconcile
