// Reading arbitrary bytes as the configuration file: no crash, no undefined
// behaviour, and the property of config_check.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/config_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  meridux::fuzz::checkConfig(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
