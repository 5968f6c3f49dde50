// Where the program cannot show its screen it starts nothing: one line on
// standard error says what is wrong, the status is 1, and the terminal is
// left as it was.
#include <string>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

class RefusalE2E : public ProgramE2E {};

TEST_F(RefusalE2E, NoScreenWithoutATerminalThatCanMoveItsCursor) {
  const struct {
    const char* label;
    const char* terminalType;
    const char* redirection;
    const char* message;
  } cases[] = {
      {"TERM=dumb", "dumb", "", "meridux: the terminal (TERM=dumb) cannot move its cursor\n"},
      {"unknown type", "no-such-terminal", "",
       "meridux: the terminal type \"no-such-terminal\" is unknown\n"},
      {"input from /dev/null", "", " </dev/null", "meridux: standard input is not a terminal\n"},
      {"output to a file", "", " >out", "meridux: standard output is not a terminal\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(dir_ / "out");
    Launch launch;
    launch.terminalType = c.terminalType;
    launch.redirection = std::string(c.redirection) + " 2>err";
    TmuxSession& tmux = start(launch);
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.dead(); })) << tmux.capture();
    EXPECT_EQ(tmux.deadStatus(), 1);
    EXPECT_EQ(file("err"), c.message);
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    // Nothing on the pane but tmux's own word that it is dead.
    for (const std::string& row : tmux.rows()) {
      if (row.rfind("Pane is dead", 0) != 0) {
        EXPECT_EQ(trimRight(row), "") << tmux.capture();
      }
    }
    if (exists("out")) {
      EXPECT_EQ(file("out"), "");
    }
  }
}

}  // namespace
}  // namespace meridux::e2e
