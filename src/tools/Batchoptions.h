#pragma once
// The batch command's command line and the analysis settings it makes of it. The same command line
// gives the same analysis on every machine: the built-in defaults, changed only by a settings file
// named on the command line and by the analysis flags; the desktop user's Settings.ini only when asked.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vowelscope {

class Settings;

struct CommandLine {
  std::vector<std::string> inputs;
  std::string output;          // the first form's OUTPUT_BASE
  std::string outputFolder;    // the second form's OUTDIR; "-": the frames table of one input to stdout
  std::string settingsFile;
  bool userSettings = false;   // the desktop user's Settings.ini
  std::string summaryFile;
  std::string intervalsFile;   // the interval table; set, the TextGrid beside each input is read
  std::string tier;
  std::string speakersFile;
  unsigned jobs = 0;           // 0: the number of cores
  bool force = false;
  bool quiet = false;
  bool tables = false;
  bool readTextGrid = false;   // --textgrid: says so; --intervals alone does it too
  bool writeTextGrid = false;
  bool help = false;
  bool version = false;
  // Analysis flags over the settings; the order 0 stands for the automatic method.
  std::optional<int> f0Min, f0Max, frameShift, order;
  std::optional<double> f0Threshold, formantThreshold;

  bool ToStandardOutput() const { return outputFolder == "-"; }
};

// False for a command line that names no input, too much, a bad value or options that do not go
// together, with the argument concerned and the reason.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& argument, std::string& error);

// The settings of the analysis (see the top of this file), brought into the options dialog's ranges.
// Null, with the file and the reason, when the named settings file is missing, unreadable or not a
// settings file (a line that is neither a section, a key=value pair nor a comment).
std::unique_ptr<Settings> MakeBatchSettings(const CommandLine& line, std::string& file, std::string& error);

// The analysis settings used, with the program's name and version, in the settings file's own format
// (so that --settings on it repeats the analysis), written under a temporary name and renamed into place.
bool WriteSettingsRecord(const std::string& path, const Settings& settings, const std::string& version);

}  // namespace vowelscope
