/*
 * Gives a test a newly made directory under the system's temporary path, with byte-exact reading
 * and writing by file name, and deletes it with its contents on destruction.
 */
#include "tests/support/temp_directory.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace meridux::testing {

TempDirectory::TempDirectory() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("meridux-test-" + std::to_string(rd()));
    // create_directory returns false when the directory already exists, so one left by another run
    // is never adopted; the loop draws a new number instead.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
}

TempDirectory::~TempDirectory() {
  // The overload with an error code reports a failed removal without throwing, which a destructor
  // must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirectory::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempDirectory::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::vector<std::string> TempDirectory::names() const {
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    all.push_back(e.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting makes the result comparable.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace meridux::testing
