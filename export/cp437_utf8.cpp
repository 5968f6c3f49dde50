/*
 * Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte é counts once.
 */
#include "export/cp437_utf8.h"

namespace meridux::exporter {

std::size_t utf8Length(std::string_view utf8) {
  std::size_t n = 0;
  for (const char byte : utf8) {
    n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

}  // namespace meridux::exporter
