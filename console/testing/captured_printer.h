#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_code.h"
#include "console/ports.h"

namespace meridux::testing {

// A printer port that keeps every byte; it can fail on purpose at the n-th
// write (counted from 1) with a printer error code.
class CapturedPrinter : public PrinterPort {
 public:
  void write(std::string_view bytes) override {
    ++writes_;
    if (failAt_ && writes_ >= *failAt_) {
      raise(failCode_);
    }
    bytes_ += bytes;
  }
  void closeJob() override {
    if (bytes_.size() != jobStart_) {
      ++jobs_;
      jobStart_ = bytes_.size();
      titles_.push_back(title_);
    }
    title_.clear();
  }
  void setJobTitle(std::string_view title) override { title_ = title; }

  void failFromWrite(int n, ErrorCode code) {
    failAt_ = n;
    failCode_ = code;
  }

  const std::string& bytes() const { return bytes_; }
  int writes() const { return writes_; }
  // Printed copies closed so far.
  int jobs() const { return jobs_; }
  // The title of each closed copy, in order; empty where none was given.
  const std::vector<std::string>& jobTitles() const { return titles_; }

 private:
  std::string bytes_;
  std::string title_;
  std::vector<std::string> titles_;
  std::size_t jobStart_ = 0;
  int writes_ = 0;
  int jobs_ = 0;
  std::optional<int> failAt_;
  ErrorCode failCode_ = ErrorCode::OutOfPaper;
};

}  // namespace meridux::testing
