#include "console/line_editor.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"

namespace meridux {

namespace {

// The end of a change that shifts everything after it.
constexpr std::size_t kToTheEnd = std::string::npos;
constexpr std::size_t kTabStop = 8;

// Word moves stop at runs of letters and digits, so a date like 12-31-1990
// is three words.
bool isWordChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z') || code >= 128;
}

}  // namespace

LineEditor::LineEditor(Console& console) : console_(console), screen_(console.mutableScreen()) {}

std::string LineEditor::readLine() {
  text_.clear();
  pos_ = 0;
  shown_ = 0;
  changedFirst_ = kNothingChanged;
  changedEnd_ = 0;
  insert_ = false;
  startRow_ = screen_.row();
  startColumn_ = screen_.column();
  while (!handleKey(console_.waitKey())) {
    draw();
  }
  const Position end = cursorFor(text_.size());
  screen_.moveTo(end.row, end.column);
  console_.endLine();
  return text_;
}

bool LineEditor::handleKey(const std::string& key) {
  if (keys::isExtended(key)) {
    handleExtended(keys::scanCode(key));
    return false;
  }
  if (key.size() != 1) {
    return false;
  }
  const char code = key[0];
  switch (code) {
    case keys::kEnter:
      return true;
    case keys::kBackspace:
      backspace();
      break;
    case keys::kTab:
      typeBlanksToTabStop();
      break;
    case keys::kEscape:
      insert_ = false;
      eraseFrom(0, text_.size());
      pos_ = 0;
      break;
    default: {
      const auto ch = static_cast<std::uint8_t>(code);
      // Other control characters and DEL have no meaning in a field.
      if (ch >= 32 && ch != 127) {
        typeChar(ch);
      }
      break;
    }
  }
  return false;
}

void LineEditor::handleExtended(int scanCode) {
  switch (scanCode) {
    case keys::kInsert:
      insert_ = !insert_;
      return;
    case keys::kDelete:
      if (pos_ < text_.size()) {
        eraseFrom(pos_, 1);
      }
      return;
    case keys::kLeft:
    case keys::kRight:
    case keys::kCtrlLeft:
    case keys::kCtrlRight:
    case keys::kHome:
    case keys::kEnd:
    case keys::kCtrlEnd:
      insert_ = false;
      break;
    default:
      // Function keys, Up, Down, the page keys and Alt combinations do nothing.
      return;
  }
  switch (scanCode) {
    case keys::kLeft:
      if (pos_ > 0) {
        --pos_;
      }
      break;
    case keys::kRight:
      if (pos_ < text_.size()) {
        ++pos_;
      } else {
        typeChar(' ');
      }
      break;
    case keys::kCtrlLeft:
      while (pos_ > 0 && !isWordChar(text_[pos_ - 1])) {
        --pos_;
      }
      while (pos_ > 0 && isWordChar(text_[pos_ - 1])) {
        --pos_;
      }
      break;
    case keys::kCtrlRight:
      while (pos_ < text_.size() && isWordChar(text_[pos_])) {
        ++pos_;
      }
      while (pos_ < text_.size() && !isWordChar(text_[pos_])) {
        ++pos_;
      }
      break;
    case keys::kHome:
      pos_ = 0;
      break;
    case keys::kEnd:
      pos_ = text_.size();
      break;
    case keys::kCtrlEnd:
      eraseFrom(pos_, text_.size() - pos_);
      break;
    default:
      break;
  }
}

// A line that holds its limit refuses every character with a beep, in
// overwrite mode too, even where the character would only replace one.
bool LineEditor::typeChar(std::uint8_t ch) {
  if (text_.size() >= kMaxLength) {
    console_.beep();
    return false;
  }
  const char c = static_cast<char>(ch);
  if (insert_ || pos_ == text_.size()) {
    text_.insert(pos_, 1, c);
    changed(pos_, kToTheEnd);
  } else {
    text_[pos_] = c;
    changed(pos_, pos_ + 1);
  }
  ++pos_;
  return true;
}

void LineEditor::typeBlanksToTabStop() {
  const std::size_t count = kTabStop - pos_ % kTabStop;
  for (std::size_t i = 0; i < count; ++i) {
    if (!typeChar(' ')) {
      break;
    }
  }
}

void LineEditor::backspace() {
  if (pos_ > 0) {
    --pos_;
    eraseFrom(pos_, 1);
  } else if (!text_.empty()) {
    eraseFrom(0, 1);
  }
}

void LineEditor::eraseFrom(std::size_t index, std::size_t count) {
  if (count == 0) {
    return;
  }
  text_.erase(index, count);
  changed(index, kToTheEnd);
}

void LineEditor::changed(std::size_t first, std::size_t end) {
  changedFirst_ = std::min(changedFirst_, first);
  changedEnd_ = std::max(changedEnd_, end);
}

LineEditor::Position LineEditor::cellOf(std::size_t index) const {
  // A start in the pending column counts as column 81, which is column 1 of
  // the next line: the same arithmetic covers it.
  const auto offset = static_cast<std::size_t>(startColumn_ - 1) + index;
  const auto width = static_cast<std::size_t>(Screen::kColumns);
  return {startRow_ + static_cast<int>(offset / width), static_cast<int>(offset % width) + 1};
}

LineEditor::Position LineEditor::cursorFor(std::size_t index) const {
  if (index < text_.size()) {
    return cellOf(index);
  }
  if (index == 0) {
    return {startRow_, startColumn_};
  }
  // Nothing stands after the text yet: like any output that filled column 80,
  // the cursor then waits in the pending column of that line.
  const Position last = cellOf(index - 1);
  if (last.column == Screen::kColumns) {
    return {last.row, Screen::kPendingColumn};
  }
  return {last.row, last.column + 1};
}

void LineEditor::scrollToShow(std::size_t length) {
  if (length == 0) {
    return;
  }
  while (cellOf(length - 1).row > Screen::kTextRows) {
    screen_.moveTo(Screen::kTextRows, 1);
    screen_.lineEnd();
    --startRow_;
  }
}

void LineEditor::draw() {
  const std::size_t length = text_.size();
  scrollToShow(length);
  const std::size_t end = std::min(changedEnd_, std::max(length, shown_));
  for (std::size_t i = changedFirst_; i < end; ++i) {
    const Position cell = cellOf(i);
    if (cell.row < 1) {
      continue;  // scrolled off the top with a very long prompt
    }
    screen_.moveTo(cell.row, cell.column);
    screen_.putChar(i < length ? static_cast<std::uint8_t>(text_[i]) : ' ');
  }
  shown_ = length;
  changedFirst_ = kNothingChanged;
  changedEnd_ = 0;
  const Position cursor = cursorFor(pos_);
  screen_.moveTo(std::max(cursor.row, 1), cursor.column);
  console_.refresh();
}

}  // namespace meridux
