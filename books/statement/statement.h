#pragma once

#include <optional>
#include <string>
#include <vector>

// A bank statement as the companion tools see it, whatever file it came from
// (OFX/QFX, QIF or CSV with a rules file): the bank's own days and exact
// decimal amount texts, never a time of day and never a binary float.
namespace meridux::statement {

enum class Format { Ofx, Qif, Csv };

struct Transaction {
  std::string date;          // the bank's own day, "YYYY-MM-DD"
  std::string id;            // the statement's transaction id (OFX FITID); may be empty
  std::string checkNumber;   // OFX CHECKNUM, QIF N, the CSV code field; may be empty
  std::string payee;         // UTF-8, as the statement gives it
  std::string amount;        // plain signed decimal text, money in positive ("-41.50")
  std::string account2;      // the rules' account2; may be empty
  std::string account2File;  // the rules file of the assignment that gave account2
  int account2Line = 0;      // and its line
  std::string category;      // the statement's own category (QIF L) as written; may be empty
  std::string memo;          // free text; may be empty
  std::string type;          // the OFX TRNTYPE (ATM, CHECK, FEE, ...); may be empty
  int sourceLine = 0;        // 1-based line of the statement where it starts, 0 if unknown
};

struct Statement {
  Format format = Format::Ofx;
  std::vector<Transaction> transactions;  // in statement order
  // Lines of the statement that change no balance (an amount of zero), left
  // out of transactions, in statement order.
  std::vector<Transaction> skipped;
  std::optional<std::string> ledgerBalance;  // the ending balance, plain decimal text
  std::optional<std::string> balanceDate;    // "YYYY-MM-DD" of that balance
};

}  // namespace meridux::statement
