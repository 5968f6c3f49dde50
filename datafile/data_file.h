#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "register/register.h"

// The register file format, apart from any screen: what the load and save
// commands, the rescue file and the companion tools read and write.
namespace meridux {

// The fixed names of the file choice; the fourth choice is a typed name.
inline constexpr std::string_view kMainAccountFile = "MAINACCT.HOM";
inline constexpr std::string_view kAlternateAccountFile = "ALTACCT.HOM";
inline constexpr std::string_view kEmergencyFile = "EMERG.HOM";
inline constexpr std::string_view kDataFileExtension = ".HOM";

// No register file the program writes comes near this: five header lines and
// 900 records of at most a few hundred bytes each make well under 1 MiB. A
// larger file is refused (Out of memory) before it is read further, so that a
// huge or endless file cannot take the memory or the time.
inline constexpr std::size_t kDataFileMaxBytes = std::size_t{4} << 20;

// What a data file holds besides the register.
struct DataFileHeader {
  std::string fileDate;
  float balance = 0.0f;
};

// Reads the items of a data file's bytes into a register (its counters,
// count and records 1 to count; slots above stay as they were) and returns the
// file date and balance. progress(i) follows each entry read. Raises as a
// load does; on a failure the register may hold part of the file, so callers
// read into a copy. Bytes beyond kDataFileMaxBytes raise Out of memory.
DataFileHeader readDataFile(std::string bytes,
                            Register& reg,
                            const std::function<void(int)>& progress = {});
// The bytes of a data file for the register. Raises Illegal function call
// for a text that no line can hold.
std::string dataFileBytes(std::string_view fileDate, float balance, const Register& reg);

// The path handed to the disk for a chosen name: directories as typed, the
// file's own name upper-cased. Raises Bad file name for a name that an
// eight-and-three file system would refuse, and Device unavailable for a
// drive letter, which names no unit here.
std::string diskPathFor(std::string_view chosenName);

// Whether a line of a data file can keep this text whole through saving and
// loading. It is written as it stands, between double quotes, or behind a
// tab when it begins with a double quote; every text a load gives has such a
// line. A text with an end-of-file byte (26), or one that holds a double
// quote and needs quotes (blanks at an end, a comma, a line end, a byte 0),
// has none: the entry screens refuse such a record and the save names it.
// The one loss is the format's own: the blank of column 40 after an empty
// amount.
bool fileCanHold(std::string_view record);

// The file beside a register that takes its name with another extension
// ("MAINACCT.HOM" -> "MAINACCT.CLR"); a name without an extension gets it
// added.
std::string sideFilePath(std::string_view registerPath, std::string_view extension);

}  // namespace meridux
