#include "console/printer.h"

namespace meridux {

void Printer::putChar(std::uint8_t ch) {
  if (column_ == kLineWidth + 1) {
    lineEnd();
  }
  line_.push_back(static_cast<char>(ch));
  ++column_;
}

void Printer::lineEnd() {
  line_ += "\r\n";
  column_ = 1;
  // The column is back at 1 even when the port fails: the next line starts afresh.
  std::string done;
  done.swap(line_);
  port_.write(done);
}

void Printer::closeJob() {
  if (!line_.empty()) {
    // A line left open at the end of a copy still belongs on the paper.
    std::string rest;
    rest.swap(line_);
    column_ = 1;
    port_.write(rest);
  }
  port_.closeJob();
}

}  // namespace meridux
