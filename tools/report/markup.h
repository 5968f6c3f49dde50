#pragma once

#include <string>
#include <string_view>

namespace meridux::report {

// Text for an HTML or SVG page, as content or as an attribute value in
// either kind of quotes: & < > " and ' as references.
std::string xmlEscaped(std::string_view text);

}  // namespace meridux::report
