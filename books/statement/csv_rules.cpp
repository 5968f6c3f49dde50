/*
 * Turns the text of a hledger rules file into one CsvRules value. expandLines first flattens the
 * file and its includes into a list of lines, each with the file and number it came from;
 * RulesParser then walks that list by index, and its block and table handlers return the index of
 * the next line to read. A problem ends the work through failInRules, so a caller gets a complete
 * CsvRules or none. The check for a date comes last, because an assignment may stand anywhere in
 * the text. readCsvRules supplies the reader for files on disk and charges the main file and its
 * includes to one byte budget.
 */
#include "books/statement/csv_rules.h"

#include <algorithm>
#include <cctype>

#include "books/bad_input.h"
#include "books/message_text.h"
#include "books/statement/csv_text.h"
#include "books/statement/statement_file.h"

namespace meridux::statement::csv {

namespace {

// Compared with the number of files open in the IncludeChain, the main file among them: with the
// main file and 16 nested ones open the count is 17, and a further include is refused. The message
// in expandLines spells out 16, so the two must change together.
constexpr std::size_t kMaxIncludeDepth = 16;
// A bank's rules include a common file or a few: this many include lines
// in all, counted over every file, is far past any.
constexpr int kMaxIncludes = 64;

// A line without its line end, kept with the place it was written at, so that an error in an
// included file names that file and not the one that includes it.
struct RulesLine {
  std::string text;
  RulesPlace place;
};

// Being noreturn lets matcher end in a call to this without a return value after it.
[[noreturn]] void failAt(const RulesPlace& place, std::string_view reason) {
  failInRules(place.file, place.line, reason);
}

// Callers also ask about the position just past the end of a text, as ifBlock does with an empty
// line, and rely on false there.
bool isSpaceAt(std::string_view text, std::size_t pos) {
  return spaceAt(text, pos) > 0;
}

// The slash stays on, so an include name can be appended directly: "rules/main.rules" gives
// "rules/", and a bare "main.rules" gives "".
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name without its "." parts and doubled slashes, so that "./a.rules"
// and "a.rules" are one file. ".." stays: a symbolic link may stand before
// it, and a loop through one ends at the depth bound.
std::string plainName(std::string_view path) {
  // A leading slash is kept apart from the parts, so "/a" and "a" remain different files.
  std::string out = path.substr(0, 1) == "/" ? "/" : "";
  std::size_t start = 0;
  // After the last part start becomes size + 1, which ends the loop. "a//./b" is cut into "a", "",
  // "." and "b", and comes out as "a/b".
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      // No slash goes in front of the first part: "/a/b" grows from "/" to "/a" to "/a/b".
      out += (out.empty() || out == "/" ? "" : "/") + std::string(part);
    }
    start = end + 1;
  }
  return out;
}

// A rules file being read and those that include it, outermost first.
struct IncludeChain {
  std::vector<std::string> names;  // as each was named
  std::vector<std::string> plain;  // plainName of each
  int includes = 0;                // include lines read so far, in all files
};

// "an include loop: A includes B, which includes A" when path is one of
// the files being read, else nothing.
std::string includeLoop(const IncludeChain& chain, const std::string& path) {
  // The comparison uses the plain names, so "./r.rules" is found while "r.rules" is being read;
  // the message then shows the names as they were written.
  const auto found = std::find(chain.plain.begin(), chain.plain.end(), plainName(path));
  if (found == chain.plain.end()) {
    return {};
  }
  const auto k = static_cast<std::size_t>(found - chain.plain.begin());
  // The match is the innermost open file, the one whose include line is being read now.
  if (k + 1 == chain.names.size()) {
    return "an include loop: " + chain.names[k] + " includes itself";
  }
  // With r, b and c open and c including b, k is 1: the text starts "b includes c", the loop adds
  // nothing, and the end adds "which includes b".
  std::string loop = "an include loop: " + chain.names[k] + " includes " + chain.names[k + 1];
  for (std::size_t i = k + 2; i < chain.names.size(); ++i) {
    loop += ", which includes " + chain.names[i];
  }
  return loop + ", which includes " + path;
}

// The lines of a rules file with every "include FILE" line replaced by the
// lines of that file (relative to the including file), as hledger does
// before it reads the rules.
void expandLines(std::string_view text,
                 const std::string& fileName,
                 const RulesFileReader& readFile,
                 IncludeChain& chain,
                 std::vector<RulesLine>& out) {
  // The mark goes before the text is cut into lines; left in place it would hide an include or a
  // rule name at the start of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  if (const std::size_t bad = invalidUtf8At(text); bad != std::string_view::npos) {
    failInRules(fileName, lineAt(text, bad), "not UTF-8 text");
  }
  // names and plain grow and shrink together, because includeLoop uses an index found in one to
  // read the other. A throw skips the pops at the end, but the chain belongs to a single
  // parseCsvRules call and goes away with it.
  chain.names.push_back(fileName);
  chain.plain.push_back(plainName(fileName));
  int number = 0;
  std::size_t start = 0;
  // A text that ends in a line end gives no extra empty line: after "a\n" start equals the size
  // and the loop stops.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const RulesPlace place{fileName, number};
    // Includes are resolved before the parser sees a line, so one at the start of a line works
    // inside an if block too. The rest of the line is the file name, with any inner or trailing
    // blanks.
    if (line.rfind("include ", 0) == 0) {
      std::string path = line.substr(skipSpaces(line, 8));
      if (path.empty()) {
        failAt(place, "include without a file name");
      }
      // fileName is itself the joined path for a nested include, so each level is relative to the
      // directory of its own includer.
      if (path.front() != '/') {
        path = directoryOf(fileName) + path;
      }
      // Tested before the depth and the count, so a loop gets the message that names its files,
      // and before readFile, so an open file is not read again.
      if (const std::string loop = includeLoop(chain, path); !loop.empty()) {
        failAt(place, loop);
      }
      if (chain.names.size() > kMaxIncludeDepth) {
        failAt(place, "includes nested more than 16 deep (does a file include itself?)");
      }
      // Files that include each other many times over would multiply the
      // text read and parsed without any loop.
      if (++chain.includes > kMaxIncludes) {
        failAt(place, "more than " + std::to_string(kMaxIncludes) + " includes in all");
      }
      std::string included;
      try {
        // Only the read itself is inside the try. A failure deeper down comes from the recursive
        // call below and passes unchanged, naming its own file and line.
        included = readFile(path);
      } catch (const BadInput& e) {
        failAt(place, std::string("cannot include ") + e.what());
      }
      expandLines(included, path, readFile, chain, out);
      // hledger joins the included text on with a line end of its own, so
      // an empty line follows it (and ends an if block around it).
      out.push_back({std::string(), place});
      continue;
    }
    out.push_back({std::move(line), place});
  }
  // Leaving the chain allows the same file to be included again later, for example by two
  // siblings; only a file still open counts as a loop.
  chain.names.pop_back();
  chain.plain.pop_back();
}

// Names are matched in lower case only; fieldsList lowers its names first. "skip" and "end" are in
// the list so that an if block can hold them as ordinary assignments.
bool isJournalFieldName(std::string_view name) {
  static constexpr std::string_view kPlain[] = {
      "amount-in", "amount-out", "amount",      "balance", "code", "comment", "currency",
      "date2",     "date",       "description", "status",  "skip", "end"};
  if (std::find(std::begin(kPlain), std::end(kPlain), name) != std::end(kPlain)) {
    return true;
  }
  for (const std::string_view stem : {"account", "amount", "balance", "comment", "currency"}) {
    if (name.substr(0, stem.size()) != stem) {
      continue;
    }
    std::string_view rest = name.substr(stem.size());
    if (stem == "amount") {
      // For "amount12-in" the rest "12-in" becomes "12" and passes the number test. The bare
      // "amount-in" has no number and was accepted from the list above.
      for (const std::string_view suffix : {"-in", "-out"}) {
        if (rest.size() > suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
          rest.remove_suffix(suffix.size());
          break;
        }
      }
    }
    // One or two digits without a leading zero give 1 to 99: "account1" passes, while "account0",
    // "account01" and "account100" do not.
    const bool number =
        !rest.empty() && rest.size() <= 2 && rest.front() != '0' &&
        std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) {
      return true;
    }
  }
  return false;
}

// The word a rule starts with: letters, digits and hyphens.
std::string leadingWord(std::string_view text) {
  std::size_t end = 0;
  // An underscore counts as part of the word too. The cast is needed because the bytes of a UTF-8
  // letter can be negative as char, and isalnum is undefined for those.
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 ||
                               text[end] == '-' || text[end] == '_')) {
    ++end;
  }
  return std::string(text.substr(0, end));
}

// A field name in a fields list or a field matcher: quoted, or up to a
// blank, comma, ";", "#" or "~". Returns npos when there is none at pos.
std::size_t fieldNameEnd(std::string_view text, std::size_t pos, std::string& name) {
  if (pos < text.size() && text[pos] == '"') {
    // The search stops at whichever of these characters comes first; unless that is the closing
    // quote, there is no name. An empty pair of quotes is no name either.
    const std::size_t end = text.find_first_of("\":;#~", pos + 1);
    if (end == std::string_view::npos || text[end] != '"' || end == pos + 1) {
      return std::string_view::npos;
    }
    name = std::string(text.substr(pos + 1, end - pos - 1));
    return end + 1;
  }
  // name is left untouched when nothing is found, and fieldsList counts on that to record an empty
  // column name.
  std::size_t end = pos;
  while (end < text.size() &&
         std::string_view(" \t,;#~").find(text[end]) == std::string_view::npos) {
    ++end;
  }
  if (end == pos) {
    return std::string_view::npos;
  }
  name = std::string(text.substr(pos, end - pos));
  return end;
}

// Walks the flattened lines once and gathers the results in rules_. An object serves for one
// parse, since parse moves the rules out.
class RulesParser {
 public:
  explicit RulesParser(std::vector<RulesLine> lines) : lines_(std::move(lines)) {}

  CsvRules parse() {
    std::size_t i = 0;
    // Every handler returns an index greater than the one it was given, which is what ends this
    // loop.
    while (i < lines_.size()) {
      i = topLevelLine(i);
    }
    return std::move(rules_);
  }

 private:
  std::size_t topLevelLine(std::size_t i) {
    const RulesLine& line = lines_[i];
    const std::string& t = line.text;
    const std::size_t first = skipSpaces(t, 0);
    // Comments are recognised here and not inside a block or table: there a "#" line is taken as a
    // matcher, a rule or a row.
    if (first == t.size() || std::string_view(";#*").find(t[first]) != std::string_view::npos) {
      return i + 1;
    }
    if (first > 0) {
      failAt(line.place, "an indented rule outside an if block");
    }
    if (t.rfind("if", 0) == 0 && (t.size() == 2 || isSpaceAt(t, 2))) {
      return ifBlock(i);
    }
    // t[2] exists at this point, because the two-character "if" was handled just above.
    if (t.rfind("if", 0) == 0 && std::ispunct(static_cast<unsigned char>(t[2])) != 0) {
      return ifTable(i);
    }
    const std::string word = leadingWord(t);
    // "skip" is both a directive and a journal field name. The directives are tested first, so a
    // top-level skip sets skipLines instead of becoming an assignment.
    if (word == "fields") {
      fieldsList(line);
    } else if (word == "skip" || word == "separator" || word == "date-format" ||
               word == "newest-first" || word == "decimal-mark" || word == "balance-type") {
      directive(line, word);
    } else if (isJournalFieldName(word)) {
      rules_.assignments.push_back(assignment(t, line.place));
    } else {
      failAt(line.place, "unknown rule " + cited(word.empty() ? t.substr(0, 1) : word));
    }
    return i + 1;
  }

  // "name value", "name: value" or "name" alone, for a hledger field name.
  static FieldAssignment assignment(std::string_view text, const RulesPlace& place) {
    const std::string name = leadingWord(text);
    if (!isJournalFieldName(name)) {
      failAt(place, "not a field assignment: " + cited(text));
    }
    std::size_t p = skipSpaces(text, name.size());
    // Blanks on either side of the colon are dropped: "description :  %d!" has the value "%d!".
    if (p < text.size() && text[p] == ':') {
      p = skipSpaces(text, p + 1);
    } else if (p == name.size() && p < text.size()) {
      // The word runs straight into another character, as in "code%3", with neither a blank nor a
      // colon between them.
      failAt(place, "unknown rule " + cited(text.substr(0, text.find(' '))));
    }
    // The value reaches to the end of the line, so a trailing blank belongs to it ("currency EUR "
    // keeps its blank). A name alone gives an empty value.
    return {name, std::string(text.substr(p)), place};
  }

  void fieldsList(const RulesLine& line) {
    std::string_view t = line.text;
    std::size_t p = 6;
    if (p < t.size() && t[p] == ':') {
      ++p;
    }
    if (!isSpaceAt(t, p)) {
      failAt(line.place, "fields needs a blank after it");
    }
    std::vector<std::string> names;
    while (true) {
      p = skipSpaces(t, p);
      std::string name;
      // A missing name stays empty but still takes up its column: in "date,,amount" the amount is
      // column 3.
      if (const std::size_t end = fieldNameEnd(t, p, name); end != std::string_view::npos) {
        p = end;
      }
      names.push_back(toLower(name));
      p = skipSpaces(t, p);
      if (p < t.size() && t[p] == ',') {
        ++p;
        continue;
      }
      break;
    }
    if (p < t.size()) {
      failAt(line.place, "unexpected " + cited(t.substr(p)) + " in the fields list");
    }
    if (names.size() < 2) {
      failAt(line.place, "a fields list needs at least two names");
    }
    // A later list replaces these names, but the assignments that an earlier list added remain.
    rules_.fieldNames = names;
    for (std::size_t k = 0; k < names.size(); ++k) {
      // A repeated name is assigned from its first column: "amount,date,amount" gives amount the
      // value "%1" and date "%2". The k + 1 is there because %N counts from 1.
      const bool first = std::find(names.begin(), names.begin() + static_cast<long>(k), names[k]) ==
                         names.begin() + static_cast<long>(k);
      if (first && isJournalFieldName(names[k])) {
        rules_.assignments.push_back({names[k], "%" + std::to_string(k + 1), line.place});
      }
    }
  }

  void directive(const RulesLine& line, const std::string& name) {
    std::string_view t = line.text;
    std::size_t p = name.size();
    if (p < t.size() && t[p] == ':') {
      p = skipSpaces(t, p + 1);
    } else if (isSpaceAt(t, p)) {
      p = skipSpaces(t, p);
    } else if (p < t.size()) {
      failAt(line.place, "unknown rule " + cited(leadingWord(t)));
    }
    const std::string value(t.substr(p));
    if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
      // hledger takes the first and its manual says the last: neither is safe.
      failAt(line.place, name + " is given a second time");
    }
    seen_.push_back(name);
    const std::string_view v = strip(value);
    if (name == "skip") {
      // An empty value passes the digit test and means one line. The limit of six characters keeps
      // std::stoi within int, at most 999999.
      if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          v.size() > 6) {
        failAt(line.place, "skip takes a number of lines, not " + cited(value));
      }
      rules_.skipLines = v.empty() ? 1 : std::stoi(std::string(v));
    } else if (name == "separator") {
      separator(line.place, value);
    } else if (name == "date-format") {
      try {
        rules_.dateFormat = csvDateFormat(value);
      } catch (const BadInput& why) {
        failAt(line.place, "date-format " + cited(value) + ": " + why.what());
      }
      rules_.dateFormatText = value;
    } else if (name == "newest-first") {
      rules_.newestFirst = true;
    } else if (name == "decimal-mark") {
      if (value != "." && value != ",") {
        failAt(line.place, "decimal-mark takes \".\" or \",\", not " + cited(value));
      }
      rules_.decimalMark = value[0];
    } else if (name == "balance-type") {
      if (value != "=" && value != "=*" && value != "==" && value != "==*") {
        failAt(line.place, "balance-type takes =, =*, == or ==*, not " + cited(value));
      }
      rules_.balanceType = value;
    }
  }

  void separator(const RulesPlace& place, const std::string& value) {
    const std::string lower = toLower(value);
    char c = 0;
    if (lower == "tab") {
      c = '\t';
    } else if (lower == "space") {
      // Otherwise the first character counts and the rest is ignored, so "|x" gives "|". A byte of
      // 0x80 or more is refused because the separator is a single char, and a double quote because
      // it opens quoted fields.
      c = ' ';
    } else if (!value.empty() && static_cast<unsigned char>(value[0]) < 0x80 && value[0] != '"') {
      c = value[0];
    } else {
      failAt(place, "separator takes one character, tab or space, not " + cited(value));
    }
    rules_.separator = c;
  }

  Matcher matcher(std::string_view text, const RulesPlace& place) const {
    std::size_t p = 0;
    bool andPrefix = false;
    if (!text.empty() && text[0] == '&') {
      andPrefix = true;
      p = skipSpaces(text, 1);
    }
    std::optional<std::string> field;
    std::string pattern;
    std::string name;
    const std::size_t nameEnd = p < text.size() && text[p] == '%' ? fieldNameEnd(text, p + 1, name)
                                                                  : std::string_view::npos;
    // A field matcher needs a pattern after the name. "%amount 5" tests the field amount, while
    // "%amount5" has nothing left after its name and becomes a pattern for the whole record.
    if (nameEnd != std::string_view::npos && skipSpaces(text, nameEnd) < text.size()) {
      field = name;
      pattern = std::string(strip(text.substr(skipSpaces(text, nameEnd))));
    } else {
      pattern = std::string(strip(text.substr(p)));
    }
    if (pattern.empty()) {
      failAt(place, "a matcher without a pattern");
    }
    try {
      // The expression is compiled here, while the place of its line is still at hand for the
      // message.
      return Matcher{andPrefix, field, RulesRegex(pattern)};
    } catch (const BadInput& why) {
      failAt(place, cited(pattern) + ": " + why.what());
    }
  }

  // "if MATCHER" or "if" alone, more matchers on the lines after it, then
  // the rules, indented.
  std::size_t ifBlock(std::size_t i) {
    ConditionalBlock block;
    block.place = lines_[i].place;
    const std::string& first = lines_[i].text;
    if (const std::size_t p = skipSpaces(first, 2); p < first.size()) {
      block.matchers.push_back(matcher(std::string_view(first).substr(p), lines_[i].place));
    }
    std::size_t j = i + 1;
    // Matchers go on until an empty line or an indented one, so an unindented rule placed here is
    // read as a matcher.
    for (; j < lines_.size() && !lines_[j].text.empty() && !isSpaceAt(lines_[j].text, 0); ++j) {
      block.matchers.push_back(matcher(lines_[j].text, lines_[j].place));
    }
    if (block.matchers.empty()) {
      failAt(block.place, "an if block without a matcher");
    }
    for (; j < lines_.size() && isSpaceAt(lines_[j].text, 0); ++j) {
      const std::string& t = lines_[j].text;
      const std::size_t p = skipSpaces(t, 0);
      // A line of blanks alone is passed over, whereas a wholly empty line ends the block.
      if (p == t.size()) {
        continue;
      }
      const std::string word = leadingWord(std::string_view(t).substr(p));
      if (!isJournalFieldName(word)) {
        failAt(lines_[j].place, "not a field assignment: " + cited(std::string_view(t).substr(p)) +
                                    " (an if block holds field assignments, skip and end)");
      }
      block.assignments.push_back(assignment(std::string_view(t).substr(p), lines_[j].place));
    }
    if (block.assignments.empty()) {
      failAt(block.place, "an if block without rules (they follow it, indented)");
    }
    rules_.blocks.push_back(std::move(block));
    // Line j is the one that ended the block, and it is read next as a top-level line.
    return j;
  }

  // "if,FIELD,FIELD..." and rows "MATCHER,VALUE,VALUE..." up to an empty
  // line; any character but a letter, a digit or a blank can separate.
  std::size_t ifTable(std::size_t i) {
    const std::string& head = lines_[i].text;
    const char sep = head[2];
    std::vector<std::string> fields;
    std::size_t start = 3;
    while (true) {
      const std::size_t end = std::min(head.find(sep, start), head.size());
      const std::string name = head.substr(start, end - start);
      // Names are not trimmed, so "if, code" is refused for its blank.
      if (!isJournalFieldName(name)) {
        failAt(lines_[i].place, "not a field name in the if table: " + cited(name));
      }
      fields.push_back(name);
      if (end == head.size()) {
        break;
      }
      start = end + 1;
    }
    std::size_t j = i + 1;
    for (; j < lines_.size() && !lines_[j].text.empty(); ++j) {
      const RulesLine& row = lines_[j];
      if (isSpaceAt(row.text, 0)) {
        failAt(row.place, "a row of the if table starts with a blank");
      }
      // The matcher ends at the first separator, so a pattern that needs a comma calls for a table
      // with another separator, such as "if|".
      const std::size_t cut = row.text.find(sep);
      if (cut == std::string::npos) {
        failAt(row.place,
               std::string("a row of the if table without ") + cited(std::string(1, sep)));
      }
      // Each row becomes a block of its own with one matcher, which lets if blocks and table rows
      // share one list in the order written.
      ConditionalBlock block;
      block.place = row.place;
      block.matchers.push_back(matcher(std::string_view(row.text).substr(0, cut), row.place));
      std::vector<std::string> values;
      std::size_t from = cut + 1;
      while (true) {
        const std::size_t end = std::min(row.text.find(sep, from), row.text.size());
        values.push_back(row.text.substr(from, end - from));
        if (end == row.text.size()) {
          break;
        }
        from = end + 1;
      }
      // A trailing separator counts as an empty value: "foo,1," fits two fields, "foo,1" does not.
      if (values.size() != fields.size()) {
        failAt(row.place, "a row of the if table with " + std::to_string(values.size()) +
                              " values for " + std::to_string(fields.size()) + " fields");
      }
      for (std::size_t k = 0; k < fields.size(); ++k) {
        block.assignments.push_back({fields[k], values[k], row.place});
      }
      rules_.blocks.push_back(std::move(block));
    }
    if (j == i + 1) {
      failAt(lines_[i].place, "an if table without rows");
    }
    return j;
  }

  std::vector<RulesLine> lines_;
  CsvRules rules_;
  // Directives met so far at the top level. A skip in an if block is an assignment and is not
  // recorded here.
  std::vector<std::string> seen_;
};

// As hledger checks it: an assignment to date that holds for a record
// with no fields.
bool assignsDate(const CsvRules& rules) {
  const auto isDate = [](const FieldAssignment& a) { return a.field == "date"; };
  if (std::any_of(rules.assignments.begin(), rules.assignments.end(), isDate)) {
    return true;
  }
  return std::any_of(rules.blocks.begin(), rules.blocks.end(), [&](const ConditionalBlock& b) {
    // A field matcher is tried against the text "%name" itself, and a record matcher against the
    // empty string, so ".*" holds and "foo" does not.
    const bool matchesEmpty = std::any_of(
        b.matchers.begin(), b.matchers.end(),
        [](const Matcher& m) { return m.regex.matches(m.field ? "%" + *m.field : std::string()); });
    return matchesEmpty && std::any_of(b.assignments.begin(), b.assignments.end(), isDate);
  });
}

}  // namespace

CsvRules parseCsvRules(std::string_view text,
                       const std::string& fileName,
                       const RulesFileReader& readFile,
                       bool withDate) {
  std::vector<RulesLine> lines;
  IncludeChain chain;
  // The expansion finishes before parsing starts, so a failing include is reported ahead of a bad
  // rule on an earlier line.
  expandLines(text, fileName, readFile, chain, lines);
  CsvRules rules = RulesParser(std::move(lines)).parse();
  if (withDate && !assignsDate(rules)) {
    failInRules(fileName, 0,
                "the rules give no date: name a field date, or assign date at the top level");
  }
  return rules;
}

CsvRules readCsvRules(Disk& disk, const std::string& rulesPath, bool withDate) {
  // One bound on all the text, so that no number of includes multiplies it.
  std::size_t left = kRulesMaxBytes;
  const RulesFileReader read = [&](const std::string& path) {
    try {
      std::string text = readInputFile(disk, path, left);
      // left is shared by reference across the calls, so a file included twice is charged twice.
      left -= text.size();
      return text;
    } catch (const ErrorCondition& e) {
      throw BadInput(path + ": " +
                     (e.code() == ErrorCode::OutOfMemory
                          ? "the rules and their includes are larger than " +
                                std::to_string(kRulesMaxBytes >> 20) + " MiB in all"
                          : failureReason(e)));
    }
  };
  // The main file goes through the same reader, so it uses up the budget first, and its own
  // failure carries no "cannot include".
  return parseCsvRules(read(rulesPath), rulesPath, read, withDate);
}

}  // namespace meridux::statement::csv
