#include "menus/screen_colours.h"

#include <cmath>

namespace meridux {

int colourNumber(float stored) {
  const float nearest = std::nearbyint(stored);  // the default rounding: halves to even
  // Far beyond every colour: any out-of-range number will do, and the
  // conversion to int stays defined.
  if (!(nearest > -1000.0f && nearest < 1000.0f)) {
    return -1;
  }
  return static_cast<int>(nearest);
}

ScreenColours coloursInForce(const AppState& state) {
  if (state.textColour == 0.0f && state.backgroundColour == 0.0f) {
    return {7, 0};
  }
  return {colourNumber(state.textColour), colourNumber(state.backgroundColour)};
}

bool validForeground(int colour) {
  return colour >= 0 && colour <= 31;
}

bool validBackground(int colour) {
  return colour >= 0 && colour <= 15;
}

int highlightInForce(const AppState& state) {
  const int highlight = colourNumber(state.highlightColour);
  return validForeground(highlight) ? highlight : coloursInForce(state).foreground;
}

}  // namespace meridux
