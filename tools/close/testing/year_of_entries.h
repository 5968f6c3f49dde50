#pragma once

#include <string>
#include <vector>

#include "books/civil_date.h"
#include "books/decimal.h"
#include "books/imported_file.h"
#include "datafile/clearing_marks.h"
#include "datafile/data_file.h"
#include "register/account_totals.h"
#include "register/entry_record.h"
#include "register/register.h"
#include "tests/support/temp_directory.h"

namespace meridux::closing::testing {

// Twelve months of a household's checkbook, from 01-09 of a year to 01-08
// of the next (the file date), one entry a day after an opening balance:
// deposits every fortnight, checks and card payments on the other accounts.
// The statements up to October are reconciled, November and December
// cleared, the new year's week cleared on even days; every 17th entry is
// an uncleared check. Every fifth entry came from a statement with an id.
class YearOfEntries {
 public:
  explicit YearOfEntries(int firstYear) : firstYear_(firstYear) {
    add({firstYear, 1, 9}, "", "OPENING BALANCE", '$', "2500.00", Mark::None);
    CivilDate d{firstYear, 1, 9};
    for (int n = 0; n < 365; ++n) {
      const char code = n % 14 == 0 ? 'D' : static_cast<char>("ABCEFGHIJKLMN"[n % 13]);
      std::string item;
      if (code == 'D') {
        item = std::to_string(++deposits_);
      } else if (n % 3 == 0) {
        item = std::to_string(++checks_ + 1000);
      }
      const int cents = code == 'D' ? 150000 + n : 100 + (n * 3719) % 9000;
      const std::string amount = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
                                 std::to_string(cents % 100);
      Mark mark = d.year > firstYear ? (d.day % 2 == 0 ? Mark::Cleared : Mark::None)
                  : d.month <= 10    ? Mark::Reconciled
                                     : Mark::Cleared;
      if (n % 17 == 5) {
        mark = Mark::None;
      }
      add(d, item, "PAYEE " + std::to_string(n), code, amount, mark);
      if (n % 5 == 0) {
        imported_.push_back(ImportedRecord{isoText(d), (code == 'D' ? "" : "-") + amount, item,
                                           "T" + std::to_string(n)});
      }
      d = next(d);
    }
  }

  const Register& reg() const { return *reg_; }
  CivilDate dateOf(int entry) const { return dates_[static_cast<std::size_t>(entry - 1)]; }
  Mark markOf(int entry) const { return marks_.entries[static_cast<std::size_t>(entry - 1)]; }
  std::string fileDate() const { return fileDateText({firstYear_ + 1, 1, 8}); }

  // OLD.HOM with OLD.CLR and OLD.IMP beside it.
  void writeTo(const meridux::testing::TempDirectory& dir, const std::string& name) const {
    dir.write(name + ".HOM",
              dataFileBytes(fileDate(), addUpSummary(*reg_, 0.0f).summaryBalance, *reg_));
    dir.write(name + ".CLR", marksFileBytes(marks_, *reg_));
    dir.write(name + ".IMP", importedFileHeading() + importedLines(imported_));
  }

  // The entries a close through 12-31 carries: the uncleared ones and those
  // of the new year.
  std::vector<int> carriedThrough1231() const {
    std::vector<int> out;
    for (int i = 1; i <= reg_->count; ++i) {
      if ((markOf(i) == Mark::None && recordAccount(reg_->record(i)) != '$') ||
          dateOf(i).year > firstYear_) {
        out.push_back(i);
      }
    }
    return out;
  }

  int uncleared() const {
    int n = 0;
    for (int i = 1; i <= reg_->count; ++i) {
      n += markOf(i) == Mark::None && recordAccount(reg_->record(i)) != '$' ? 1 : 0;
    }
    return n;
  }

  // What the entries a close through 12-31 closes add to the balance.
  Decimal closedBalanceThrough1231() const {
    Decimal sum;
    const std::vector<int> carried = carriedThrough1231();
    for (int i = 1; i <= reg_->count; ++i) {
      if (std::find(carried.begin(), carried.end(), i) == carried.end()) {
        const Decimal amount = exactValue(reg_->record(i).substr(40));
        sum += recordAccount(reg_->record(i)) == 'D' || recordAccount(reg_->record(i)) == '$'
                   ? amount
                   : -amount;
      }
    }
    return sum;
  }

 private:
  static CivilDate next(CivilDate d) {
    if (++d.day > daysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
    return d;
  }

  void add(const CivilDate& d,
           const std::string& item,
           const std::string& name,
           char code,
           const std::string& amount,
           Mark mark) {
    reg_->count += 1;
    reg_->setRecord(reg_->count,
                    buildRecord(registerDate(d), item, name, std::string(1, code), "*", amount));
    reg_->nextIndex = reg_->count + 1;
    reg_->lastCheckNumber = static_cast<float>(checks_ + 1000);
    reg_->lastDepositNumber = static_cast<float>(deposits_);
    dates_.push_back(d);
    marks_.entries.push_back(mark);
  }

  int firstYear_;
  std::unique_ptr<Register> reg_ = std::make_unique<Register>();
  std::vector<CivilDate> dates_;
  MarksOnRegister marks_;
  std::vector<ImportedRecord> imported_;
  int checks_ = 0;
  int deposits_ = 0;
};

}  // namespace meridux::closing::testing
