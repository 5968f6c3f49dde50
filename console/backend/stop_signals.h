#pragma once

#include <span>
#include <string_view>

namespace meridux {

// Thrown by a wait (for a key, for the spooler) when the program's flow must
// end: the terminal has gone (end of input, a read error, a hang-up), where
// waiting on would spin, or a stop signal came. Not a std::exception, so that
// nothing catches it on the way up to main.
struct TerminalGone {};

// The program's signals, one set for the whole process.
//
// A request to stop (SIGTERM, SIGINT, the hang-up of the terminal, and the
// other signals whose default would end the program on the spot) only leaves
// a mark and wakes the waits through a pipe: the wait then throws
// TerminalGone, so that unsaved entries can still be written before the
// program ends by that signal.
//
// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) cannot wait for
// the program's own flow: the handler restores the terminal and the signal
// goes on at once to what was there before (the default action, or a
// sanitizer's report).
//
// SIGPIPE is caught and does nothing, so that writing to a terminal or pipe
// that has gone fails with EPIPE; a handler rather than SIG_IGN, so that the
// programs started (the spooler) do not inherit an ignored SIGPIPE.
//
// A signal that is ignored when the handlers are installed (nohup) stays
// ignored.

// The signals taken as a request to stop, and the faults.
std::span<const int> stopSignals();
std::span<const int> faultSignals();

// Installs the handlers and forgets any earlier stop. A fault puts back the
// modes `terminal` has now (when it is a terminal).
void installSignalHandlers(int terminal);
// What a fault writes to the terminal before its modes are put back (leave
// the alternate screen, show the cursor); cut to 256 bytes.
void setFaultRestoreBytes(std::string_view bytes);
// The terminal has gone: a fault no longer touches its modes.
void forgetTerminalModes();
// Puts back the actions that were there before and returns the stop signal
// that came meanwhile (0 for none), which is then no longer pending.
int removeSignalHandlers();

// The stop signal that came, 0 for none.
int stopSignal();
// Readable once a stop signal has come, for a wait in poll; -1 when the
// handlers are not installed. drainStopWake empties it.
int stopWakeDescriptor();
void drainStopWake();

// Ends the process by the signal, with its default action, as it would have
// ended had it not waited for its own flow to unwind.
[[noreturn]] void endByStopSignal(int signal);

}  // namespace meridux
