#include "tools/import/payee_memory.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "books/text_convert.h"
#include "console/error_code.h"
#include "datafile/data_file.h"
#include "register/entry_record.h"

namespace meridux::importer {

namespace {

// A letter of a name: ASCII or code page 437's own (every byte from 128).
bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// "MM-DD-YYYY" as YYYYMMDD, so that the newest sorts last; 0 when unreadable.
long fileDateKey(std::string_view date) {
  const std::string_view t = trimmed(date);
  if (t.size() != 10) {
    return 0;
  }
  long key = 0;
  for (const std::size_t i : {6, 7, 8, 9, 0, 1, 3, 4}) {
    if (!isDigit(static_cast<unsigned char>(t[i]))) {
      return 0;
    }
    key = key * 10 + (t[i] - '0');
  }
  return key;
}

// The key of a name in capitals, into key: the register's names are in
// capitals already, and ten years of them are read without an allocation
// each.
void keyOfCapitals(std::string_view upper, std::string& key) {
  // A key is never longer than its name: each blank of it stands for one.
  key.resize(upper.size());
  char* const out = key.data();
  std::size_t length = 0;
  std::size_t i = 0;
  while (i < upper.size()) {
    if (!isLetter(static_cast<unsigned char>(upper[i])) &&
        !isDigit(static_cast<unsigned char>(upper[i]))) {
      ++i;
      continue;
    }
    // A word: letters and digits, an apostrophe between two of them dropped.
    const std::size_t start = length;
    if (start > 0) {
      out[length++] = ' ';
    }
    bool digits = false;
    for (; i < upper.size(); ++i) {
      const auto w = static_cast<unsigned char>(upper[i]);
      if (isLetter(w) || isDigit(w)) {
        digits = digits || isDigit(w);
        out[length++] = upper[i];
      } else if (w != '\'' || i + 1 >= upper.size() ||
                 !isLetter(static_cast<unsigned char>(upper[i + 1]))) {
        break;
      }
    }
    if (digits) {
      length = start;
    }
  }
  key.resize(length);
}

}  // namespace

std::string_view nameColumn(std::string_view record) {
  return record.size() <= 11 ? std::string_view() : trimmed(record.substr(11, 25));
}

bool isMoneyOut(char account) {
  return account >= 'A' && account <= 'N' && account != 'D';
}

std::string payeeKey(std::string_view name) {
  std::string key;
  keyOfCapitals(upperCase(name), key);
  return key;
}

PayeeMemory::Entries PayeeMemory::entriesOf(const Register& reg) const {
  Entries out;
  std::string key;
  for (int n = reg.count; n >= 1; --n) {
    const EntryRecord& r = reg.record(n);
    if (!isMoneyOut(recordAccount(r))) {
      continue;
    }
    const std::string_view name = nameColumn(r);
    // A name the program wrote is in capitals; one written otherwise is made so.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c > 96; })) {
      keyOfCapitals(upperCase(name), key);
    } else {
      keyOfCapitals(name, key);
    }
    if (wanted_.count(key) != 0) {
      out.emplace_back(key, recordAccount(r));
    }
  }
  return out;
}

void PayeeMemory::add(const Entries& entries) {
  for (const auto& [key, account] : entries) {
    std::vector<char>& seen = accounts_[key];
    if (seen.size() < static_cast<std::size_t>(kLatest)) {
      seen.push_back(account);
    }
  }
}

MemoryVerdict PayeeMemory::verdict(std::string_view entryName) const {
  MemoryVerdict v;
  v.payee = payeeKey(entryName);
  const auto found = accounts_.find(v.payee);
  if (v.payee.empty() || found == accounts_.end()) {
    return v;
  }
  std::array<int, 26> counts{};
  char best = 0;
  for (const char a : found->second) {
    const int n = ++counts[static_cast<std::size_t>(a - 'A')];
    // The latest entry's account wins a tie (it is seen first).
    if (best == 0 || n > counts[static_cast<std::size_t>(best - 'A')]) {
      best = a;
    }
  }
  v.latest = static_cast<int>(found->second.size());
  v.agreeing = counts[static_cast<std::size_t>(best - 'A')];
  if (v.latest >= kLeastEntries && v.agreeing * 4 >= v.latest * 3) {
    v.account = best;
  }
  return v;
}

PayeeMemory readPayeeMemory(Disk& folder,
                            const std::string& registerName,
                            const Register& reg,
                            const std::string& fileDate,
                            std::set<std::string> wanted) {
  PayeeMemory memory(std::move(wanted));
  std::vector<std::string> names;
  for (const DirectoryEntry& e : folder.findEntries("*" + std::string(kDataFileExtension))) {
    if (!e.isDirectory && e.name != registerName) {
      names.push_back(e.name);
    }
  }
  std::sort(names.begin(), names.end());
  // Each file is read once, into one register, and only what it holds of the
  // wanted payees is kept until the files are in date order. A new register
  // is the newest; on the same date the register imported to goes first.
  struct Remembered {
    long date = 0;
    PayeeMemory::Entries entries;
  };
  std::vector<Remembered> files;
  files.push_back(
      Remembered{fileDate.empty() ? std::numeric_limits<long>::max() : fileDateKey(fileDate),
                 memory.entriesOf(reg)});
  auto scratch = std::make_unique<Register>();
  for (const std::string& name : names) {
    try {
      const DataFileHeader h = readDataFile(folder.readFile(name, kDataFileMaxBytes), *scratch);
      files.push_back(Remembered{fileDateKey(h.fileDate), memory.entriesOf(*scratch)});
    } catch (const ErrorCondition&) {
    }
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const Remembered& a, const Remembered& b) { return a.date > b.date; });
  for (const Remembered& f : files) {
    memory.add(f.entries);
  }
  return memory;
}

}  // namespace meridux::importer
