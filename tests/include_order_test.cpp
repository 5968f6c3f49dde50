// The order of the folders, as the table in ARCHITECTURE.md writes it, held
// against every #include of the source tree: a reader of the table, a reader
// of the includes, a checker that returns what it finds, and the tests, which
// run the checker on small trees of their own and on the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temp_directory.h"

namespace meridux {
namespace {

namespace fs = std::filesystem;

// Reads the folder table from ARCHITECTURE.md and checks two things: that its rows permit no
// circle, and that the includes found in the tree keep to them. FolderOrder::read turns each row
// into an Allowance per folder; rowOf then maps a file to the row that governs it, and allows
// compares the two ends of an include through that mapping. The fixture reads the table before
// each test, since the queries depend on it. Folder names carry their final slash throughout,
// because they serve as map keys.
fs::path sourceDir() {
  const char* dir = std::getenv("MERIDUX_SOURCE_DIR");
  return dir != nullptr ? fs::path(dir) : fs::current_path();
}

// A file that cannot be opened gives no lines rather than an error; SetUp relies on this to report
// a missing ARCHITECTURE.md.
std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    out += (out.empty() ? "" : std::string(between)) + part;
  }
  return out;
}

// Which folders lead to which.
using Graph = std::map<std::string, std::set<std::string>>;

bool circleFrom(const Graph& graph,
                const std::string& node,
                std::vector<std::string>& path,
                std::set<std::string>& done) {
  if (const auto seen = std::find(path.begin(), path.end(), node); seen != path.end()) {
    path.erase(path.begin(), seen);
    path.push_back(node);
    return true;
  }
  const auto next = graph.find(node);
  if (done.count(node) != 0 || next == graph.end()) {
    return false;
  }
  path.push_back(node);
  for (const std::string& to : next->second) {
    if (circleFrom(graph, to, path, done)) {
      return true;
    }
  }
  path.pop_back();
  done.insert(node);
  return false;
}

// A path through the graph that comes back to its start; empty when none does.
std::vector<std::string> findCircle(const Graph& graph) {
  std::set<std::string> done;
  for (const auto& [node, unused] : graph) {
    std::vector<std::string> path;
    if (circleFrom(graph, node, path, done)) {
      return path;
    }
  }
  return {};
}

// ---------------------------------------------------------------------------
// The table of ARCHITECTURE.md's "The order of the folders".

// What one folder may include besides itself.
struct Allowance {
  // When this is set, readAllowance puts all quoted names of the cell into except, and the other
  // three sets stay empty.
  bool anything = false;
  std::set<std::string> except;   // with anything: the folders it still may not include
  std::set<std::string> folders;  // every file of these folders
  std::set<std::string> pureOf;   // only the pure part of these folders
  std::set<std::string> files;    // these files
};

class FolderOrder {
 public:
  // Reads the table; an error text when there is none or a row cannot be read.
  std::optional<std::string> read(const std::vector<std::string>& lines);

  // The folder whose row a file of the tree (relative to the source root)
  // comes under; empty when no row covers it.
  std::string rowOf(const std::string& file) const;
  // Whether a file of the row fromFolder may include the file included.
  bool allows(const std::string& fromFolder, const std::string& included) const;
  // A file is pure by its name: the pure part of its row names its stem.
  bool isPure(const std::string& file) const;
  // The rows, each with the rows it may include.
  Graph graph() const;
  // Each row with the single files of other folders that it may include.
  std::vector<std::pair<std::string, std::string>> singleFiles() const;

  std::size_t size() const { return rows_.size(); }
  bool has(const std::string& folder) const { return rows_.count(folder) != 0; }

 private:
  bool isTestCode(const std::string& file) const;

  std::map<std::string, Allowance> rows_;
  std::map<std::string, std::set<std::string>> pureStems_;
};

// Splits a table row at its bars after dropping the leading one: "| a | b |" gives " a " and " b
// ". The blanks stay, and the closing bar adds no empty cell.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    out.push_back(cell);
  }
  return out;
}

// The `quoted` names of a cell, each with the text just before it.
std::vector<std::pair<std::string, std::string>> quotedNames(const std::string& cell) {
  // The text before a name starts where the previous name ended, so "`console/`, pure `register/`"
  // gives ("", "console/") and (", pure ", "register/").
  std::vector<std::pair<std::string, std::string>> names;
  static const std::regex quoted("`([^`]+)`");
  std::size_t last = 0;
  for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it) {
    const auto at = static_cast<std::size_t>(it->position(0));
    names.emplace_back(cell.substr(last, at - last), (*it)[1].str());
    last = at + static_cast<std::size_t>(it->length(0));
  }
  return names;
}

// Sorts the names of the third cell by their wording. In "`console/`, pure `register/`,
// `menus/clock.h`" the first is a whole folder, the second a pure part and the third a single
// file. The word pure counts just for the name right after it, so each pure folder needs its own.
Allowance readAllowance(const std::string& cell) {
  Allowance may;
  const auto anything = cell.find("anything");
  may.anything = anything != std::string::npos;
  for (const auto& [before, name] : quotedNames(cell)) {
    if (may.anything) {
      may.except.insert(name);
    } else if (before.size() >= 5 && before.substr(before.size() - 5) == "pure ") {
      may.pureOf.insert(name);
    } else if (name.back() == '/') {
      may.folders.insert(name);
    } else {
      may.files.insert(name);
    }
  }
  return may;
}

std::optional<std::string> FolderOrder::read(const std::vector<std::string>& lines) {
  auto line = std::find(lines.begin(), lines.end(), "## The order of the folders");
  // If the heading is missing, this search starts at the end and stays there, so the one check
  // below covers a missing heading and a missing table.
  line = std::find_if(line, lines.end(), [](const std::string& l) { return startsWith(l, "|"); });
  if (line == lines.end()) {
    return "no table under \"## The order of the folders\"";
  }
  // Steps over the line of column titles first; the table ends at the first line that does not
  // begin with a bar.
  for (++line; line != lines.end() && startsWith(*line, "|"); ++line) {
    if (startsWith(*line, "|---")) {
      continue;
    }
    const std::vector<std::string> row = cells(*line);
    if (row.size() < 3) {
      return "a row of fewer than three cells: " + *line;
    }
    const Allowance may = readAllowance(row[2]);
    std::set<std::string> pure;
    // Names quoted before the words "pure part:" are description and are not taken as stems.
    if (const auto at = row[1].find("pure part:"); at != std::string::npos) {
      for (const auto& [before, stem] : quotedNames(row[1].substr(at))) {
        pure.insert(stem);
      }
    }
    const auto folders = quotedNames(row[0]);
    if (folders.empty()) {
      return "a row that names no folder: " + *line;
    }
    for (const auto& [before, folder] : folders) {
      if (folder.back() != '/') {
        return "a folder without its final /: " + folder;
      }
      // Folders sharing a first cell get the same rules; a folder named again in a later row takes
      // that row's rules instead.
      rows_[folder] = may;
      pureStems_[folder] = pure;
    }
  }
  return std::nullopt;
}

bool FolderOrder::isTestCode(const std::string& file) const {
  if (startsWith(file, "tests/") ||
      fs::path(file).filename().string().find("_test") != std::string::npos) {
    return true;
  }
  // A testing/ folder counts as test code unless it has a row of its own. For
  // "console/testing/console_harness.h" at is 8, and the prefix looked up is "console/testing/", 8
  // + 8 characters. The check of the character before it keeps out names that merely end in
  // testing.
  for (auto at = file.find("testing/"); at != std::string::npos;
       at = file.find("testing/", at + 1)) {
    if ((at == 0 || file[at - 1] == '/') && !has(file.substr(0, at + 8))) {
      return true;
    }
  }
  return false;
}

std::string FolderOrder::rowOf(const std::string& file) const {
  if (isTestCode(file)) {
    return has("tests/") ? "tests/" : "";
  }
  std::string folder = fs::path(file).parent_path().string();
  while (!folder.empty()) {
    if (has(folder + "/")) {
      return folder + "/";
    }
    folder = fs::path(folder).parent_path().string();
  }
  return {};
}

// Compares the name without its extension, so one stem in the table covers both the header and its
// .cpp file.
bool FolderOrder::isPure(const std::string& file) const {
  const auto stems = pureStems_.find(rowOf(file));
  return stems != pureStems_.end() && stems->second.count(fs::path(file).stem().string()) != 0;
}

bool FolderOrder::allows(const std::string& fromFolder, const std::string& included) const {
  const std::string target = rowOf(included);
  if (target == fromFolder) {
    return true;
  }
  const Allowance& may = rows_.at(fromFolder);
  if (may.anything) {
    return may.except.count(target) == 0;
  }
  return may.folders.count(target) != 0 || may.files.count(included) != 0 ||
         (may.pureOf.count(target) != 0 && isPure(included));
}

Graph FolderOrder::graph() const {
  Graph rows;
  for (const auto& [folder, may] : rows_) {
    std::set<std::string>& out = rows[folder];
    if (may.anything) {
      for (const auto& [other, unused] : rows_) {
        if (may.except.count(other) == 0) {
          out.insert(other);
        }
      }
    }
    out.insert(may.folders.begin(), may.folders.end());
    out.insert(may.pureOf.begin(), may.pureOf.end());
    for (const std::string& file : may.files) {
      out.insert(rowOf(file));
    }
    out.erase(folder);
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> FolderOrder::singleFiles() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [folder, may] : rows_) {
    for (const std::string& file : may.files) {
      out.emplace_back(folder, file);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The includes of the source files.

// Every source file of the tree, relative to the root; build trees (they
// hold a CMakeCache.txt), hidden folders and the fuzz corpus are not sources.
std::vector<std::string> sourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string relative = fs::relative(path, root).generic_string();
    if (it->is_directory()) {
      if (path.filename().string().front() == '.' || fs::exists(path / "CMakeCache.txt") ||
          relative == "tests/fuzz/corpus") {
        it.disable_recursion_pending();
      }
      continue;
    }
    const std::string extension = path.extension().string();
    if (extension == ".h" || extension == ".cpp") {
      files.push_back(relative);
    }
  }
  // Directory iteration has no fixed order; sorting keeps the failures in the same order from run
  // to run.
  std::sort(files.begin(), files.end());
  return files;
}

struct Include {
  std::string file;  // the including file, from the source root
  std::size_t line = 0;
  std::string text;   // the line as written
  std::string named;  // between the quotes or the angle brackets
  bool angled = false;

  std::string where() const { return file + ":" + std::to_string(line) + ": " + text; }
};

std::vector<Include> readIncludes(const fs::path& root, const std::string& file) {
  static const std::regex include(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
  std::vector<Include> out;
  const std::vector<std::string> lines = readLines(root / file);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::smatch match;
    if (std::regex_search(lines[n], match, include)) {
      out.push_back({file, n + 1, lines[n], match[2].str(), match[1].str() == "<"});
    }
  }
  return out;
}

// The path with ".", ".." and repeated slashes taken out, as the compiler
// reaches it from the source root; nothing when it climbs above the root.
std::optional<std::string> normalised(std::string_view path) {
  if (startsWith(path, "/")) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::stringstream in{std::string(path)};
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") {
      continue;
    }
    if (part != "..") {
      parts.push_back(part);
    } else if (parts.empty()) {
      return std::nullopt;
    } else {
      parts.pop_back();
    }
  }
  return joined(parts, "/");
}

bool isCursesHeader(const std::string& header) {
  static const std::regex curses(R"((n?curses(w)?\.h|ncursesw?/.*|term\.h))");
  return std::regex_match(header, curses);
}

// ---------------------------------------------------------------------------
// The checker.

struct Check {
  std::vector<std::string> findings;  // each names the file, and the line where there is one
  std::size_t files = 0;
  std::size_t includes = 0;  // the quoted ones, which name files of the tree
};

// A quoted include and the file of the tree that it names.
struct Resolved {
  Include include;
  std::string target;
};

// Every include whose file is in the tree, with the file it names; the
// others become findings.
std::vector<Resolved> resolveIncludes(const fs::path& root,
                                      const FolderOrder& order,
                                      Check& check) {
  std::vector<Resolved> resolved;
  for (const std::string& file : sourceFiles(root)) {
    ++check.files;
    if (order.rowOf(file).empty()) {
      check.findings.push_back(file +
                               ": its folder has no row in ARCHITECTURE.md's order of the folders");
      continue;
    }
    for (const Include& include : readIncludes(root, file)) {
      if (include.angled) {
        if (isCursesHeader(include.named) && !startsWith(file, "console/backend/")) {
          check.findings.push_back(include.where() + ": only console/backend/ includes curses");
        }
        continue;
      }
      ++check.includes;
      const std::optional<std::string> target = normalised(include.named);
      if (!target) {
        check.findings.push_back(include.where() + ": climbs out of the source tree");
      } else if (!fs::is_regular_file(root / *target)) {
        check.findings.push_back(include.where() + ": names no file from the source root");
      } else {
        resolved.push_back({include, *target});
      }
    }
  }
  return resolved;
}

// A circle of the rows in the includes themselves, with the include that
// makes each step of it.
std::optional<std::string> circleOfIncludes(const FolderOrder& order,
                                            const std::vector<Resolved>& resolved) {
  Graph rows;
  std::map<std::pair<std::string, std::string>, const Resolved*> step;
  for (const Resolved& r : resolved) {
    const std::string from = order.rowOf(r.include.file);
    const std::string to = order.rowOf(r.target);
    if (from != to && !to.empty()) {
      rows[from].insert(to);
      step.emplace(std::make_pair(from, to), &r);
    }
  }
  const std::vector<std::string> circle = findCircle(rows);
  if (circle.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> steps;
  for (std::size_t i = 0; i + 1 < circle.size(); ++i) {
    const Resolved& r = *step.at({circle[i], circle[i + 1]});
    steps.push_back(r.include.file + ":" + std::to_string(r.include.line) + " includes " +
                    r.target);
  }
  return "the includes make a circle of the folders: " + joined(circle, " -> ") + " (" +
         joined(steps, "; ") + ")";
}

Check checkTree(const fs::path& root) {
  Check check;
  FolderOrder order;
  if (const auto problem = order.read(readLines(root / "ARCHITECTURE.md"))) {
    check.findings.push_back("ARCHITECTURE.md: " + *problem);
    return check;
  }
  if (const std::vector<std::string> circle = findCircle(order.graph()); !circle.empty()) {
    check.findings.push_back(
        "ARCHITECTURE.md: the table lets the folders include each other in a circle: " +
        joined(circle, " -> "));
  }
  const std::vector<Resolved> resolved = resolveIncludes(root, order, check);

  std::map<std::string, std::vector<const Resolved*>> includesOf;
  for (const Resolved& r : resolved) {
    includesOf[r.include.file].push_back(&r);
    const std::string from = order.rowOf(r.include.file);
    const std::string to = order.rowOf(r.target);
    if (!order.allows(from, r.target)) {
      check.findings.push_back(r.include.where() + ": " + from + " may not include " + to + " (" +
                               r.target + "; ARCHITECTURE.md, the order of the folders)");
    } else if (order.isPure(r.include.file) && to == from && !order.isPure(r.target)) {
      // What may include the pure part reaches through it only what the
      // pure part itself may: other pure files and what its row allows.
      check.findings.push_back(r.include.where() + ": a pure file of " + from + " includes " +
                               r.target + ", which is not pure");
    }
  }

  // A single file that a row may include lets in only what that row may
  // reach; every such file is held to it, so a chain of them is followed to
  // its end, and the rows and pure files it reaches answer for the rest.
  for (const auto& [row, file] : order.singleFiles()) {
    if (!fs::is_regular_file(root / file)) {
      check.findings.push_back("ARCHITECTURE.md: the row of " + row + " names " + file +
                               ", which is no file of the tree");
      continue;
    }
    for (const Resolved* r : includesOf[file]) {
      if (!order.allows(row, r->target)) {
        check.findings.push_back(r->include.where() + ": " + row + " may include " + file +
                                 ", but not " + r->target + ", which it includes");
      }
    }
  }

  if (const auto circle = circleOfIncludes(order, resolved)) {
    check.findings.push_back(*circle);
  }
  return check;
}

std::string listed(const std::vector<std::string>& findings) {
  return findings.empty() ? "(none)" : "\n  " + joined(findings, "\n  ");
}

// ---------------------------------------------------------------------------
// The checker on small trees, each with one thing wrong.

const char* const kTable = R"(# A tree

## The order of the folders

| folder | holds | may include | why there |
|---|---|---|---|
| `console/` | the screen; its pure part: `number_text`, `cp437` | nothing | |
| `console/backend/` | the terminal | `console/` | |
| `register/` | the model | pure `console/` | |
| `menus/` | the state | `console/`, `register/` | |
| `tools/export/` | a tool | pure `console/`, `register/`, `menus/config_file.h`, `menus/account_names.h` | |
| `app/` | main | `console/`, `console/backend/`, `register/`, `menus/` | |
| `tests/` | the tests | anything but `tools/export/` | |
)";

// A clean tree: every include is one the table allows.
const std::map<std::string, std::string> kCleanTree = {
    {"ARCHITECTURE.md", kTable},
    {"console/cp437.h", "#pragma once\n#include <string>\n"},
    {"console/number_text.h", "#pragma once\n#include \"console/cp437.h\"\n"},
    {"console/console.h", "#pragma once\n#include \"console/number_text.h\"\n"},
    {"console/backend/terminal.cpp", "#include <curses.h>\n#include \"console/console.h\"\n"},
    {"register/entry.h", "#pragma once\n#include \"console/number_text.h\"\n"},
    {"register/entry_test.cpp", "#include \"menus/session.h\"\n"},
    {"menus/account_names.h", "#pragma once\n#include \"register/entry.h\"\n"},
    {"menus/config_file.h",
     "#pragma once\n#include \"register/entry.h\"\n#include \"menus/account_names.h\"\n"},
    {"menus/clock.h", "#pragma once\n"},
    {"menus/session.h",
     "#pragma once\n#include \"console/console.h\"\n#include \"register/entry.h\"\n"
     "#include \"menus/config_file.h\"\n"},
    {"tools/export/export.h", "#pragma once\n#include \"menus/config_file.h\"\n"},
    {"tools/export/export.cpp", "#include \"tools/export/export.h\"\n#include <string>\n"},
    {"app/program.h", "#pragma once\n#include \"menus/session.h\"\n"},
    {"app/main.cpp", "#include \"app/program.h\"\n#include \"console/backend/../console.h\"\n"},
    {"tests/program_test.cpp", "#include \"app/program.h\"\n"},
};

// One file put in the clean tree (or put in place of one of its files).
struct PlantedCase {
  const char* name;
  const char* file;
  std::string text;
  const char* finding;
};

// Named by its case when a test fails, not by its bytes.
void PrintTo(const PlantedCase& planted, std::ostream* out) {
  *out << planted.name;
}

std::string tableWith(const std::string& from, const std::string& to) {
  std::string table = kTable;
  table.replace(table.find(from), from.size(), to);
  return table;
}

const PlantedCase kPlanted[] = {
    {"AnIncludeThroughDotDotIsReadWhereItLands", "register/entry.h",
     "#pragma once\n#include \"register/../app/program.h\"\n",
     "register/entry.h:2: #include \"register/../app/program.h\": register/ may not include app/ "
     "(app/program.h; ARCHITECTURE.md, the order of the folders)"},
    {"DotsAndDoubleSlashesAreTakenOut", "register/entry.h",
     "#pragma once\n#include \"register//./../menus/clock.h\"\n",
     "register/entry.h:2: #include \"register//./../menus/clock.h\": register/ may not include "
     "menus/ (menus/clock.h; ARCHITECTURE.md, the order of the folders)"},
    {"AnIncludeThatClimbsOutOfTheTree", "register/entry.h",
     "#pragma once\n#include \"register/../../entry.h\"\n",
     "register/entry.h:2: #include \"register/../../entry.h\": climbs out of the source tree"},
    {"AnIncludeOfAMissingFile", "register/entry.h",
     "#pragma once\n#include \"register/entry_record.h\"\n",
     "register/entry.h:2: #include \"register/entry_record.h\": names no file from the source "
     "root"},
    {"APureFileIncludesAFileOfItsFolderThatIsNotPure", "console/number_text.h",
     "#pragma once\n#include \"console/console.h\"\n",
     "console/number_text.h:2: #include \"console/console.h\": a pure file of console/ includes "
     "console/console.h, which is not pure"},
    {"APureFileIncludesAPureFileThatIsNot", "console/cp437.h",
     "#pragma once\n#include \"console/console.h\"\n",
     "console/cp437.h:2: #include \"console/console.h\": a pure file of console/ includes "
     "console/console.h, which is not pure"},
    {"ASingleFileALowerFolderMayIncludeIncludesMore", "menus/config_file.h",
     "#pragma once\n#include \"register/entry.h\"\n#include \"menus/session.h\"\n",
     "menus/config_file.h:3: #include \"menus/session.h\": tools/export/ may include "
     "menus/config_file.h, but not menus/session.h, which it includes"},
    {"ASingleFileThroughAnotherIncludesMore", "menus/account_names.h",
     "#pragma once\n#include \"menus/clock.h\"\n",
     "menus/account_names.h:2: #include \"menus/clock.h\": tools/export/ may include "
     "menus/account_names.h, but not menus/clock.h, which it includes"},
    {"TheIncludesMakeACircleOfTheFolders", "register/entry.h",
     "#pragma once\n#include \"menus/clock.h\"\n#include \"console/number_text.h\"\n",
     "the includes make a circle of the folders: menus/ -> register/ -> menus/ "
     "(menus/account_names.h:2 includes register/entry.h; "
     "register/entry.h:2 includes menus/clock.h)"},
    {"AnIncludeTheTableDoesNotAllow", "menus/clock.h", "#pragma once\n#include \"app/program.h\"\n",
     "menus/clock.h:2: #include \"app/program.h\": menus/ may not include app/ (app/program.h; "
     "ARCHITECTURE.md, the order of the folders)"},
    {"APureOnlyFolderIncludesAFileThatIsNotPure", "register/entry.h",
     "#pragma once\n#include \"console/console.h\"\n",
     "register/entry.h:2: #include \"console/console.h\": register/ may not include console/ "
     "(console/console.h; ARCHITECTURE.md, the order of the folders)"},
    {"TestCodeIncludesWhatItsRowLeavesOut", "tests/export_test.cpp",
     "#include \"tools/export/export.h\"\n",
     "tests/export_test.cpp:1: #include \"tools/export/export.h\": tests/ may not include "
     "tools/export/ (tools/export/export.h; ARCHITECTURE.md, the order of the folders)"},
    {"CursesOutsideTheBackend", "console/console.h", "#pragma once\n#include <ncursesw/curses.h>\n",
     "console/console.h:2: #include <ncursesw/curses.h>: only console/backend/ includes curses"},
    {"AFileInAFolderWithoutARow", "books/amount.h", "#pragma once\n",
     "books/amount.h: its folder has no row in ARCHITECTURE.md's order of the folders"},
    {"ATableWithACircle", "ARCHITECTURE.md", tableWith("| nothing |", "| `register/` |"),
     "ARCHITECTURE.md: the table lets the folders include each other in a circle: "
     "console/ -> register/ -> console/"},
    {"ATableThatNamesNoFile", "ARCHITECTURE.md",
     tableWith("`menus/account_names.h`", "`menus/names.h`"),
     "ARCHITECTURE.md: the row of tools/export/ names menus/names.h, which is no file of the tree"},
    {"NoTable", "ARCHITECTURE.md", "# A tree\n",
     "ARCHITECTURE.md: no table under \"## The order of the folders\""},
};

Check checkFixture(const std::map<std::string, std::string>& files) {
  const testing::TempDirectory dir;
  for (const auto& [name, text] : files) {
    fs::create_directories((dir.path() / name).parent_path());
    dir.write(name, text);
  }
  return checkTree(dir.path());
}

TEST(IncludeOrderChecker, PassesACleanTree) {
  const Check check = checkFixture(kCleanTree);
  EXPECT_TRUE(check.findings.empty()) << listed(check.findings);
  EXPECT_EQ(check.files, kCleanTree.size() - 1);
  EXPECT_EQ(check.includes, 17u);
}

class PlantedInclude : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedInclude, IsFoundWithItsFileAndLine) {
  const PlantedCase& planted = GetParam();
  std::map<std::string, std::string> files = kCleanTree;
  files[planted.file] = planted.text;
  const std::vector<std::string> findings = checkFixture(files).findings;
  EXPECT_NE(std::find(findings.begin(), findings.end(), planted.finding), findings.end())
      << "expected: " << planted.finding << "\nfound:" << listed(findings);
}

INSTANTIATE_TEST_SUITE_P(IncludeOrderChecker,
                         PlantedInclude,
                         ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<PlantedCase>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------------------
// The real tree.

class IncludeOrder : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests never work with a table
  // that was read in part.
  void SetUp() override {
    root_ = sourceDir();
    const std::vector<std::string> architecture = readLines(root_ / "ARCHITECTURE.md");
    ASSERT_FALSE(architecture.empty()) << "no ARCHITECTURE.md in " << root_;
    const auto problem = order_.read(architecture);
    ASSERT_FALSE(problem.has_value()) << *problem;
  }

  fs::path root_;
  FolderOrder order_;
};

TEST_F(IncludeOrder, TheTableHasNoCircle) {
  // Enough of the table to be the one that the folders follow.
  for (const char* folder :
       {"console/", "register/", "datafile/", "menus/", "reports/", "app/", "tests/"}) {
    EXPECT_TRUE(order_.has(folder)) << "the table has no row for " << folder;
  }
  const std::vector<std::string> circle = findCircle(order_.graph());
  EXPECT_TRUE(circle.empty()) << "the table lets the folders include each other in a circle: "
                              << joined(circle, " -> ");
}

TEST_F(IncludeOrder, EveryIncludeIsOneTheTableAllows) {
  const Check check = checkTree(root_);
  EXPECT_TRUE(check.findings.empty()) << listed(check.findings);
  // The tree was read, not an empty folder.
  EXPECT_GT(check.files, 100u);
  EXPECT_GT(check.includes, 300u);
}

}  // namespace
}  // namespace meridux
