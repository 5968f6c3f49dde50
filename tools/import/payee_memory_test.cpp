// The payee a name stands for, and what the earlier entries of a payee say.
#include "tools/import/payee_memory.h"

#include <gtest/gtest.h>

#include "books/statement/testing/statement_files.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "register/entry_record.h"

namespace meridux::importer {
namespace {

using testing::TempDir;
using testing::writeWhole;

TEST(PayeeKey, SpellingsOfOnePayeeAreOneAndOthersAreNot) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"SHELL OIL 57442 06/14", "SHELL OIL #1123", true},
      {"Shell Oil", "SHELL OIL", true},
      {"SHELL  OIL.", "SHELL OIL", true},
      {"AMAZON.COM*MK1234XY", "AMAZON.COM", true},
      {"SAFEWAY #0412 OAKLAND", "SAFEWAY #1877 OAKLAND", true},
      {"TRADER JOE'S #552 06/14", "Trader Joe's", true},
      {"CHEVRON 0090123 XXXX1234", "CHEVRON 0090124 XXXX9876", true},
      {"WHOLE FOODS -- 10212", "WHOLE FOODS", true},
      {"SHELL", "SHELLFISH CO", false},
      {"SHELL OIL", "SHELL", false},
      {"TRADER JOE'S", "TRADER JOE S", false},
      {"PEP BOYS", "PEPBOYS CAFE", false},
      {"UNION 76", "UNION BANK", false},
      {"SAFEWAY OAKLAND", "SAFEWAY BERKELEY", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(payeeKey(c.a) == payeeKey(c.b), c.same)
        << c.a << " -> " << payeeKey(c.a) << "; " << c.b << " -> " << payeeKey(c.b);
  }
  EXPECT_EQ(payeeKey("SHELL OIL 57442 06/14"), "SHELL OIL");
  EXPECT_EQ(payeeKey("#1123 06/14"), "");
}

Register registerOf(const std::vector<std::pair<std::string, char>>& entries) {
  Register reg;
  int n = 0;
  for (const auto& [name, account] : entries) {
    ++n;
    reg.setRecord(n, buildRecord("06-" + std::string(n < 10 ? "0" : "") + std::to_string(n), "",
                                 name, std::string(1, account), "*", "10.00"));
  }
  reg.count = n;
  return reg;
}

TEST(PayeeMemory, DecidesOnlyWhenTwoOrMoreAgreeByThreeQuarters) {
  struct Case {
    std::vector<char> accounts;  // oldest first, as a register holds them
    std::optional<char> account;
    int agreeing;
    int latest;
  };
  const Case cases[] = {
      {{}, std::nullopt, 0, 0},
      {{'F'}, std::nullopt, 1, 1},
      {{'F', 'F'}, 'F', 2, 2},
      {{'F', 'B'}, std::nullopt, 1, 2},
      {{'F', 'F', 'B'}, std::nullopt, 2, 3},
      {{'F', 'F', 'F', 'B'}, 'F', 3, 4},
      {{'B', 'F', 'F', 'F', 'F', 'F', 'F', 'F'}, 'F', 7, 8},
      // Only the latest ten count: three old B's fall out of them.
      {{'B', 'B', 'B', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'B', 'B'}, 'F', 8, 10},
      {{'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'B', 'B', 'B'}, std::nullopt, 7, 10},
      // Deposits and balance entries are not money out.
      {{'D', 'D', 'F', '$', 'F'}, 'F', 2, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, char>> entries;
    for (const char a : c.accounts) {
      entries.emplace_back("SHELL OIL " + std::to_string(entries.size() * 7), a);
    }
    entries.emplace_back("OTHER SHOP", 'A');
    PayeeMemory memory({"SHELL OIL"});
    memory.addRegister(registerOf(entries));
    const MemoryVerdict v = memory.verdict("SHELL OIL #1123");
    EXPECT_EQ(v.account, c.account) << c.accounts.size();
    EXPECT_EQ(v.agreeing, c.agreeing) << c.accounts.size();
    EXPECT_EQ(v.latest, c.latest) << c.accounts.size();
  }
  PayeeMemory memory({"SHELL OIL"});
  memory.addRegister(registerOf({{"OTHER SHOP", 'A'}, {"OTHER SHOP", 'A'}}));
  EXPECT_FALSE(memory.verdict("OTHER SHOP").account) << "a payee not asked for is not kept";
}

// The registers of a folder count newest file date first, whatever their
// names; a file that is no register is left out.
TEST(PayeeMemory, ReadsTheFolderNewestFirst) {
  TempDir dir;
  const auto save = [&](const std::string& name, const std::string& fileDate,
                        const std::vector<std::pair<std::string, char>>& entries) {
    writeWhole(dir.file(name), dataFileBytes(fileDate, 0.0f, registerOf(entries)));
  };
  // Five B's of 2019, five F's of 2020: the latest ten are all of them.
  std::vector<std::pair<std::string, char>> fives(5, {"PEP BOYS", 'B'});
  save("AAA2020.HOM", "12-31-2019", fives);
  for (auto& e : fives) {
    e.second = 'F';
  }
  save("ZZZ2019.HOM", "12-31-2020", fives);
  writeWhole(dir.file("BROKEN.HOM"), "not a register");
  writeWhole(dir.file("OLD.BAK"), dataFileBytes("12-31-2021", 0.0f, registerOf(fives)));
  // The register imported to holds six F's: with the 2020 file's, the
  // latest ten are F.
  const Register own = registerOf(std::vector<std::pair<std::string, char>>(6, {"PEP BOYS", 'F'}));
  PosixDisk disk(dir.path());
  const MemoryVerdict v =
      readPayeeMemory(disk, "MAINACCT.HOM", own, "01-31-2021", {"PEP BOYS"}).verdict("PEP BOYS");
  EXPECT_EQ(v.account, 'F');
  EXPECT_EQ(v.agreeing, 10);
  // Without its own entries, the 2020 file's five F's come before 2019's B's.
  const MemoryVerdict older =
      readPayeeMemory(disk, "MAINACCT.HOM", Register{}, "", {"PEP BOYS"}).verdict("PEP BOYS");
  EXPECT_FALSE(older.account);
  EXPECT_EQ(older.agreeing, 5);
  EXPECT_EQ(older.latest, 10);
  // The register itself is not read twice from its file.
  save("MAINACCT.HOM", "01-31-2021",
       std::vector<std::pair<std::string, char>>(6, {"PEP BOYS", 'B'}));
  EXPECT_EQ(readPayeeMemory(disk, "MAINACCT.HOM", own, "01-31-2021", {"PEP BOYS"})
                .verdict("PEP BOYS")
                .account,
            'F');
}

}  // namespace
}  // namespace meridux::importer
