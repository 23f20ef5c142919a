#include "tools/Batchoptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/Fileutilities.h"
#include "config/Settings.h"
#include "platform/Filesystem.h"
#include "platform/Temporaryfile.h"
#include "tools/Batchtables.h"

namespace vowelscope {

namespace {

const char* const kSettingsMissing = "設定ファイルが見つかりません。";

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it is not this option.
bool OptionValue(int argc, char** argv, int& i, const char* shortName, const char* longName, std::string& value,
                 std::string& error) {
  const std::string arg = argv[i];
  const std::string prefix = std::string(longName) + "=";
  if (arg.rfind(prefix, 0) == 0) {
    value = arg.substr(prefix.size());
    return true;
  }
  if (arg != longName && (shortName == nullptr || arg != shortName)) return false;
  if (i + 1 >= argc) {
    error = "needs a value";
    value.clear();
    return true;
  }
  value = argv[++i];
  return true;
}

// The whole text as a number, without a sign of its own beyond '-', in [low, high].
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& value) {
  const char* last = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), last, value);
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return false;
  }
  return !text.empty() && failure == std::errc() && stop == last && value >= low && value <= high;
}

// A settings file must read as one: a missing or unreadable file, or one whose lines are not all
// sections, key=value pairs, comments or blank, is refused rather than left to the defaults unseen.
bool CheckSettingsFile(const std::string& path, std::string& error) {
  if (!FileExists(path)) {
    error = kSettingsMissing;
    return false;
  }
  size_t line = 0;
  std::string lineError;
  const LineReadResult result = ForEachLine(path, 4096, [&](std::string_view text) {
    ++line;
    if (line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string trimmed = Trimmed(text);
    const bool fine = trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' ||
                      (trimmed.front() == '[' && trimmed.back() == ']') ||
                      (trimmed.find('=') != std::string::npos && trimmed[0] != '=');
    if (!fine || trimmed.find('\0') != std::string::npos) {
      lineError = "line " + std::to_string(line) + ": not a settings file (neither [section] nor key=value)";
      return false;
    }
    return true;
  });
  if (!lineError.empty()) {
    error = lineError;
    return false;
  }
  switch (result) {
    case LineReadResult::Done:
      return true;
    case LineReadResult::LineTooLong:
      error = "line " + std::to_string(line + 1) + ": too long for a settings file";
      return false;
    case LineReadResult::NotRegularFile:
      error = "not a regular file";
      return false;
    default:
      error = "cannot be read";
      return false;
  }
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& argument, std::string& error) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    argument = arg.substr(0, arg.find('='));
    std::string value;
    auto number = [&](auto low, auto high, auto& target) {
      decltype(low) parsed{};
      if (!ParseNumber(value, low, high, parsed)) {
        error = "needs a number from " + std::to_string(low) + " to " + std::to_string(high);
        return;
      }
      target = parsed;
    };
    // The analysis values' ranges are the settings' own (see MakeBatchSettings); here only a number.
    auto analysisNumber = [&](auto& target) {
      using Value = typename std::remove_reference_t<decltype(target)>::value_type;
      Value parsed{};
      if (!ParseNumber(value, std::numeric_limits<Value>::lowest(), std::numeric_limits<Value>::max(), parsed)) {
        error = std::is_integral_v<Value> ? "needs a whole number" : "needs a number";
        return;
      }
      target = parsed;
    };
    if (arg == "-h" || arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "-f" || arg == "--force") {
      line.force = true;
    } else if (arg == "-q" || arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--tables") {
      line.tables = true;
    } else if (arg == "--user-settings") {
      line.userSettings = true;
    } else if (arg == "--write-textgrid") {
      line.writeTextGrid = true;
    } else if (arg == "--textgrid") {
      line.readTextGrid = true;
    } else if (OptionValue(argc, argv, i, nullptr, "--settings", value, error)) {
      line.settingsFile = value;
    } else if (OptionValue(argc, argv, i, "-o", "--output-dir", value, error)) {
      line.outputFolder = value;
    } else if (OptionValue(argc, argv, i, nullptr, "--summary", value, error)) {
      line.summaryFile = value;
    } else if (OptionValue(argc, argv, i, nullptr, "--intervals", value, error)) {
      line.intervalsFile = value;
    } else if (OptionValue(argc, argv, i, nullptr, "--tier", value, error)) {
      line.tier = value;
    } else if (OptionValue(argc, argv, i, nullptr, "--speakers", value, error)) {
      line.speakersFile = value;
    } else if (OptionValue(argc, argv, i, "-j", "--jobs", value, error)) {
      if (error.empty()) {
        int jobs = 0;
        number(1, 1024, jobs);
        line.jobs = static_cast<unsigned>(jobs);
      }
    } else if (OptionValue(argc, argv, i, nullptr, "--f0-min", value, error)) {
      if (error.empty()) analysisNumber(line.f0Min);
    } else if (OptionValue(argc, argv, i, nullptr, "--f0-max", value, error)) {
      if (error.empty()) analysisNumber(line.f0Max);
    } else if (OptionValue(argc, argv, i, nullptr, "--frame-shift", value, error)) {
      if (error.empty()) analysisNumber(line.frameShift);
    } else if (OptionValue(argc, argv, i, nullptr, "--f0-threshold", value, error)) {
      if (error.empty()) analysisNumber(line.f0Threshold);
    } else if (OptionValue(argc, argv, i, nullptr, "--formant-threshold", value, error)) {
      if (error.empty()) analysisNumber(line.formantThreshold);
    } else if (OptionValue(argc, argv, i, nullptr, "--order", value, error)) {
      if (error.empty() && value == "auto") {
        line.order = 0;
      } else if (error.empty()) {
        analysisNumber(line.order);
        if (!error.empty() || *line.order == 0) error = "needs \"auto\" or an LPC order";
      }
    } else if (arg == "--") {
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option (see --help)";
      return false;
    } else {
      positional.push_back(arg);
    }
    if (!error.empty()) return false;
  }
  argument.clear();
  if (line.help || line.version) return true;
  auto refuse = [&](const std::string& what, const std::string& why) {
    argument = what;
    error = why;
    return false;
  };
  if (positional.empty()) return refuse("INPUT", "no input file given (see --help)");
  if (!line.settingsFile.empty() && line.userSettings) {
    return refuse("--user-settings", "goes with no --settings file");
  }
  if (line.f0Min && line.f0Max && *line.f0Min > *line.f0Max) return refuse("--f0-min", "is above --f0-max");
  if (line.intervalsFile.empty() && (line.readTextGrid || !line.tier.empty() || !line.speakersFile.empty())) {
    return refuse(line.readTextGrid ? "--textgrid" : line.tier.empty() ? "--speakers" : "--tier",
                  "needs --intervals FILE, where the measurements go");
  }
  if (line.outputFolder.empty()) {
    // The first form: one input, and where its session goes.
    if (positional.size() > 2) return refuse(positional[2], "too many arguments (several inputs need -o OUTDIR)");
    line.inputs = {positional[0]};
    line.output = positional.size() > 1 ? positional[1] : positional[0];
  } else {
    line.inputs = positional;
  }
  if (line.ToStandardOutput()) {
    std::error_code ignored;
    if (line.inputs.size() != 1 || std::filesystem::is_directory(line.inputs[0], ignored)) {
      return refuse("-o -", "writes the table of one input file to standard output");
    }
    if (line.writeTextGrid) return refuse("--write-textgrid", "needs an output folder, not -o -");
  }
  return true;
}

std::unique_ptr<Settings> MakeBatchSettings(const CommandLine& line, std::string& file, std::string& error) {
  std::unique_ptr<Settings> settings;
  if (!line.settingsFile.empty()) {
    if (!CheckSettingsFile(line.settingsFile, error)) {
      file = line.settingsFile;
      return nullptr;
    }
    settings = std::make_unique<Settings>(line.settingsFile);
    settings->Load();
  } else if (line.userSettings) {
    settings = std::make_unique<Settings>();
    settings->Load();  // a user without a settings file has the defaults, as in the program
  }
  // The window warns and goes on with a default where a value is not a number ("0x10"); a batch run asked
  // for these settings, so it stops instead of giving numbers from settings nobody chose.
  if (settings && !settings->GetLoadWarning().empty()) {
    file = settings->GetFileName();
    error = "a value that is not a number: " + settings->GetLoadWarning();
    return nullptr;
  }
  if (!settings) {
    // Bound to no file: nothing is read, and nothing could be written.
    settings = std::make_unique<Settings>(std::string());
  }
  if (line.f0Min) settings->SetF0Min(*line.f0Min);
  if (line.f0Max) settings->SetF0Max(*line.f0Max);
  if (line.frameShift) settings->SetF0FrameShift(*line.frameShift);
  if (line.f0Threshold) settings->SetF0Threshold(*line.f0Threshold);
  if (line.formantThreshold) settings->SetFormantThreshold(*line.formantThreshold);
  if (line.order) {
    settings->SetFormantAutoOrder(*line.order == 0);
    if (*line.order != 0) settings->SetFormantOrder(*line.order);
  }
  settings->ClampToRanges();
  // A value the settings had to bring into range is refused: on the command line it is a mistake, not a
  // hand-edited file to make the best of. The ranges are the settings' own.
  struct Given {
    const char* flag;
    bool given;
    double asked;
    double used;
  };
  const Given given[] = {
      {"--f0-min", line.f0Min.has_value(), static_cast<double>(line.f0Min.value_or(0)),
       static_cast<double>(settings->GetF0Min())},
      {"--f0-max", line.f0Max.has_value(), static_cast<double>(line.f0Max.value_or(0)),
       static_cast<double>(settings->GetF0Max())},
      {"--frame-shift", line.frameShift.has_value(), static_cast<double>(line.frameShift.value_or(0)),
       static_cast<double>(settings->GetF0FrameShift())},
      {"--f0-threshold", line.f0Threshold.has_value(), line.f0Threshold.value_or(0), settings->GetF0Threshold()},
      {"--formant-threshold", line.formantThreshold.has_value(), line.formantThreshold.value_or(0),
       settings->GetFormantThreshold()},
      {"--order", line.order.has_value() && *line.order != 0, static_cast<double>(line.order.value_or(0)),
       static_cast<double>(settings->GetFormantOrder())},
  };
  for (const Given& g : given) {
    if (g.given && g.asked != g.used) {
      file = g.flag;
      char text[128];
      std::snprintf(text, sizeof text, "%g is out of range (the analysis would use %g)", g.asked, g.used);
      error = text;
      return nullptr;
    }
  }
  return settings;
}

bool WriteSettingsRecord(const std::string& path, const Settings& used, const std::string& version) {
  // The settings' own writer fills a scratch file beside the record, so the keys are those every later
  // version reads; the record itself is then written whole, with the program's lines, in one step. Only
  // the settings that shape a take are taken from the run; the rest (the window's size, the recent
  // files of a --user-settings run) stay at their defaults, so a record given away tells nothing else.
  platform::TemporaryFile scratch;
  if (!scratch.Create(path)) return false;
  {
    Settings record(scratch.GetPath());
    for (const SettingDescriptor& setting : Settings::Descriptors()) {
      if (setting.shapesTake) record.SetNumber(setting, used.GetNumber(setting));
    }
    if (!record.Save()) return false;
  }
  std::ifstream written(scratch.GetPath(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  if (!written.good() && !written.eof()) return false;
  text += "\r\n[Program]\r\nName=vowelscope-analyze\r\nVersion=" + version + "\r\n";
  return platform::ReplaceFileContents(path, text);
}

}  // namespace vowelscope
