#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/disk.h"

// Where a companion command writes: standard output, or a file given with
// -o that is replaced whole by the safe save. Failures are Failures
// (tools/companion/command_line.h) that name the file.
namespace meridux::companion {

// No output file, or "-": standard output.
bool toStandardOutput(const std::optional<std::string>& outputPath);

// Whether two paths lead to one file, the same device and inode: through a
// symbolic or a hard link, dots, or a directory and back. False when either
// is not there.
bool sameFile(const std::string& a, const std::string& b);

// A file the command reads, and what a message calls it.
struct InputFile {
  std::string path;
  std::string_view what;
};

// The first of the inputs that the output file is, the paths taken from the
// working directory; none for standard output. The output replaces its file
// whole, so over an input it would put itself in place of the user's data.
std::optional<InputFile> inputAtOutput(const std::optional<std::string>& outputPath,
                                       const std::vector<InputFile>& inputs,
                                       const std::string& workingDirectory);

// "cannot write PATH: reason", the path printable.
std::string cannotWrite(std::string_view path, std::string_view reason);

// Puts the bytes in place of the file; fails with "cannot write PATH: reason".
void replaceOrFail(Disk& disk, const std::string& path, std::string_view bytes);

// Standard output flushed; a write that failed on the way, or the flush,
// fails with "cannot write to standard output".
void flushOutput(std::ostream& out);

// The text on standard output, or in place of the output file.
void writeOutput(const std::optional<std::string>& outputPath,
                 std::string_view text,
                 std::ostream& out,
                 Disk& disk);

// What every tool that writes sets up first: past the file-size limit
// (ulimit -f) a write fails with a message instead of ending the tool half
// done, and a stop signal removes the hidden files of a save under way.
void prepareForWrites();

}  // namespace meridux::companion
