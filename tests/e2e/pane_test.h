// What every end-to-end fixture shares: the program it drives, named by an
// environment variable; tmux; and a directory of its own, removed at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/e2e/tmux_session.h"

namespace meridux::e2e {

namespace fs = std::filesystem;

inline std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

inline std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class PaneTest : public ::testing::Test {
 protected:
  // The variable that names the program, and the start of the directory's name.
  PaneTest(const char* programVariable, std::string_view directoryPrefix)
      : programVariable_(programVariable), directoryPrefix_(directoryPrefix) {}

  // Skips the test when the variable names no program or tmux is missing;
  // otherwise makes the directory and then lets the fixture prepare the rest.
  void SetUp() override {
    const char* program = std::getenv(programVariable_);
    if (program == nullptr || !fs::exists(program)) {
      GTEST_SKIP() << programVariable_ << " does not name the program";
    }
    if (!TmuxSession::available()) {
      GTEST_SKIP() << "no tmux";
    }
    program_ = program;
    std::string dir = "/tmp/" + directoryPrefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
    prepare();
  }
  virtual void prepare() {}

  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) {
      fs::remove_all(dir_);
    }
  }

  // MERIDUX.CFG with this heading and these colours, and "Account A" to
  // "Account N" as the account names.
  void writeConfig(std::string_view heading, int text, int background, int highlight) const {
    std::string config = std::string(heading) + "\r\n" + std::to_string(text) + "\r\n" +
                         std::to_string(background) + "\r\n" + std::to_string(highlight) + "\r\n";
    for (char c = 'A'; c <= 'N'; ++c) {
      config += std::string("Account ") + c + "\r\n";
    }
    std::ofstream(dir_ / "MERIDUX.CFG", std::ios::binary) << config;
  }

  std::string program_;
  fs::path dir_;
  std::unique_ptr<TmuxSession> tmux_;

 private:
  const char* programVariable_;
  std::string directoryPrefix_;
};

}  // namespace meridux::e2e
