// The order of the folders, as the table in ARCHITECTURE.md writes it, held
// against every #include of the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The table of ARCHITECTURE.md's "The order of the folders".
class FolderOrder {
 public:
  // Reads the table; an error text when there is none or a row cannot be read.
  std::optional<std::string> read(const std::vector<std::string>& lines);

  // The folder whose row a file of the tree (relative to the source root)
  // comes under; empty when no row covers it.
  std::string rowOf(const std::string& file) const;
  // fromFolder must be the key of a row, as rowOf returns it: the lookup throws for an unknown
  // folder.
  bool allows(const std::string& fromFolder, const std::string& included) const;
  bool isPure(const std::string& file) const;
  // A path through the rows that comes back to its start; empty when none does.
  std::vector<std::string> findCircle() const;

  std::size_t size() const { return rows_.size(); }
  bool has(const std::string& folder) const { return rows_.count(folder) != 0; }

 private:
  std::set<std::string> reaches(const std::string& folder) const;
  bool circleFrom(const std::string& folder,
                  std::vector<std::string>& path,
                  std::set<std::string>& done) const;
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

// Test code is sorted out first, wherever it lies. Other files take the nearest folder above them
// that has a row: "datafile/commands/register_file.h" tries "datafile/commands/", then
// "datafile/". The path must be relative, as the parent of "/" is "/" again and the loop would not
// end.
std::string FolderOrder::rowOf(const std::string& file) const {
  if (isTestCode(file)) {
    return "tests/";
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

// The folders a row leads to, for the circle search. A pure part or a single file counts as its
// whole folder here, so the search is stricter than allows. The folder itself is taken out, since
// including from one's own folder is no circle.
std::set<std::string> FolderOrder::reaches(const std::string& folder) const {
  const Allowance& may = rows_.at(folder);
  std::set<std::string> out;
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
  return out;
}

// Depth-first search: path holds the chain now being followed, done the folders already known to
// lead into no circle. On success path is left holding the circle; on failure it is as it was
// before the call.
bool FolderOrder::circleFrom(const std::string& folder,
                             std::vector<std::string>& path,
                             std::set<std::string>& done) const {
  if (const auto seen = std::find(path.begin(), path.end(), folder); seen != path.end()) {
    // Cuts off the way that led into the circle: with a, b, c on the path and b met again, b, c, b
    // remains.
    path.erase(path.begin(), seen);
    path.push_back(folder);
    return true;
  }
  if (done.count(folder) != 0 || !has(folder)) {
    return false;
  }
  path.push_back(folder);
  for (const std::string& next : reaches(folder)) {
    if (circleFrom(next, path, done)) {
      return true;
    }
  }
  path.pop_back();
  done.insert(folder);
  return false;
}

std::vector<std::string> FolderOrder::findCircle() const {
  std::set<std::string> done;
  // done is shared between the starting folders, so a part of the table that was cleared once is
  // not walked again.
  for (const auto& [folder, unused] : rows_) {
    std::vector<std::string> path;
    if (circleFrom(folder, path, done)) {
      return path;
    }
  }
  return {};
}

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

bool isCursesHeader(const std::string& header) {
  static const std::regex curses(R"((n?curses(w)?\.h|ncursesw?/.*|term\.h))");
  return std::regex_match(header, curses);
}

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
  const std::vector<std::string> circle = order_.findCircle();
  std::string path;
  for (const std::string& folder : circle) {
    path += (path.empty() ? "" : " -> ") + folder;
  }
  EXPECT_TRUE(circle.empty()) << "the table lets the folders include each other in a circle: "
                              << path;
}

TEST_F(IncludeOrder, EveryIncludeIsOneTheTableAllows) {
  // The delimiter re is needed because the pattern itself contains )", which would end a plain raw
  // string.
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::regex angled(R"re(^\s*#\s*include\s*<([^>]+)>)re");
  const std::vector<std::string> files = sourceFiles(root_);
  std::size_t checked = 0;
  for (const std::string& file : files) {
    const std::string folder = order_.rowOf(file);
    if (folder.empty()) {
      ADD_FAILURE() << file << ": its folder has no row in ARCHITECTURE.md's order of the folders";
      continue;
    }
    const std::vector<std::string> lines = readLines(root_ / file);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      std::smatch match;
      const std::string where = file + ":" + std::to_string(n + 1) + ": ";
      // Headers in angle brackets are looked at just for curses; the table governs the quoted
      // ones, which must be written from the source root.
      if (std::regex_search(lines[n], match, angled)) {
        if (isCursesHeader(match[1].str()) && !startsWith(file, "console/backend/")) {
          ADD_FAILURE() << where << lines[n] << ": only console/backend/ includes curses";
        }
        continue;
      }
      if (!std::regex_search(lines[n], match, quoted)) {
        continue;
      }
      const std::string included = match[1].str();
      ++checked;
      if (!fs::exists(root_ / included)) {
        ADD_FAILURE() << where << lines[n] << ": names no file from the source root";
      } else if (!order_.allows(folder, included)) {
        ADD_FAILURE() << where << lines[n] << ": " << folder << " may not include "
                      << order_.rowOf(included) << " (ARCHITECTURE.md, the order of the folders)";
      }
    }
  }
  // The tree was read, not an empty folder.
  EXPECT_GT(files.size(), 100u);
  EXPECT_GT(checked, 300u);
}

}  // namespace
}  // namespace meridux
