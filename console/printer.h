#pragma once

#include <string>
#include <string_view>

#include "console/ports.h"
#include "console/text_device.h"

namespace meridux {

// The line printer: the console's writing rules on a line of 80 columns,
// every line ended with CR LF. A line reaches the port when it is ended.
class Printer : public TextDevice {
 public:
  explicit Printer(PrinterPort& port) : port_(port) {}

  // Ends the printed copy under way: the main menu calls it with the closing
  // of every file.
  void closeJob();
  // The name of the copy under way or the next one, given by the command
  // that prints it.
  void setJobTitle(std::string_view title) { port_.setJobTitle(title); }

 protected:
  int column() const override { return column_; }
  void putChar(std::uint8_t ch) override;
  void lineEnd() override;

 private:
  PrinterPort& port_;
  std::string line_;
  int column_ = 1;
};

}  // namespace meridux
