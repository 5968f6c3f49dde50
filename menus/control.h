#pragma once

namespace meridux {

// "Show the main menu" from inside a command: unwinds to the menu's loop.
// Not a std::exception, so no error handler takes it for a failure.
struct ShowMainMenu {};

// The exit command: unwinds to the main menu's loop, which returns, so that
// the run ends through every destructor and the terminal is restored.
struct ExitProgram {};

}  // namespace meridux
