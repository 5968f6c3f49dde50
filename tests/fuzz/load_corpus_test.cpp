// Every input kept from the load fuzzer, replayed on every build: the crashes
// found once stay fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/load_check.h"

namespace meridux::fuzz {
namespace {

TEST(LoadCorpusTest, EveryKeptInputKeepsTheLoadProperty) {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  const std::filesystem::path corpus =
      source != nullptr ? std::filesystem::path(source) / "tests/fuzz/corpus"
                        : std::filesystem::path(__FILE__).parent_path() / "corpus";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().filename().string());
    checkLoad(bytes);  // aborts the run when the property breaks
    ++inputs;
  }
  EXPECT_GE(inputs, 4);
}

TEST(LoadCorpusTest, ThePropertyHoldsForHandMadeFiles) {
  // A load that fails, one that succeeds, and ones whose entries hold a line
  // end, a comma and a leading quote: all of them save.
  for (const char* bytes :
       {"D\r\n 0 \r\n 0 \r\n 0 \r\n 5 \r\nA\r\n", "D\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n\"A\r\nB\"\r\n",
        "D\r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n\"A,\r\nB\"\r\n\t\"C\r\n"}) {
    EXPECT_EXIT((checkLoad(bytes), std::exit(0)), ::testing::ExitedWithCode(0), "") << bytes;
  }
  LoadRun run;
  run.disk.bytes = "D\r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n\"A,\r\nB\"\r\n\t\"C\r\n";
  ASSERT_TRUE(run.load());
  EXPECT_EQ(run.s.reg.record(1), "A,\r\nB");
  EXPECT_EQ(run.s.reg.record(2), "\"C");
  ASSERT_TRUE(run.save());
  EXPECT_EQ(run.disk.bytes, "01-15-1990\r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n\"A,\r\nB\"\r\n\t\"C\r\n");
}

}  // namespace
}  // namespace meridux::fuzz
