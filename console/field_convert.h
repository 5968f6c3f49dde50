#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridux {

// Turning the line typed into a field into the field's value. Both are pure:
// the field itself writes "Redo from start" or "Overflow".

// The text of a text field, or nullopt when the line is rejected (a comma
// outside quotes, or anything but blanks after a closing quote).
std::optional<std::string> convertTextField(std::string_view line);

enum class NumberFieldOutcome { Accepted, Rejected, Overflow };

struct NumberFieldResult {
  NumberFieldOutcome outcome = NumberFieldOutcome::Rejected;
  float value = 0.0f;  // only meaningful when accepted
};

// The number of a number field: the value, a rejection (anything but blanks
// after the number and its optional mark) or Overflow (beyond single range).
NumberFieldResult convertNumberField(std::string_view line);

}  // namespace meridux
