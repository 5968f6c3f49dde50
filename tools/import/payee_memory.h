#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datafile/disk.h"
#include "register/register.h"

// The accounts the user gave a payee's entries before: what an import takes
// for money out that neither the rules nor the statement's category place.
namespace meridux::importer {

// The payee a name stands for: upper case, its words without the numbers a
// bank puts around them (store numbers, dates, card digits: every word that
// holds a digit) and without punctuation, an apostrophe inside a word
// dropped, one blank between words. "SHELL OIL 57442 06/14" and "Shell Oil
// #1123" are "SHELL OIL". The name is the entry's column: code page 437.
std::string payeeKey(std::string_view name);

// An entry's name column (12-36) without its blanks, as the memory reads it.
std::string_view nameColumn(std::string_view record);

// Whether an entry of this account is money out: A to N but D.
bool isMoneyOut(char account);

// What the memory says of one payee.
struct MemoryVerdict {
  std::optional<char> account;  // when the history agrees
  std::string payee;            // the key, code page 437
  int agreeing = 0;             // entries of the most common account among the latest
  int latest = 0;               // the payee's latest entries looked at, at most ten
};

// An account is decided by at least this many entries of the payee, of
// which at least three quarters of the latest kLatest share it.
inline constexpr int kLeastEntries = 2;
inline constexpr int kLatest = 10;

class PayeeMemory {
 public:
  // Only the payees asked for are remembered, so that ten years of
  // registers cost no more than the statement needs.
  explicit PayeeMemory(std::set<std::string> wanted) : wanted_(std::move(wanted)) {}

  // The payees asked for among a register's money-out entries (A to N but
  // the deposits) and their accounts, the latest entry first.
  using Entries = std::vector<std::pair<std::string, char>>;
  Entries entriesOf(const Register& reg) const;

  // The entries of a register older than those added before.
  void add(const Entries& entries);
  void addRegister(const Register& reg) { add(entriesOf(reg)); }

  MemoryVerdict verdict(std::string_view entryName) const;

 private:
  std::set<std::string> wanted_;
  std::unordered_map<std::string, std::vector<char>> accounts_;  // latest first
};

// The memory of the register being imported to (reg, as it is before the
// import; fileDate empty when it is new) and of the other registers (NAME.HOM)
// of its folder, which `folder` lists and reads, newest file date first. A
// file that cannot be read as a register is left out: it is not the one
// imported to.
PayeeMemory readPayeeMemory(Disk& folder,
                            const std::string& registerName,
                            const Register& reg,
                            const std::string& fileDate,
                            std::set<std::string> wanted);

}  // namespace meridux::importer
