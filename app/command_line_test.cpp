/*
 * Checks handleArguments on string streams instead of the real ones. handle() gathers the status
 * and both outputs into one Outcome, so a case can also check that the other stream stayed empty.
 * The write failure needs a stream that refuses bytes, so that test calls handleArguments
 * directly.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <streambuf>

#include "menus/main/start_up.h"

namespace meridux {
namespace {

struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Outcome handle(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status = handleArguments(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLineTest, WithoutArgumentsTheProgramRuns) {
  const Outcome o = handle({});
  EXPECT_EQ(o.status, std::nullopt);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
}

TEST(CommandLineTest, HelpSaysWhatItIsWhereItRunsAndWhereTheManualIs) {
  const Outcome o = handle({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  // A search from the end limited to position 0 can match only at the start, so this demands a
  // prefix.
  EXPECT_EQ(o.out.rfind("usage: meridux [--help | --version]\n", 0), 0u) << o.out;
  for (const std::string& part : {
           std::string("A checkbook register for the text terminal"),
           std::string("It runs in the current directory: it reads MERIDUX.CFG"),
           "installed as\n  " + installedSampleConfiguration() + "\n",
           std::string("man meridux\n"),
       }) {
    EXPECT_NE(o.out.find(part), std::string::npos) << part;
  }
  std::istringstream lines(o.out);
  for (std::string line; std::getline(lines, line);) {
    // The line with the sample's path is exempt from the 80 columns, as its length is not set by
    // the fixed help text.
    if (line.find(installedSampleConfiguration()) == std::string::npos) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

TEST(CommandLineTest, VersionIsOneLine) {
  const Outcome o = handle({"--version"});
  EXPECT_EQ(o.status, 0);
  // regex_match must cover the whole output, so a second line or a missing newline fails.
  EXPECT_TRUE(std::regex_match(o.out, std::regex("meridux [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << o.out;
  EXPECT_EQ(o.err, "");
}

TEST(CommandLineTest, AnythingElseIsAOneLineUsageError) {
  // Each row pairs the arguments with the name expected in the message. A stranger is named on
  // either side of an option, "--help=" is no option, and one empty argument is an error although
  // an empty list is not.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-h"}, "-h"},
      {{"MAINACCT.HOM"}, "MAINACCT.HOM"},
      {{"--help", "x"}, "x"},
      {{"x", "--help"}, "x"},
      {{"--help", "--version"}, "--version"},
      {{"--help="}, "--help="},
      {{""}, ""},
      {{"a\x1b[2Jb"}, "a?[2Jb"},
  };
  for (const auto& [args, named] : cases) {
    const Outcome o = handle(args);
    EXPECT_EQ(o.status, 2) << named;
    EXPECT_EQ(o.out, "") << named;
    EXPECT_EQ(o.err, "meridux: unexpected argument '" + named +
                         "'; usage: meridux [--help | --version]\n");
  }
}

// Standard output that cannot be written, as with `meridux --help >/dev/full`.
TEST(CommandLineTest, AHelpThatCannotBeWrittenFails) {
  struct Full : std::streambuf {
    // The buffer has no room of its own, so the first character comes here, and the end-of-file
    // result puts the stream in a failed state.
    int overflow(int) override { return traits_type::eof(); }
  } full;
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(handleArguments({"--help"}, out, err), 1);
  EXPECT_EQ(err.str(), "meridux: cannot write to standard output\n");
}

}  // namespace
}  // namespace meridux
