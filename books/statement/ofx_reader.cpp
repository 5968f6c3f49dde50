/*
 * Reads the statement twice and joins the two readings by position: the text scan supplies the
 * line, day and amount of a transaction, and libofx supplies its id, check number, name, memo and
 * type. readOfx prepares the text, then runLibofx writes it to a temporary file and lets the
 * callbacks fill one Delivered. The refusals come before the join, because transactionOf is given
 * entry i of both lists and the loop relies on their equal length.
 */
#include "books/statement/ofx_reader.h"

#include <libofx/libofx.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "books/amount_text.h"
#include "books/bad_input.h"
#include "books/civil_date.h"
#include "books/cp437_utf8.h"
#include "books/decimal.h"
#include "books/statement/ofx_text.h"
#include "books/statement/private_temp_dir.h"
#include "books/text_convert.h"

#if defined(__SANITIZE_ADDRESS__)
// libofx leaks the parser's objects on some malformed files (its own crash
// samples among them). That memory is libofx's, freed at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libofx.so\n";
}
// Without the report of the suppressions used: the command's standard error
// keeps to its one line.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace meridux::importer {

namespace {

using statement::Statement;
using statement::Transaction;

// What the callbacks deliver, copied at once: libofx's structures are gone
// when the callback returns.
struct DeliveredTransaction {
  std::string accountId;
  double amount = 0.0;
  bool amountValid = false;
  std::string fitId;
  std::string checkNumber;
  std::string name;
  std::string memo;
  std::string type;  // the TRNTYPE word: ATM, CHECK, FEE, ...
};

// The word a statement writes for libofx's transaction type.
std::string typeWord(TransactionType type) {
  // The array is indexed by the enum's numeric value, so its order must follow libofx's
  // TransactionType: 7 gives ATM, 10 gives CHECK. The unsigned cast turns a negative value into a
  // huge one, so a value outside 0 to 16 gives an empty word.
  static const char* const words[] = {
      "CREDIT", "DEBIT", "INT",     "DIV",  "FEE",       "SRVCHG",      "DEP",       "ATM",  "POS",
      "XFER",   "CHECK", "PAYMENT", "CASH", "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "OTHER"};
  const auto at = static_cast<std::size_t>(type);
  return at < std::size(words) ? words[at] : "";
}

struct Delivered {
  std::vector<OfxAccountData::AccountType> accountTypes;
  int statements = 0;
  std::vector<DeliveredTransaction> transactions;
};

int onAccount(const OfxAccountData data, void* user) {
  auto& d = *static_cast<Delivered*>(user);
  if (data.account_type_valid) {
    d.accountTypes.push_back(data.account_type);
  }
  return 0;
}

int onStatement(const OfxStatementData, void* user) {
  ++static_cast<Delivered*>(user)->statements;
  return 0;
}

// A text field without its valid flag becomes empty. The amount is copied regardless, so
// amountValid has to be checked before it is used, as transactionOf does.
int onTransaction(const OfxTransactionData data, void* user) {
  DeliveredTransaction t;
  t.accountId = data.account_id_valid ? data.account_id : "";
  t.amountValid = data.amount_valid != 0;
  t.amount = data.amount;
  t.fitId = data.fi_id_valid ? data.fi_id : "";
  t.checkNumber = data.check_number_valid ? data.check_number : "";
  t.name = data.name_valid ? data.name : "";
  t.memo = data.memo_valid ? data.memo : "";
  t.type = data.transactiontype_valid ? typeWord(data.transactiontype) : "";
  static_cast<Delivered*>(user)->transactions.push_back(std::move(t));
  return 0;
}

// These switches are libofx globals, not part of a context: they stay off for the whole process
// after the first call.
void silenceLibofx() {
  ofx_PARSER_msg = 0;
  ofx_DEBUG_msg = 0;
  ofx_DEBUG1_msg = 0;
  ofx_DEBUG2_msg = 0;
  ofx_DEBUG3_msg = 0;
  ofx_DEBUG4_msg = 0;
  ofx_DEBUG5_msg = 0;
  ofx_STATUS_msg = 0;
  ofx_INFO_msg = 0;
  ofx_WARNING_msg = 0;
  ofx_ERROR_msg = 0;
}

class Context {
 public:
  Context() : context_(libofx_get_new_context()) {}
  ~Context() { libofx_free_context(context_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  LibofxContextPtr get() const { return context_; }

 private:
  LibofxContextPtr context_;
};

// The callbacks write through a pointer to the local result, which works because libofx_proc_file
// calls them before it returns. The directory is declared before the context, so the context is
// freed first and the directory goes last, on an exception too.
Delivered runLibofx(const std::string& text) {
  silenceLibofx();
  Delivered delivered;
  PrivateTempDir dir;
  const std::string path = dir.path() + "/statement.ofx";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the test that follows also catches a failed flush, such as on
    // a full disk, besides a failed open or write.
    out.close();
    if (!out) {
      throw BadInput("cannot write the statement into " + dir.path());
    }
  }
  Context context;
  ofx_set_account_cb(context.get(), onAccount, &delivered);
  ofx_set_statement_cb(context.get(), onStatement, &delivered);
  ofx_set_transaction_cb(context.get(), onTransaction, &delivered);
  // The result says little (1 even when every transaction came through):
  // what the callbacks delivered is the judge.
  libofx_proc_file(context.get(), path.c_str(), OFX);
  return delivered;
}

void refuseOtherAccounts(const Delivered& d) {
  for (const OfxAccountData::AccountType type : d.accountTypes) {
    if (type == OfxAccountData::OFX_CREDITCARD) {
      throw BadInput("this is a credit-card statement; only a bank account's can be imported");
    }
    if (type == OfxAccountData::OFX_INVESTMENT || type == OfxAccountData::OFX_401K) {
      throw BadInput("this is an investment statement; only a bank account's can be imported");
    }
  }
  // Accounts are counted by the ids on transactions, so an account without transactions does not
  // count. A missing id counts as the empty id: one transaction with an id and one without make
  // two accounts.
  std::set<std::string> accounts;
  for (const DeliveredTransaction& t : d.transactions) {
    accounts.insert(t.accountId);
  }
  if (accounts.size() > 1) {
    throw BadInput("the statement holds transactions of " + std::to_string(accounts.size()) +
                   " accounts; import one account at a time");
  }
}

std::string where(int line) {
  return line > 0 ? "the transaction at line " + std::to_string(line) : "a transaction";
}

Transaction transactionOf(const RawTransaction& raw, const DeliveredTransaction& got) {
  Transaction t;
  t.sourceLine = raw.line;
  // For 20050824235959[-5:EST] this reads 20050824; a shorter text such as 1996 goes in whole and
  // is refused.
  const auto date = parseCompactDate(std::string_view(raw.datePosted).substr(0, 8));
  if (!date) {
    throw BadInput(where(raw.line) + " has no date the bank's day can be read from (" +
                       cited(raw.datePosted) + ")",
                   raw.line);
  }
  t.date = isoText(*date);
  const auto amount = plainAmount(raw.amount, DecimalMark::PointOrComma);
  if (!amount) {
    throw BadInput(where(raw.line) + " has no amount that can be read (" + cited(raw.amount) + ")",
                   raw.line);
  }
  t.amount = *amount;
  // The double serves the comparison alone; the stored amount comes from the text. The tolerance
  // is 1e-9 up to an amount of 1 and grows with the amount above that: for 200.00 it is 2e-7.
  const double written = std::strtod(amount->c_str(), nullptr);
  // The i-th transaction libofx delivered must be the i-th in the text.
  if (!got.amountValid ||
      std::fabs(written - got.amount) > 1e-9 * std::fmax(1.0, std::fabs(written))) {
    throw BadInput("libofx and the text of the statement disagree on " + where(raw.line), raw.line);
  }
  t.id = got.fitId;
  t.checkNumber = got.checkNumber;
  t.payee = !got.name.empty() ? got.name : got.memo;
  t.type = got.type;
  t.memo = got.memo;
  return t;
}

// The ledger balance of the statement that holds the transactions, or of the
// only statement when none does.
void takeBalance(const RawStatement& raw, Statement& s) {
  // The scan numbers statements from 1, so 0 means that no transaction points to one. A single
  // balance then decides; with two balances, of statements 1 and 2, the number stays 0, neither
  // matches and no balance is set.
  int statement = raw.transactions.empty() ? 0 : raw.transactions.front().statement;
  if (statement == 0 && raw.ledgerBalances.size() == 1) {
    statement = raw.ledgerBalances.front().statement;
  }
  for (const RawBalance& b : raw.ledgerBalances) {
    if (b.statement != statement) {
      continue;
    }
    const auto amount = plainAmount(b.amount, DecimalMark::PointOrComma);
    const auto date = parseCompactDate(std::string_view(b.asOf).substr(0, 8));
    if (amount && date) {
      s.ledgerBalance = *amount;
      s.balanceDate = isoText(*date);
    }
    // The first balance of the statement settles it: when its amount or date cannot be read, both
    // fields stay unset and no later one is tried.
    return;
  }
}

}  // namespace

Statement readOfx(std::string_view bytes) {
  std::string text = escapeBareAmpersands(withDeclaredEncodingAsUtf8(bytes));
  // Escaping lengthens the text, so it has to come before the scan, whose offsets withPayeeNames
  // cuts by. Marking malformed bytes waits until those offsets have been used.
  const RawStatement raw = scanOfx(text);
  text = withPayeeNames(text, raw);
  // libofx ends a UTF-8 name at its first malformed byte.
  if (declaresUtf8(text)) {
    text = withMalformedUtf8Marked(text);
  }
  const Delivered delivered = runLibofx(text);
  refuseOtherAccounts(delivered);
  if (delivered.statements == 0 && delivered.transactions.empty()) {
    throw BadInput("this is not an OFX bank statement, or it is damaged");
  }
  // Equal counts are what make the index pairing below valid. The check follows the account
  // checks, so that a card statement is refused for what it is.
  if (delivered.transactions.size() != raw.transactions.size()) {
    throw BadInput("the statement is damaged: libofx read " +
                   std::to_string(delivered.transactions.size()) + " of its " +
                   std::to_string(raw.transactions.size()) + " transactions");
  }
  Statement s;
  s.format = statement::Format::Ofx;
  for (std::size_t i = 0; i < raw.transactions.size(); ++i) {
    Transaction t = transactionOf(raw.transactions[i], delivered.transactions[i]);
    Decimal amount;
    // An amount of 0 (-0, 0.00) moves no money: no entry stands for it.
    const bool zero = Decimal::parse(t.amount, amount) && amount.isZero();
    (zero ? s.skipped : s.transactions).push_back(std::move(t));
  }
  takeBalance(raw, s);
  return s;
}

}  // namespace meridux::importer
