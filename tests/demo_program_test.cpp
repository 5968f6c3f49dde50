// The demo register and the sample configuration that `make run` puts side
// by side give exactly the screens the README shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "books/cp437_utf8.h"
#include "tests/support/program_harness.h"

namespace meridux::testing {
namespace {

std::filesystem::path sourceDir() {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  return source != nullptr ? std::filesystem::path(source)
                           : std::filesystem::path(__FILE__).parent_path().parent_path();
}

std::string readSource(const std::string& name) {
  std::ifstream in(sourceDir() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the README's fenced block that holds the marker.
std::vector<std::string> readmeCapture(std::string_view marker) {
  std::istringstream readme(readSource("README.md"));
  std::vector<std::string> block;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      if (inside) {
        for (const std::string& l : block) {
          if (l.find(marker) != std::string::npos) {
            return block;
          }
        }
        block.clear();
      }
      inside = !inside;
      continue;
    }
    if (inside) {
      block.push_back(line);
    }
  }
  return {};
}

class DemoRegisterTest : public ::testing::Test {
 protected:
  DemoRegisterTest() {
    h.dir.write("MERIDUX.CFG", readSource("demo/MERIDUX.CFG"));
    h.dir.write("DEMO.HOM", readSource("demo/DEMO.HOM"));
  }

  // The screen's rows from `first` on, as the README shows them (in UTF-8),
  // compared with a capture.
  void expectRows(int first, const std::vector<std::string>& capture) const {
    ASSERT_FALSE(capture.empty());
    for (std::size_t i = 0; i < capture.size(); ++i) {
      const int row = first + static_cast<int>(i);
      EXPECT_EQ(toUtf8(h.io.line(row)), capture[i]) << "row " << row;
    }
  }

  ProgramHarness h;
};

TEST_F(DemoRegisterTest, LoadedWithB4DemoItGivesTheReadmesMainMenu) {
  ASSERT_TRUE(h.start("03-31-2026{Enter}bY4DEMO{Enter}"));
  const auto menu = readmeCapture("[DEMO.HOM]");
  ASSERT_EQ(menu.size(), 19u);
  expectRows(1, menu);
  EXPECT_EQ(h.session.reg.count, 8);
  EXPECT_EQ(h.session.reg.lastCheckNumber, 104.0f);
  EXPECT_EQ(h.session.reg.lastDepositNumber, 2.0f);
}

TEST_F(DemoRegisterTest, ItsMarchListingIsTheReadmesCapture) {
  ASSERT_TRUE(h.start("03-31-2026{Enter}bY4DEMO{Enter}gYnm3{Enter}"));
  const auto listing = readmeCapture("Press <ENTER> to continue");
  ASSERT_EQ(listing.size(), 12u);
  expectRows(1, listing);
}

// The balance the file keeps is the one its entries give.
TEST_F(DemoRegisterTest, ItsFileSummaryGivesTheBalanceTheFileKeeps) {
  ASSERT_TRUE(h.start("03-31-2026{Enter}bY4DEMO{Enter}"));
  ASSERT_EQ(h.session.state.balance, 5453.01f);
  h.session.state.balance = 0.0f;
  ASSERT_TRUE(h.runMenu("en0{Enter}{Enter}"));
  EXPECT_EQ(h.io.line(9), "Checkbook balance $  5,453.01   (Updates with E> SUMMARY function)")
      << h.io.dump();
  EXPECT_EQ(h.session.state.balance, 5453.01f);
}

// Saved by the program on its file date, it is the same file byte for byte.
TEST_F(DemoRegisterTest, SavedOnItsFileDateItIsTheSameFile) {
  ASSERT_TRUE(h.start("03-01-2026{Enter}bY4DEMO{Enter}cY4AGAIN{Enter}"));
  EXPECT_EQ(h.io.line(7), "Status of current data in memory:  FILE SAVED") << h.io.dump();
  EXPECT_EQ(h.dir.read("AGAIN.HOM"), readSource("demo/DEMO.HOM"));
}

}  // namespace
}  // namespace meridux::testing
