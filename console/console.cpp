/*
 * Joins the screen model to the display and the keyboard. Operations change the model and then
 * show it, while present() passes on what has gathered. Both key reads present first, so the user
 * sees everything written before a key is taken. Colours are kept here as well as in the model's
 * attribute, and the two are changed together.
 */
#include "console/console.h"

#include "console/error_code.h"

namespace meridux {

Console::Console(KeySource& keys, Display& display) : keys_(keys), display_(display) {
  screen_.setAttribute(makeAttribute(foreground_, background_));
}

void Console::refresh() {
  display_.show(screen_);
}

void Console::clear() {
  screen_.clear();
  refresh();
}

void Console::setColour(int foreground) {
  setColour(foreground, background_);
}

void Console::setColour(int foreground, int background) {
  // The checks come before the first assignment, so a rejected call leaves both the stored colours
  // and the screen's attribute as they were.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise(ErrorCode::IllegalFunctionCall);
  }
  foreground_ = foreground;
  background_ = background;
  screen_.setAttribute(makeAttribute(foreground, background));
}

void Console::locate(int row, int column) {
  if (row < 1 || row > Screen::kRows || column < 1 || column > Screen::kColumns) {
    raise(ErrorCode::IllegalFunctionCall);
  }
  screen_.moveTo(row, column);
  refresh();
}

void Console::present() {
  display_.present();
}

std::string Console::inkey() {
  present();
  return keys_.readKey(false);
}

std::string Console::waitKey() {
  present();
  return keys_.readKey(true);
}

void Console::beep() {
  display_.beep();
}

std::string Console::inputText(std::string_view prompt) {
  return inputField(prompt, FieldKind::Text).text;
}

float Console::inputNumber(std::string_view prompt) {
  return inputField(prompt, FieldKind::Number).number;
}

}  // namespace meridux
