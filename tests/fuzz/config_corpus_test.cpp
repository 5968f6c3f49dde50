// Every input kept from the configuration fuzzer, replayed on every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/config_check.h"

namespace meridux::fuzz {
namespace {

TEST(ConfigCorpusTest, EveryKeptInputKeepsTheConfigurationProperty) {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  const std::filesystem::path corpus =
      source != nullptr ? std::filesystem::path(source) / "tests/fuzz/config_corpus"
                        : std::filesystem::path(__FILE__).parent_path() / "config_corpus";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().filename().string());
    checkConfig(bytes);  // aborts the run when the property breaks
    ++inputs;
  }
  EXPECT_GE(inputs, 4);
}

TEST(ConfigCorpusTest, ItemsWrittenBackReadTheSame) {
  // A quoted comma and a quoted line end come back in quotes; a text that
  // needs quotes and holds a double quote has no line that keeps it.
  ConfigFile c;
  c.ownerHeading = "Smith, John";
  c.textColour = 7.5f;
  c.accountNames[0] = " lead";
  c.accountNames[1] = "two\r\nlines";
  c.accountNames[2] = "say \"hi\"";
  const std::optional<std::string> bytes = configBytes(c);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 32), "\"Smith, John\"\r\n 7.5 \r\n 0 \r\n 0 \r\n");
  const ConfigFile back = parseConfigFile(*bytes);
  EXPECT_TRUE(sameTexts(back, c));
  EXPECT_EQ(back.textColour, 7.5f);
  c.accountNames[3] = "a, \"b\"";
  EXPECT_EQ(configBytes(c), std::nullopt);
}

}  // namespace
}  // namespace meridux::fuzz
