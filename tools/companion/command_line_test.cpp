/*
 * Checks how command lines are read and how a command ends. readArguments() runs the nextOption()
 * loop of a small command and copies the outcome into a Read, which the table tests compare with
 * the expected values; the tests of next(), fail() and takeRegisterFile() drive an ArgumentReader
 * directly. runWith() calls runCommand() with string streams in place of standard output and
 * standard error, and keeps the status, both texts and whether the work ran in a Ran.
 */
#include "tools/companion/command_line.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

namespace meridux::companion {
namespace {

// What a small command with a valued option, an output option with a short
// form and a flag reads from a command line.
struct Read {
  std::vector<std::string> operands;
  std::optional<std::string> name;
  std::optional<std::string> output;
  bool flag = false;
  bool help = false;
  bool version = false;
  std::string error;
};

// The reader keeps a reference to args, so args must outlive it; failUnknown() comes last, when no
// other test took the argument.
Read readArguments(const std::vector<std::string>& args) {
  Read r;
  ArgumentReader line(args);
  while (line.nextOption()) {
    // takeValue() gives an engaged optional even for an empty value, so "--name=" enters this
    // branch and sets name to "".
    if (const auto name = line.takeValue("--name")) {
      r.name = name;
    } else if (const auto output = line.takeValue("--output", "-o")) {
      r.output = output;
    } else if (line.isFlag("--flag", "-f")) {
      r.flag = true;
    } else {
      line.failUnknown();
    }
  }
  r.operands = line.operands();
  r.help = line.common().help;
  r.version = line.common().version;
  r.error = line.common().usageError;
  return r;
}

TEST(ArgumentReader, TheFormsOfAnOptionWithAValue) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> name;
    std::optional<std::string> output;
  } cases[] = {
      {{"--name", "v"}, "v", {}},
      {{"--name=v"}, "v", {}},
      {{"--name="}, "", {}},
      {{"--name=a=b"}, "a=b", {}},
      // The next argument is the value, whatever it looks like.
      {{"--name", "--flag"}, "--flag", {}},
      {{"--name", "-"}, "-", {}},
      {{"-o", "OUT"}, {}, "OUT"},
      {{"--output", "OUT"}, {}, "OUT"},
      {{"--output=OUT"}, {}, "OUT"},
      // The later one of an option given twice.
      {{"--name=a", "--name", "b"}, "b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Read r = readArguments(c.args);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.output, c.output);
    // No value was left behind as an operand: "v" after "--name" is consumed together with it.
    EXPECT_TRUE(r.operands.empty());
  }
}

// The message quotes the argument as typed, so "-o" is named rather than "--output". A short name
// has no '=' form and a flag takes no value, which makes "-o=OUT" and "--flag=1" unknown.
TEST(ArgumentReader, UsageErrorsAndTheFirstOneCounts) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--name"}, "option '--name' needs a value"},
      {{"A", "-o"}, "option '-o' needs a value"},
      {{"--nam"}, "unknown option '--nam'"},
      {{"--namex=1"}, "unknown option '--namex=1'"},
      {{"-o=OUT"}, "unknown option '-o=OUT'"},
      {{"--flag=1"}, "unknown option '--flag=1'"},
      {{"--help=1"}, "unknown option '--help=1'"},
      {{"-x", "--name"}, "unknown option '-x'"},
      {{"--name", "v", "--bogus", "--also-bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readArguments(c.args).error, c.error) << c.args.front();
  }
  // Nothing after the error is read: "B" is no operand, the flag not set.
  const Read stopped = readArguments({"A", "--bogus", "B", "--flag"});
  EXPECT_EQ(stopped.operands, std::vector<std::string>{"A"});
  EXPECT_FALSE(stopped.flag);
}

TEST(ArgumentReader, OperandsHelpVersionAndTheEndOfOptions) {
  // After "--", "-o" and "--x" are operands, so "-o" neither asks for a value nor sets output. The
  // five operands keep their order, "-" and "" among them.
  const Read r =
      readArguments({"A.HOM", "-", "", "-f", "--help", "-h", "--version", "--", "-o", "--x"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.operands, (std::vector<std::string>{"A.HOM", "-", "", "-o", "--x"}));
  EXPECT_TRUE(r.flag);
  EXPECT_TRUE(r.help);
  EXPECT_TRUE(r.version);
  EXPECT_FALSE(r.output);
  EXPECT_TRUE(readArguments({"-h"}).help);
  EXPECT_FALSE(readArguments({"-h"}).version);
  EXPECT_TRUE(readArguments({"--version"}).version);
}

TEST(ArgumentReader, AFailedCheckOfAValueIsTheErrorUnlessThereIsOneAlready) {
  // The last "--name" stays unread: after fail(), next() returns false although next_ is 2 and
  // there are 3 arguments.
  const std::vector<std::string> args = {"--name", "bad", "--name"};
  ArgumentReader line(args);
  ASSERT_TRUE(line.next());
  EXPECT_EQ(line.takeValue("--name"), "bad");
  line.fail("the name 'bad' is no name");
  line.fail("a second complaint");
  EXPECT_EQ(line.common().usageError, "the name 'bad' is no name");
  EXPECT_TRUE(line.common().answered());
  EXPECT_FALSE(line.next());
}

TEST(ArgumentReader, TheOneRegisterFile) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> file;
    std::string error;
  } cases[] = {
      {{"A.HOM"}, "A.HOM", ""},
      {{"--", "-A.HOM"}, "-A.HOM", ""},
      {{}, {}, "no register file given"},
      {{"A.HOM", "B.HOM", "C.HOM"}, {}, "one register file at a time, not 3"},
      // Help, version and an earlier error need no file.
      {{"--help"}, {}, ""},
      {{"A.HOM", "B.HOM", "--version"}, {}, ""},
      {{"--bogus"}, {}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    ArgumentReader line(c.args);
    // Stands for a command without options of its own: whatever nextOption() hands back is
    // unknown.
    while (line.nextOption()) {
      line.failUnknown();
    }
    // The cases that are answered already give no file and leave the error as it was: with two
    // operands and --version, no count is reported.
    EXPECT_EQ(line.takeRegisterFile(), c.file) << c.error;
    EXPECT_EQ(line.common().usageError, c.error);
  }
}

// A command that reads the operands itself sees every argument, and "--" is
// an option like any other until it takes it.
TEST(ArgumentReader, EveryArgumentInTurn) {
  const std::vector<std::string> args = {"A", "--", "-x", "--name", "v", "-"};
  ArgumentReader line(args);
  std::vector<std::string> seen;
  while (line.next()) {
    // takeEndOfOptions() is not called in this loop, so "--" leaves endOfOptions_ false and "-x"
    // is still an option.
    seen.push_back(std::string(line.isOperand() ? "operand " : "option ") + line.arg());
    // Takes "v" along with "--name", so the next step lands on "-" and "v" does not turn up as an
    // operand.
    if (const auto value = line.takeValue("--name")) {
      seen.push_back("value " + *value);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"operand A", "option --", "option -x", "option --name",
                                            "value v", "operand -"}));
  EXPECT_FALSE(line.common().answered());
}

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
  bool worked = false;
};

// worked is set before the work is called, so it is true even when the work throws. The texts are
// copied after runCommand() has returned, so they include what it reported itself.
Ran runWith(
    const CommonOptions& options,
    const std::function<int()>& work = [] { return 0; }) {
  std::ostringstream out;
  std::ostringstream err;
  Ran r;
  r.status = runCommand("meridux-thing", "Usage: meridux-thing FILE\n", options, out, err, [&] {
    r.worked = true;
    return work();
  });
  r.out = out.str();
  r.err = err.str();
  return r;
}

TEST(RunCommand, UsageErrorHelpAndVersionAreAnsweredWithoutTheWork) {
  EXPECT_FALSE(CommonOptions{}.answered());
  // All three are set at once, in the order usageError, help, version: the usage error wins, and
  // in the next case help wins over version.
  const Ran usage = runWith({"no file given", true, true});
  EXPECT_EQ(usage.status, kExitUsage);
  EXPECT_EQ(usage.err,
            "meridux-thing: no file given\nTry 'meridux-thing --help' for more information.\n");
  EXPECT_EQ(usage.out, "");
  EXPECT_FALSE(usage.worked);

  const Ran help = runWith({"", true, true});
  EXPECT_EQ(help.status, kExitDone);
  EXPECT_EQ(help.out, "Usage: meridux-thing FILE\n");
  EXPECT_EQ(help.err, "");
  EXPECT_FALSE(help.worked);

  const Ran version = runWith({"", false, true});
  EXPECT_EQ(version.status, kExitDone);
  EXPECT_EQ(version.out, versionText("meridux-thing"));
  // Compared by shape, since the version text depends on the build: the name first, then at least
  // one character of version, then the line end.
  EXPECT_EQ(version.out.rfind("meridux-thing ", 0), 0u);
  EXPECT_GT(version.out.size(), std::string("meridux-thing \n").size());
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_FALSE(version.worked);
}

TEST(RunCommand, TheWorkAndHowItEnds) {
  const struct {
    std::function<int()> work;
    int status;
    std::string err;
  } cases[] = {
      {[] { return 3; }, 3, ""},
      {[]() -> int {
         throw Failure{kExitBadInput, "cannot read A: File not found"};
       },
       kExitBadInput, "meridux-thing: cannot read A: File not found\n"},
      {[]() -> int {
         throw Failure{kExitUsage, "the register X is no name"};
       },
       kExitUsage,
       "meridux-thing: the register X is no name\n"
       "Try 'meridux-thing --help' for more information.\n"},
      {[]() -> int { throw std::bad_alloc(); }, kExitBadInput, "meridux-thing: Out of memory\n"},
  };
  // A status the work returns passes through as it is, 3 included. A Failure brings the hint with
  // kExitUsage but not with kExitBadInput, and bad_alloc ends with kExitBadInput.
  for (const auto& c : cases) {
    const Ran r = runWith({}, c.work);
    EXPECT_TRUE(r.worked);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace meridux::companion
