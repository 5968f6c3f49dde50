/*
 * Sends a command's text to standard output or to a file replaced through Disk, and can tell
 * whether that file is one of the inputs. inputAtOutput() has to be asked before writeOutput(),
 * which makes no such check itself. A failed write becomes a Failure. prepareForWrites() changes
 * signal handling for the whole process, so it belongs before the first write.
 */
#include "tools/companion/output_file.h"

#include <signal.h>
#include <sys/stat.h>

#include "books/message_text.h"
#include "datafile/temporary_files.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"

namespace meridux::companion {

bool toStandardOutput(const std::optional<std::string>& outputPath) {
  return !outputPath || *outputPath == "-";
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // stat() follows symbolic links, and inode numbers are unique within one device alone, so both
  // fields must match.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<InputFile> inputAtOutput(const std::optional<std::string>& outputPath,
                                       const std::vector<InputFile>& inputs,
                                       const std::string& workingDirectory) {
  if (toStandardOutput(outputPath)) {
    return std::nullopt;
  }
  const std::string output = inDirectory(workingDirectory, *outputPath);
  for (const InputFile& input : inputs) {
    if (sameFile(output, inDirectory(workingDirectory, input.path))) {
      return input;
    }
  }
  return std::nullopt;
}

std::string cannotWrite(std::string_view path, std::string_view reason) {
  return "cannot write " + printable(path) + ": " + std::string(reason);
}

void replaceOrFail(Disk& disk, const std::string& path, std::string_view bytes) {
  try {
    disk.replaceFile(path, bytes);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, cannotWrite(path, reasonText(e))};
  }
}

void writeOutput(const std::optional<std::string>& outputPath,
                 std::string_view text,
                 std::ostream& out,
                 Disk& disk) {
  if (!toStandardOutput(outputPath)) {
    // The path goes to Disk as given, not joined to a working directory as in inputAtOutput().
    replaceOrFail(disk, *outputPath, text);
    return;
  }
  out << text;
  flushOutput(out);
}

void flushOutput(std::ostream& out) {
  out.flush();
  if (!out) {
    throw Failure{kExitBadInput, "cannot write to standard output"};
  }
}

void prepareForWrites() {
  // The signal's default action ends the process; once it is ignored, the write returns an error
  // (EFBIG) that can be reported.
  signal(SIGXFSZ, SIG_IGN);
  removeTemporariesOnSignal();
}

}  // namespace meridux::companion
