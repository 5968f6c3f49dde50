// A register exported as CSV and imported again through the rules file that
// ships with the export: the same records come back, and once only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "datafile/data_file.h"
#include "tests/support/temp_directory.h"
#include "tools/export/export_program.h"
#include "tools/import/import_program.h"

namespace meridux::importer {
namespace {

using meridux::testing::TempDirectory;

std::string shippedRules() {
  const char* source = std::getenv("MERIDUX_SOURCE_DIR");
  const std::filesystem::path root =
      source != nullptr ? std::filesystem::path(source)
                        : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return (root / "tools" / "export" / "meridux-export.rules").string();
}

// Entries as an import makes them: capitals, subaccount "*", two decimals,
// deposits numbered, checks by number, other money out without one.
const std::vector<std::string> kRecords = {
    "01-02    1 PAYROLL                   D* 2150.00",
    "01-03  101 CORNER GROCERY            F* 84.37",
    "01-05      ATM CASH                  M* 60.00",
    "01-09  102 CITY POWER AND LIGHT      A* 96.12",
    "02-01    2 PAYROLL                   D* 2150.00",
    "02-14  103 FLOWERS & CO.             G* 41.50",
    "02-14      SERVICE CHARGE            N* 4.00",
};

Register readRegister(const std::string& bytes) {
  Register reg;
  readDataFile(bytes, reg);
  return reg;
}

TEST(ExportRoundTripTest, TheExportedCsvImportsAsTheSameRecords) {
  TempDirectory dir;
  std::string bytes =
      "02-28-2026\r\n 0 \r\n 103 \r\n 2 \r\n " + std::to_string(kRecords.size()) + " \r\n";
  for (const std::string& r : kRecords) {
    bytes += r + "\r\n";
  }
  dir.write("OLD.HOM", bytes);
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(exporter::runExport({"--format", "csv", "-o", "old.csv", "OLD.HOM"}, out, err,
                                dir.path().string()),
            0)
      << err.str();

  const std::vector<std::string> import = {"--rules", shippedRules(), "NEW.HOM", "old.csv"};
  ASSERT_EQ(runImport(import, out, err, dir.path().string()), 0) << err.str();
  const Register back = readRegister(dir.read("NEW.HOM"));
  ASSERT_EQ(back.count, static_cast<int>(kRecords.size()));
  for (int i = 1; i <= back.count; ++i) {
    EXPECT_EQ(back.record(i), kRecords[static_cast<std::size_t>(i - 1)]) << "entry " << i;
  }
  EXPECT_EQ(back.lastCheckNumber, 103.0f);
  EXPECT_EQ(back.lastDepositNumber, 2.0f);

  // Once only: a second import changes no byte.
  const std::string first = dir.read("NEW.HOM");
  std::ostringstream again;
  ASSERT_EQ(runImport(import, again, err, dir.path().string()), 0) << err.str();
  EXPECT_EQ(dir.read("NEW.HOM"), first);
}

}  // namespace
}  // namespace meridux::importer
