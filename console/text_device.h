#pragma once

#include <cstdint>
#include <string_view>

namespace meridux {

// The writing model the console and the printer share: items written at a
// cursor, the fitting rule, 14-column print zones and tab columns, on a line
// of 80 columns with a pending column 81.
class TextDevice {
 public:
  static constexpr int kLineWidth = 80;
  static constexpr int kZoneWidth = 14;

  virtual ~TextDevice() = default;

  // One item: starts a new line first when it does not fit the rest of this one.
  void printText(std::string_view text);
  // The print form of the number (sign position, digits, trailing blank) as one item.
  void printNumber(float value);
  // The number through a picture, written without the fitting test.
  void printUsing(std::string_view picture, float value);
  void endLine();
  void nextZone();
  void tab(int column);

  // Writes characters one by one with no fitting test (prompts, echoes).
  void writeRaw(std::string_view text);

 protected:
  // 1 to 81; 81 is the pending position.
  virtual int column() const = 0;
  virtual void putChar(std::uint8_t ch) = 0;
  // The characters one after another, as putChar would write them; a device
  // that can place a run at once does so.
  virtual void putText(std::string_view text) {
    for (const char c : text) {
      putChar(static_cast<std::uint8_t>(c));
    }
  }
  virtual void lineEnd() = 0;
  // Called once after every public writing operation so that its effect is
  // visible before it returns.
  virtual void afterOperation() {}
};

}  // namespace meridux
