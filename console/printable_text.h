#pragma once

#include <string>
#include <string_view>

namespace meridux {

// A control byte: 0-31 and DEL (127). Bytes of 128 and above are text in
// some encoding and are not.
bool isControlByte(char c);

// A name or a message as it may reach a terminal or a log: every control
// byte as "?", so that a file name cannot move the cursor or end the line.
std::string printable(std::string_view text);

}  // namespace meridux
