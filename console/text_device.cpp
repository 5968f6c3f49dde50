/*
 * Lays out items on a line using only the device's column, putText and lineEnd. Operations that go
 * on to write call lineEnd directly and leave afterOperation to writeRaw, so it runs once per
 * operation.
 */
#include "console/text_device.h"

#include <string>

#include "console/number_text.h"

namespace meridux {

void TextDevice::writeRaw(std::string_view text) {
  putText(text);
  afterOperation();
}

void TextDevice::printText(std::string_view text) {
  // At column 75 the room is 6: six characters end in column 80, seven start a new line. In column
  // 1 a new line would gain nothing, so a long item simply wraps.
  const int room = kLineWidth + 1 - column();
  if (column() != 1 && static_cast<int>(text.size()) > room) {
    lineEnd();
  }
  writeRaw(text);
}

void TextDevice::printNumber(float value) {
  printText(formatPrint(value));
}

void TextDevice::printUsing(std::string_view picture, float value) {
  writeRaw(formatUsing(picture, value));
}

void TextDevice::endLine() {
  lineEnd();
  afterOperation();
}

void TextDevice::nextZone() {
  const int p = column() - 1;
  const int s = kZoneWidth - (p % kZoneWidth);
  // A zone is used only if all 14 columns fit. From column 43, 14 blanks lead to column 57; from
  // column 57, 80 - 56 = 24 is less than 28, so the line ends.
  if (kLineWidth - p >= s + kZoneWidth) {
    writeRaw(std::string(static_cast<std::size_t>(s), ' '));
  } else {
    endLine();
  }
}

void TextDevice::tab(int column) {
  const int n = column < 1 ? 1 : column;
  // Columns past 80 wrap round: 85 becomes 5.
  const int target = ((n - 1) % kLineWidth) + 1;
  if (this->column() <= target) {
    writeRaw(std::string(static_cast<std::size_t>(target - this->column()), ' '));
  } else {
    lineEnd();
    writeRaw(std::string(static_cast<std::size_t>(target - 1), ' '));
  }
}

}  // namespace meridux
