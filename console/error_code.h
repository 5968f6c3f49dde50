/*
 * Carries a numbered error condition as a C++ exception from where it arises to whatever catches
 * it. raise wraps an ErrorCode in an ErrorCondition and throws it; the catcher reads the code back
 * and gets its number and text from errorNumber and errorName. The texts stand in a table apart
 * from the enumeration, so a new code needs an entry in both.
 */
#pragma once

#include <exception>
#include <string_view>

namespace meridux {

// The error conditions an operation can raise. The numbers are the ones the
// error trap and the start-up report know them by.
enum class ErrorCode : int {
  // errorNumber hands these values out unchanged, so each is written out rather than counted up.
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  FileNotFound = 53,
  DeviceIOError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

struct ErrorCodeInfo {
  ErrorCode code;
  std::string_view name;
};

inline constexpr ErrorCodeInfo kErrorCodes[] = {
    {ErrorCode::IllegalFunctionCall, "Illegal function call"},
    {ErrorCode::Overflow, "Overflow"},
    {ErrorCode::OutOfMemory, "Out of memory"},
    {ErrorCode::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorCode::DeviceTimeout, "Device timeout"},
    {ErrorCode::DeviceFault, "Device fault"},
    {ErrorCode::OutOfPaper, "Out of paper"},
    {ErrorCode::FileNotFound, "File not found"},
    {ErrorCode::DeviceIOError, "Device I/O error"},
    {ErrorCode::DiskFull, "Disk full"},
    {ErrorCode::InputPastEndOfFile, "Input past end of file"},
    {ErrorCode::BadFileName, "Bad file name"},
    {ErrorCode::TooManyFiles, "Too many files"},
    {ErrorCode::DeviceUnavailable, "Device unavailable"},
    {ErrorCode::PermissionDenied, "Permission denied"},
    {ErrorCode::DiskNotReady, "Disk not ready"},
    {ErrorCode::DiskMediaError, "Disk-media error"},
    {ErrorCode::PathFileAccessError, "Path/File access error"},
    {ErrorCode::PathNotFound, "Path not found"},
};

// Searches the table by code, so the order of its entries does not matter. A code without an
// entry, such as 99 cast to ErrorCode, gets the fallback text.
constexpr std::string_view errorName(ErrorCode code) {
  for (const auto& info : kErrorCodes) {
    if (info.code == code) {
      return info.name;
    }
  }
  return "Unprintable error";
}

constexpr int errorNumber(ErrorCode code) {
  return static_cast<int>(code);
}

// An error condition: raising it abandons the running command; the error
// trap of the main menu's loop catches it.
class ErrorCondition : public std::exception {
 public:
  explicit ErrorCondition(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  // data() is a proper C string only because each name views a whole literal, whose closing zero
  // lies just past the view.
  const char* what() const noexcept override { return errorName(code_).data(); }

 private:
  ErrorCode code_;
};

// noreturn lets a function that must return a value end in this call.
[[noreturn]] inline void raise(ErrorCode code) {
  throw ErrorCondition(code);
}

}  // namespace meridux
