#pragma once

#include <string>
#include <string_view>

namespace meridux {

// The bytes of a text file open for reading, read one item at a time. A byte
// of value 26 (Ctrl-Z) ends the file.
class ItemReader {
 public:
  explicit ItemReader(std::string bytes);

  bool atEnd() const { return pos_ >= bytes_.size(); }
  int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(bytes_[pos_]); }
  int get() { return atEnd() ? -1 : static_cast<unsigned char>(bytes_[pos_++]); }
  std::size_t position() const { return pos_; }
  // What is left to read, and a step over n bytes of it.
  std::string_view rest() const { return std::string_view(bytes_).substr(pos_); }
  void skip(std::size_t n) { pos_ += n; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// One text item: quoted, or up to a comma or a line end; raises Input past
// end of file when nothing but blanks is left.
std::string readTextItem(ItemReader& in);
// One number item, by parseVal's rules, held in single precision.
float readNumberItem(ItemReader& in);

// A line of a text file: the text and CR LF.
void writeTextLine(std::string& out, std::string_view text);
// The number's print form and CR LF.
void writeNumberLine(std::string& out, float value);

}  // namespace meridux
