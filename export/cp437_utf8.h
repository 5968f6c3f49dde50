#pragma once

#include <string>
#include <string_view>

#include "console/cp437.h"

namespace meridux::exporter {

// Register and configuration texts are code page 437 bytes; other tools read
// UTF-8, which toUtf8 (console/cp437.h) gives them.
using meridux::toUtf8;

// Characters (code points) in UTF-8 text, for lining up columns.
std::size_t utf8Length(std::string_view utf8);

}  // namespace meridux::exporter
