#pragma once

// Files for the import tests: a private directory, libofx's own sample
// statements (some shipped compressed), and the tools that read them too.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/export/testing/tools.h"

namespace meridux::importer::testing {

using exporter::testing::findTool;
using exporter::testing::readWhole;
using exporter::testing::runTool;
using exporter::testing::ToolRun;

// libofx's sample statements, from the libofx-doc package.
inline const std::string kSampleDir = "/usr/share/doc/libofx-dev/ofx_sample_files";

// The six statements libofx keeps from its own fuzzing: each once crashed it.
inline const std::vector<std::string> kCrashSamples = {
    "downcast.ofx",         "heap-buffer-overflow-1.ofx", "heap-buffer-overflow-2.ofx",
    "null-ptr-deref-1.ofx", "null-ptr-deref-2.ofx",       "use-after-free.ofx"};

inline void writeWhole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/meridux-import-test-XXXXXX";
    path_ = ::mkdtemp(name) != nullptr ? name : "";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  bool has(std::string_view name) const { return std::filesystem::exists(file(name)); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// A sample statement's bytes, uncompressed when it is shipped as NAME.gz.
inline std::string sampleBytes(const std::string& name) {
  const std::string plain = kSampleDir + "/" + name;
  if (std::filesystem::exists(plain)) {
    return readWhole(plain);
  }
  const std::string gzip = findTool("gzip");
  const ToolRun run = runTool({gzip, "-dc", plain + ".gz"});
  EXPECT_EQ(run.status, 0) << "no sample " << plain << " (install libofx-doc)";
  return run.out;
}

// The sample as a file of its own (tools read files, not bytes).
inline std::string sampleFile(const TempDir& dir, const std::string& name) {
  const std::string path = dir.file(name);
  writeWhole(path, sampleBytes(name));
  return path;
}

// A tool run in UTC: ofxdump and ofx2qif write dates in local time.
inline ToolRun runInUtc(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/env", "TZ=UTC"});
  return runTool(argv);
}

// Sets an environment variable for a test's duration.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    old_ = had_ ? old : "";
    ::setenv(name, value, 1);
    ::tzset();
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace meridux::importer::testing
