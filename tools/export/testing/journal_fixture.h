#pragma once

// Registers built from records, written as journals into a directory of
// their own, and the account totals that ledger and hledger report for them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "books/decimal.h"
#include "register/entry_record.h"
#include "register/register.h"
#include "tests/support/temp_directory.h"
#include "tools/export/journal.h"
#include "tools/export/testing/tools.h"

namespace meridux::exporter::testing {

using meridux::testing::TempDirectory;

inline std::unique_ptr<Register> registerOf(const std::vector<EntryRecord>& records) {
  auto reg = std::make_unique<Register>();
  for (std::size_t i = 0; i < records.size(); ++i) {
    reg->setRecord(static_cast<int>(i) + 1, records[i]);
  }
  reg->count = static_cast<int>(records.size());
  reg->nextIndex = reg->count + 1;
  return reg;
}

// A record as entry input stores it: an empty subaccount becomes "*".
inline EntryRecord entry(std::string_view date,
                         std::string_view number,
                         std::string_view name,
                         std::string_view account,
                         std::string_view amount,
                         std::string_view subaccount = "*") {
  return buildRecord(date, number, name, account, subaccount, amount);
}

inline JournalSource sourceFor(
    int year,
    std::array<std::string, kAccountCount> names = defaultAccountNames()) {
  JournalSource s;
  s.fileName = "MAINACCT.HOM";
  s.fileDate = "01-15-" + std::to_string(year);
  s.accountNames = std::move(names);
  s.year = year;
  return s;
}

using AccountTotals = std::map<std::string, Decimal>;

inline Decimal decimalOf(std::string_view text) {
  Decimal d;
  EXPECT_TRUE(Decimal::parse(text, d)) << "not a plain decimal: \"" << text << "\"";
  return d;
}

// An amount as hledger writes one in dollars ("$-600.00"; a zero has no
// commodity), as a plain decimal.
inline Decimal dollarsOf(std::string_view text) {
  std::string plain(text);
  if (const auto at = plain.find('$'); at != std::string::npos) {
    plain.erase(at, 1);
  }
  return decimalOf(plain);
}

// The fields of one line of CSV as hledger writes it: every field quoted,
// inner quotes doubled.
inline std::vector<std::string> quotedFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    std::string field;
    if (line[i] == '"') {
      for (++i; i < line.size(); ++i) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += line[i];
        }
      }
    } else {
      while (i < line.size() && line[i] != ',') {
        field += line[i++];
      }
    }
    fields.push_back(field);
    if (i < line.size() && line[i] == ',') {
      ++i;
    }
  }
  return fields;
}

inline std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Each account that has postings, with its total, from "hledger bal".
inline AccountTotals hledgerTotals(const std::string& hledger, const std::string& journal) {
  const ToolRun run =
      runTool({hledger, "-f", journal, "bal", "--flat", "--no-total", "-E", "-O", "csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  AccountTotals totals;
  const auto lines = linesOf(run.out);
  for (std::size_t i = 1; i < lines.size(); ++i) {  // after the header row
    const auto fields = quotedFields(lines[i]);
    if (fields.size() == 2) {
      totals[fields[0]] = dollarsOf(fields[1]);
    } else {
      ADD_FAILURE() << "hledger line: " << lines[i];
    }
  }
  return totals;
}

// The same from "ledger bal".
inline AccountTotals ledgerTotals(const std::string& ledger, const std::string& journal) {
  const ToolRun run =
      runTool({ledger, "-f", journal, "bal", "--flat", "--no-total", "--empty", "--balance-format",
               "%(account)\t%(quantity(scrub(display_total)))\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  AccountTotals totals;
  for (const std::string& line : linesOf(run.out)) {
    const auto tab = line.rfind('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "ledger line: " << line;
      continue;
    }
    totals[line.substr(0, tab)] = decimalOf(line.substr(tab + 1));
  }
  return totals;
}

inline std::string totalsText(const AccountTotals& totals) {
  std::string out;
  for (const auto& [account, total] : totals) {
    out += "  " + account + " = " + total.toString() + "\n";
  }
  return out;
}

}  // namespace meridux::exporter::testing
