/*
 * Turns the bytes of a marks file into marks placed on register entries, and back into bytes.
 * parseMarks splits the lines, placeMarks takes the statements out of them and matches the other
 * marks to entries by text, and marksFileBytes writes the result out again. No state is kept
 * between calls. The register given to marksFileBytes must not have more entries than the one the
 * marks were placed on, since its count indexes them.
 */
#include "datafile/clearing_marks.h"

#include <map>

namespace meridux {

std::vector<MarkLine> parseMarks(std::string_view bytes) {
  std::vector<MarkLine> lines;
  int number = 0;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may lack its LF: end + 1 would then wrap to 0 and the loop would read that
    // line for ever.
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    // Counted before empty lines are skipped, so that an error names the line's place in the file.
    ++number;
    // A file edited on another system ends its lines in CR LF; no record that
    // can be marked holds a CR, so the CR is the line's end.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      continue;
    }
    if (line.size() < 2 || (line[0] != 'c' && line[0] != 'R') || line[1] != ' ') {
      throw MarksFileError{number, "a line must be \"c \" or \"R \" and an entry's text"};
    }
    lines.push_back({static_cast<Mark>(line[0]), std::string(line.substr(2))});
  }
  return lines;
}

namespace {

constexpr std::string_view kStatementLine = "#statement ";
constexpr std::string_view kReconciledLine = "#reconciled ";

// The statement lines of a file, taken out of its marks.
std::vector<MarkLine> takeStatements(const std::vector<MarkLine>& lines,
                                     std::vector<StatementRecord>& statements) {
  std::vector<MarkLine> marks;
  for (const MarkLine& l : lines) {
    const std::string_view text = l.record;
    if (l.mark == Mark::Reconciled && text.starts_with(kStatementLine)) {
      const std::string_view rest = text.substr(kStatementLine.size());
      const auto blank = rest.find(' ');
      statements.push_back(
          {std::string(rest.substr(0, blank)),
           blank == std::string_view::npos ? "" : std::string(rest.substr(blank + 1)),
           {}});
      continue;
    }
    // Goes to the statement read last; with none before it, the line stays an ordinary mark.
    if (l.mark == Mark::Reconciled && text.starts_with(kReconciledLine) && !statements.empty()) {
      const std::string_view rest = text.substr(kReconciledLine.size());
      const auto blank = rest.find(' ');
      const std::string number(rest.substr(0, blank));
      // At most five digits, so that stoi can't overflow: "12 TEXT" gives position 12, while
      // "123456 TEXT" is kept as a mark.
      if (blank != std::string_view::npos && !number.empty() &&
          number.find_first_not_of("0123456789") == std::string::npos && number.size() < 6) {
        statements.back().entries.emplace_back(std::stoi(number),
                                               std::string(rest.substr(blank + 1)));
        continue;
      }
    }
    marks.push_back(l);
  }
  return marks;
}

}  // namespace

MarksOnRegister placeMarks(const std::vector<MarkLine>& allLines, const Register& reg) {
  MarksOnRegister placed;
  const std::vector<MarkLine> lines = takeStatements(allLines, placed.statements);
  placed.entries.assign(static_cast<std::size_t>(reg.count), Mark::None);
  // For each text, the marks in file order, taken by its entries in order.
  std::map<std::string_view, std::vector<Mark>> byText;
  // The map's keys are views into lines, which must stay unchanged while the maps are in use.
  for (const MarkLine& l : lines) {
    byText[l.record].push_back(l.mark);
  }
  std::map<std::string_view, std::size_t> taken;
  for (int i = 1; i <= reg.count; ++i) {
    const auto found = byText.find(reg.record(i));
    if (found == byText.end()) {
      continue;
    }
    std::size_t& next = taken[found->first];
    // Marks c and R on a text that three entries share give c, R and None.
    if (next < found->second.size()) {
      placed.entries[static_cast<std::size_t>(i - 1)] = found->second[next++];
    }
  }
  std::map<std::string_view, std::size_t> seen;
  for (const MarkLine& l : lines) {
    const std::size_t index = seen[l.record]++;
    // With three marks and two entries of a text, taken is 2, so the mark at index 2 is orphaned;
    // a text with no entry has taken 0 and loses none of its marks.
    if (index >= taken[l.record]) {
      placed.orphaned.push_back(l);
    }
  }
  return placed;
}

bool markable(std::string_view record) {
  // An LF would split the record in two, and parseMarks would strip a CR at its end.
  return record.find_first_of("\r\n") == std::string_view::npos;
}

std::string marksFileBytes(const MarksOnRegister& marks, const Register& reg) {
  std::string out;
  for (int i = 1; i <= reg.count; ++i) {
    const Mark m = marks.entries[static_cast<std::size_t>(i - 1)];
    if (m != Mark::None) {
      out += static_cast<char>(m);
      out += ' ';
      out += reg.record(i);
      out += '\n';
    }
  }
  for (const MarkLine& l : marks.orphaned) {
    out += static_cast<char>(l.mark);
    out += ' ';
    out += l.record;
    out += '\n';
  }
  // Each statement precedes its entries, as takeStatements needs to join them again.
  for (const StatementRecord& s : marks.statements) {
    out += "R " + std::string(kStatementLine) + s.date + " " + s.balance + "\n";
    for (const auto& [position, record] : s.entries) {
      out += "R " + std::string(kReconciledLine) + std::to_string(position) + " " + record + "\n";
    }
  }
  return out;
}

std::string marksPathFor(const std::string& registerPath) {
  return sideFilePath(registerPath, ".CLR");
}

}  // namespace meridux
