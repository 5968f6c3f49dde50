#pragma once

#include <string>
#include <string_view>

#include "console/ports.h"
#include "console/screen.h"
#include "console/text_device.h"

namespace meridux {

enum class FieldKind { Text, Number };

// The value of a typed field: the text of a text field, the number of a
// number field.
struct FieldValue {
  std::string text;
  float number = 0.0f;
};

// The one text screen of the program: writing through the screen model,
// colours, the cursor and the keyboard. Every operation is passed to the
// display before it returns; what the operations wrote reaches the terminal
// together, before the next look at the keyboard or the next long piece of
// work (present).
class Console : public TextDevice {
 public:
  Console(KeySource& keys, Display& display);

  void clear();
  // Raises Illegal function call for a foreground outside 0-31 or a
  // background outside 0-15, and then changes nothing.
  void setColour(int foreground);
  void setColour(int foreground, int background);
  void locate(int row, int column);

  // The key waiting, or the empty text; never waits.
  std::string inkey();
  // Waits for the next key without spinning. Every waiting loop uses it.
  std::string waitKey();
  // Everything written so far goes to the terminal now. The key reads above
  // do it first; work that takes long (a sort pass, one entry of a load or a
  // save) does it before it starts, so that the screen is never behind.
  void present();

  // Shows the prompt and "? ", reads one edited line and converts it; asks
  // again after "Redo from start" until the line is accepted.
  FieldValue inputField(std::string_view prompt, FieldKind kind);
  std::string inputText(std::string_view prompt);
  float inputNumber(std::string_view prompt);

  void beep();

  const Screen& screen() const { return screen_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // For the line editor: the raw screen and the cursor.
  Screen& mutableScreen() { return screen_; }
  void refresh();

 protected:
  int column() const override { return screen_.column(); }
  void putChar(std::uint8_t ch) override { screen_.putChar(ch); }
  void putText(std::string_view text) override { screen_.putText(text); }
  void lineEnd() override { screen_.lineEnd(); }
  void afterOperation() override { refresh(); }

 private:
  std::string readLine();

  Screen screen_;
  KeySource& keys_;
  Display& display_;
  int foreground_ = 7;
  int background_ = 0;
};

}  // namespace meridux
