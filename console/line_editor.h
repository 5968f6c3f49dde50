#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace meridux {

class Console;
class Screen;

// The editor of one typed line, shown on the console from the cursor where it
// starts and wrapping at column 80 like other output. It reads keys until
// ENTER, then leaves the cursor on the line after the typed text.
class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  explicit LineEditor(Console& console);

  // Edits a line starting empty, in overwrite mode; returns it at ENTER.
  std::string readLine();

 private:
  static constexpr std::size_t kNothingChanged = std::string::npos;

  struct Position {
    int row;
    int column;
  };

  // Applies one key; true when it was ENTER.
  bool handleKey(const std::string& key);
  void handleExtended(int scanCode);
  bool typeChar(std::uint8_t ch);
  void typeBlanksToTabStop();
  void backspace();
  void eraseFrom(std::size_t index, std::size_t count);
  // Marks characters [first, end) as needing a redraw.
  void changed(std::size_t first, std::size_t end);

  // Where character `index` of the text stands on the screen.
  Position cellOf(std::size_t index) const;
  // Where the cursor stands for an editing position: on the character there,
  // or in the pending column when the text ends exactly at column 80.
  Position cursorFor(std::size_t index) const;
  void scrollToShow(std::size_t length);
  void draw();

  Console& console_;
  Screen& screen_;
  std::string text_;
  std::size_t pos_ = 0;
  // How many cells the text covered when it was last drawn.
  std::size_t shown_ = 0;
  // Characters [changedFirst_, changedEnd_) still to be drawn.
  std::size_t changedFirst_ = kNothingChanged;
  std::size_t changedEnd_ = 0;
  bool insert_ = false;
  int startRow_ = 1;
  int startColumn_ = 1;
};

}  // namespace meridux
