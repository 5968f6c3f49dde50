// Keys typed ahead in one burst, and typed text under different locales: the
// data file the session writes is the same.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_e2e.h"

namespace meridux::e2e {
namespace {

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

std::string twoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Fifty entries: every third a deposit, the others checks in sequence.
std::vector<TypedEntry> fiftyEntries() {
  std::vector<TypedEntry> entries;
  for (int i = 1; i <= 50; ++i) {
    entries.push_back({"01-" + twoDigits((i - 1) % 28 + 1), i % 3 == 0 ? "#" : "n",
                       "Payee " + std::to_string(i),
                       std::string(1, static_cast<char>('a' + (i - 1) % 14)), i % 2 == 0 ? "s" : "",
                       std::to_string(i) + ".25"});
  }
  return entries;
}

using TypingE2E = ProgramE2E;

TEST_F(TypingE2E, FiftyEntriesTypedAheadInOneBurstGiveTheFileOfTypingSlowly) {
  const std::vector<Step> steps = startSteps() + entrySteps(fiftyEntries()) + saveSteps("TYPED");

  start();
  typeSlowly(steps);
  waitForMenu("FILE SAVED", 50);
  const std::string slow = file("TYPED.HOM");
  fs::remove(dir_ / "TYPED.HOM");

  // The whole session at once, right after launch: most of it arrives
  // before the program has even set up the terminal.
  start();
  send(keysOf(steps));
  ASSERT_TRUE(tmux_->waitFor([&] { return atMenu("FILE SAVED", 50); }, 20s)) << tmux_->capture();
  const std::string burst = file("TYPED.HOM");

  EXPECT_EQ(burst, slow);
  // 34 checks and 16 deposits; the first and the last entry.
  const std::string header = "01-15-1990\r\n 0 \r\n 34 \r\n 16 \r\n 50 \r\n";
  const std::string first = "01-01    1 PAYEE 1" + spaces(19) + "A* 1.25\r\n";
  const std::string last = "01-22   34 PAYEE 50" + spaces(18) + "HS 50.25\r\n";
  EXPECT_EQ(burst.substr(0, header.size() + first.size()), header + first);
  ASSERT_GE(burst.size(), last.size());
  EXPECT_EQ(burst.substr(burst.size() - last.size()), last);
}

// Locales under which the same session must write the same bytes, with the
// character set each one has.
struct Locale {
  const char* name;
  const char* charmap;
};

void PrintTo(const Locale& locale, std::ostream* out) {
  *out << locale.name;
}

class LocaleE2E : public ProgramE2E, public ::testing::WithParamInterface<Locale> {};

// The character set a program started under the locale gets; the C
// library's own when the machine lacks the locale.
std::string charmapUnder(const std::string& locale) {
  const std::string command = "LC_ALL='" + locale + "' locale charmap 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) {
    return {};
  }
  std::string text;
  char buffer[128];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    text += buffer;
  }
  pclose(out);
  return trimRight(text.substr(0, text.find('\n')));
}

// Whether the machine has the locale; as root, an ISO-8859-1 locale it lacks
// is made from the locales package's sources first.
bool localeAvailable(const Locale& locale) {
  if (charmapUnder(locale.name) == locale.charmap) {
    return true;
  }
  if (std::string_view(locale.charmap) == "ISO-8859-1" && geteuid() == 0) {
    const std::string command =
        std::string("localedef -i en_US -f ISO-8859-1 ") + locale.name + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    (void)status;
  }
  return charmapUnder(locale.name) == locale.charmap;
}

TEST_P(LocaleE2E, TypedTextIsKeptInCodePage437AndOtherCharactersBeep) {
  const std::string locale = GetParam().name;
  if (!localeAvailable(GetParam())) {
    GTEST_SKIP() << "the locale " << locale
                 << " cannot be made here; as root with the package locales: "
                    "localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1";
  }
  Launch launch;
  launch.environment = {{"LANG", locale}, {"LC_ALL", locale}};
  start(launch);
  ASSERT_TRUE(tmux_->waitFor([&] { return beforeCursor() == kDatePrompt; })) << tmux_->capture();
  EXPECT_FALSE(tmux_->bell());
  // The system date is free text, kept as typed. The euro sign has no code
  // page 437 code: refused with a beep, the rest typed as it stands.
  send("01-15-1990 ñ€½");
  ASSERT_TRUE(tmux_->waitFor([&] {
    return beforeCursor() == std::string(kDatePrompt) + "01-15-1990 ñ½";
  })) << tmux_->capture();
  EXPECT_TRUE(tmux_->waitFor([&] { return tmux_->bell(); })) << "no beep for the euro sign";
  send("\r");
  typeSlowly(entrySteps({{"01-05", "n", "Cafe", "a", "", "12.00"}}));
  waitForMenu("NEW DATA", 1);
  EXPECT_EQ(trimRight(tmux_->rows()[2]), "System Date: 01-15-1990 ñ½         File Date:");
  typeSlowly(saveSteps("LOCALE"));
  waitForMenu("FILE SAVED", 1);

  // n with tilde is code 164, one half 171.
  EXPECT_EQ(file("LOCALE.HOM"),
            "01-15-1990 \xA4\xAB\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n"
            "01-05    1 CAFE" +
                spaces(22) + "A* 12.00\r\n");
}

INSTANTIATE_TEST_SUITE_P(Locales,
                         LocaleE2E,
                         ::testing::Values(Locale{"C", "ANSI_X3.4-1968"},
                                           Locale{"C.UTF-8", "UTF-8"},
                                           Locale{"en_US.ISO-8859-1", "ISO-8859-1"}),
                         [](const ::testing::TestParamInfo<Locale>& param) {
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace meridux::e2e
