#pragma once

#include <string>
#include <string_view>

namespace meridux {

class Screen;

// Where keys come from: the terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key: one character, or code 0 followed by the scan code of an
  // extended key. With wait false it returns at once, empty when no key waits;
  // with wait true it blocks (without spinning) until a key arrives.
  virtual std::string readKey(bool wait) = 0;
};

// Where the screen model is drawn. What the program shows before it next
// waits for a key or works for long is one drawing: the console passes on
// every change (show) and ends the drawing (present), and the drawing reaches
// the terminal in one piece.
class Display {
 public:
  virtual ~Display() = default;
  // Takes what changed in the model since the last call, and the cursor, into
  // the drawing under way; the model's change marks are the display's to clear.
  virtual void show(Screen& screen) = 0;
  // Puts the drawing under way on the terminal. A display that draws at once
  // has nothing left to do.
  virtual void present() {}
  // Part of the drawing under way.
  virtual void beep() = 0;
};

// Where printed lines go. Either call may raise a printer error condition.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void write(std::string_view bytes) = 0;
  // Ends the printed copy under way, if any (the spooler's job is submitted).
  virtual void closeJob() = 0;
  // Names the copy under way, or the next one, so that it can be found in a
  // print queue; the name holds until that copy is closed. A port without a
  // queue has no use for it.
  virtual void setJobTitle(std::string_view) {}
};

}  // namespace meridux
