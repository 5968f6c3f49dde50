#include "tools/report/report_program.h"

#include <memory>

#include "books/cp437_utf8.h"
#include "books/message_text.h"
#include "console/error_code.h"
#include "datafile/data_file.h"
#include "datafile/posix_disk.h"
#include "menus/config_file.h"
#include "tools/companion/command_line.h"
#include "tools/companion/input_file.h"
#include "tools/companion/output_file.h"
#include "tools/export/config_names.h"
#include "tools/report/options.h"
#include "tools/report/report_input.h"

namespace meridux::report {

namespace {

using companion::Failure;

// The names as the report forms write them, in UTF-8.
std::array<std::string, kAccountCount> accountNames(const Options& o, Disk& disk) {
  std::array<std::string, kAccountCount> names = exporter::readAccountNames(disk, o.configPath);
  for (std::string& name : names) {
    name = toUtf8(name);
  }
  return names;
}

std::string reportText(const Options& o, const ReportInput& in) {
  switch (o.form) {
    case Form::Csv:
      return csvReport(in);
    case Form::Svg:
      return svgCharts(in, true);
    case Form::Html:
      return htmlPage(in);
    case Form::Text:
      break;
  }
  return textReport(in);
}

// Refused before anything is read, by any path to the file.
void refuseToWriteOverAnInput(const Options& o, const std::string& workingDirectory) {
  std::vector<companion::InputFile> inputs = {{o.registerPath, "input file"}};
  if (o.budgetPath) {
    inputs.push_back({*o.budgetPath, "input file"});
  }
  inputs.push_back({exporter::configFilePath(o.configPath), "input file"});
  if (const auto input = companion::inputAtOutput(o.outputPath, inputs, workingDirectory)) {
    throw Failure{kExitBadInput, "will not write over the " + std::string(input->what) + " " +
                                     printable(input->path)};
  }
}

int report(const Options& o, std::ostream& out, const std::string& workingDirectory) {
  refuseToWriteOverAnInput(o, workingDirectory);
  PosixDisk disk(workingDirectory);
  auto reg = std::make_unique<Register>();
  companion::loadRegister(companion::readOrFail(disk, o.registerPath, kDataFileMaxBytes),
                          o.registerPath, *reg);
  ReportInput in;
  in.registerName = asciiOnly(baseName(o.registerPath));
  in.names = accountNames(o, disk);
  if (o.budgetPath) {
    try {
      in.budget = parseBudget(
          companion::readOrFail(disk, *o.budgetPath, kConfigFileMaxBytes, "the budget "), in.names);
    } catch (const BudgetError& e) {
      throw Failure{kExitBadInput,
                    printable(*o.budgetPath) + ":" + std::to_string(e.line) + ": " + e.what()};
    }
  }
  try {
    in.table = buildMonthTable(*reg, o.months);
  } catch (const ErrorCondition& e) {
    throw Failure{kExitBadInput, companion::cannotRead(o.registerPath, reasonText(e))};
  }
  companion::writeOutput(o.outputPath, reportText(o, in), out, disk);
  return kExitDone;
}

}  // namespace

int runReport(const std::vector<std::string>& args,
              std::ostream& out,
              std::ostream& err,
              const std::string& workingDirectory) {
  return companion::runCommand(kProgramName, usageText(), parseOptions(args), out, err,
                               [&](const Options& o) { return report(o, out, workingDirectory); });
}

}  // namespace meridux::report
