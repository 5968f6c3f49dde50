#pragma once

#include "menus/app_state.h"

namespace meridux {

// The screen colours in force: 7 on 0 when both stored colours are 0.
struct ScreenColours {
  int foreground;
  int background;
};
ScreenColours coloursInForce(const AppState& state);
// Nearest whole number, halves to even.
int colourNumber(float stored);

// Whether setColour takes these colours: foreground 0-31, background 0-15.
bool validForeground(int colour);
bool validBackground(int colour);
// The configured highlight colour, or the text colour in force when it is
// outside 0-31.
int highlightInForce(const AppState& state);

}  // namespace meridux
