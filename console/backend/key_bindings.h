#pragma once

#include "console/backend/key_decoder.h"

namespace meridux {

// Teaches the decoder, and curses where it lacks them, the keys whose codes
// differ from terminal to terminal: Ctrl with the cursor keys, the other
// forms of Home, End and Enter, and Shift, Ctrl and Alt with F1-F12. Needs
// the terminal's curses screen in force.
void bindTerminalKeys(KeyDecoder& decoder);

}  // namespace meridux
