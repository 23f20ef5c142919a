#include "config/Settings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>
#include <utility>
#include <vector>
#include <cmath>

#include "base/Fileutilities.h"
#include "base/Stringutilities.h"
#include "platform/Profile.h"

namespace vowelscope {

namespace {

// A flag whose value must be a number: "0" is off and any other number on, as for every bool key, but
// text that is no number at all ("yes", "on", a typo) keeps the default instead of reading as off.
class AppIniPropertyNumericBool : public AppIniPropertyBool {
 public:
  using AppIniPropertyBool::AppIniPropertyBool;
  bool Read(const char* fileName) override {
    char text[32] = {};
    GetProfileString(section, key, "", text, sizeof text, fileName);
    const char* digits = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9') {
      problem.clear();
      return true;
    }
    return AppIniPropertyBool::Read(fileName);
  }
  std::unique_ptr<AppProperty> Clone() const override { return std::make_unique<AppIniPropertyNumericBool>(*this); }
};

}  // namespace

Settings::Settings() : Settings(GetSettingsFileName()) {}

Settings::Settings(const std::string& fileName) : properties(fileName) { Register(); }

std::string Settings::GetSettingsFileName() {
  const std::string appData = GetSpecialFolderPath(CSIDL_APPDATA);
  if (appData.empty()) return std::string();
  const std::string folder = IncludeTrailingSeparator(appData) + "Halcyon" + kPathSeparator + "Vowelscope";
  ForceDirectories(folder);
  return folder + kPathSeparator + "Settings.ini";
}

void Settings::Register() {
  properties.Add(AppIniPropertyFloat("Formant", "PreEmphasis", &formantPreEmphasis));
  properties.Add(AppIniPropertyInteger("Formant", "Order", &formantOrder));
  properties.Add(AppIniPropertyNumericBool("Formant", "AutoOrder", &formantAutoOrder));
  properties.Add(AppIniPropertyFloat("Formant", "PowerThreshold", &formantThreshold));
  properties.Add(AppIniPropertyInteger("Formant", "BandWidth", &formantBandWidth));
  properties.Add(AppIniPropertyInteger("Formant", "F1DisplayMinFrequency", &f1DisplayMin));
  properties.Add(AppIniPropertyInteger("Formant", "F1DisplayMaxFrequency", &f1DisplayMax));
  properties.Add(AppIniPropertyInteger("Formant", "F2DisplayMinFrequency", &f2DisplayMin));
  properties.Add(AppIniPropertyInteger("Formant", "F2DisplayMaxFrequency", &f2DisplayMax));

  properties.Add(AppIniPropertyInteger("F0", "FrameShift", &f0FrameShift));
  properties.Add(AppIniPropertyInteger("F0", "MinFrequency", &f0Min));
  properties.Add(AppIniPropertyInteger("F0", "MaxFrequency", &f0Max));
  properties.Add(AppIniPropertyFloat("F0", "PowerThreshold", &f0Threshold));
  properties.Add(AppIniPropertyInteger("F0", "DisplayMinFrequency", &f0DisplayMin));
  properties.Add(AppIniPropertyInteger("F0", "DisplayMaxFrequency", &f0DisplayMax));

  properties.Add(AppIniPropertyBool("View", "SwapXY", &swapXY));
  properties.Add(AppIniPropertyBool("View", "F1Reverse", &f1Reverse));
  properties.Add(AppIniPropertyBool("View", "F2Reverse", &f2Reverse));
  properties.Add(AppIniPropertyString("View", "LastFolder", &lastFolder));
  properties.Add(AppIniPropertyInteger("View", "WindowWidth", &windowWidth));
  properties.Add(AppIniPropertyInteger("View", "WindowHeight", &windowHeight));
  properties.Add(AppIniPropertyInteger("View", "FZeroHeight", &fzeroHeight));
  properties.Add(AppIniPropertyNumericBool("View", "FZeroSemitoneAxis", &fzeroSemitoneAxis));
  properties.Add(AppIniPropertyNumericBool("View", "FZeroFollowVoice", &fzeroFollowVoice));
  properties.Add(AppIniPropertyNumericBool("View", "ShowWholeTake", &showWholeTake));
  for (int i = 0; i < kRecentFileCount; ++i) {
    properties.Add(AppIniPropertyString("View", FormatString("RecentFile%d", i), &recentFiles[static_cast<std::size_t>(i)]));
  }

  properties.Add(AppIniPropertyInteger("Record", "MaxRecordMinute", &maxRecordMinute));
  properties.Add(AppIniPropertyString("Record", "InputDevice", &inputDevice));

  properties.Add(AppIniPropertyString("Regions", "CurrentRegions", &currentRegions));
  properties.Add(AppIniPropertyString("Regions", "CurrentTarget", &currentTarget));
  properties.Add(AppIniPropertyString("Regions", "GuideScales", &guideScales));
}

bool Settings::Load() {
  const bool loaded = properties.Load();
  ClampAnalysisValues();
  return loaded;
}

namespace {

// A value that is not a number falls back to the default rather than to one end of the range.
double ClampDouble(double value, double low, double high, double fallback) {
  return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

}  // namespace

void Settings::ClampAnalysisValues() {
  formantPreEmphasis = ClampDouble(formantPreEmphasis, 0.0, 0.99, 0.98);
  formantOrder = std::clamp(formantOrder, 4, 32);
  formantThreshold = ClampDouble(formantThreshold, 1.0, 90.0, 35.0);
  formantBandWidth = std::clamp(formantBandWidth, 1, 5000);
  f0FrameShift = std::clamp(f0FrameShift, 1, 9999);
  f0Min = std::clamp(f0Min, 50, 8000);
  f0Max = std::clamp(f0Max, 50, 8000);
  if (f0Min > f0Max) std::swap(f0Min, f0Max);
  f0Threshold = ClampDouble(f0Threshold, 1.0, 100.0, 35.0);
  maxRecordMinute = std::clamp(maxRecordMinute, 1, 120);
}

bool Settings::Save() { return properties.Save(); }

void Settings::SetFormantOrder(double value) {
  // Converting a double outside the range of int is undefined, so such values are pinned to the ends.
  if (std::isnan(value)) {
    formantOrder = 0;
  } else if (value <= static_cast<double>(INT_MIN)) {
    formantOrder = INT_MIN;
  } else if (value >= static_cast<double>(INT_MAX)) {
    formantOrder = INT_MAX;
  } else {
    formantOrder = static_cast<int>(value);
  }
}

namespace {

// The (caption, factor) pairs of the stored text, in order; a pair whose factor does not read wholly as
// a number in range is dropped.
std::vector<std::pair<std::string, double>> ReadGuideScales(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  std::vector<std::pair<std::string, double>> pairs;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& number = fields[i + 1];
    // Read and written without the locale, so that a file stays readable whatever language runs it.
    double factor = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), factor);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) continue;
    if (!(factor >= Settings::kGuideScaleMin && factor <= Settings::kGuideScaleMax)) continue;
    pairs.emplace_back(fields[i], factor);
  }
  return pairs;
}

}  // namespace

double Settings::GetGuideScale(const std::string& regionsCaption) const {
  for (const auto& [caption, factor] : ReadGuideScales(guideScales)) {
    if (caption == regionsCaption) return factor;
  }
  return 0.0;
}

void Settings::SetGuideScale(const std::string& regionsCaption, double factor) {
  auto pairs = ReadGuideScales(guideScales);
  std::erase_if(pairs, [&](const auto& pair) { return pair.first == regionsCaption; });
  // A caption with a tab or a line break could not be read back as one field.
  const bool storable = regionsCaption.find_first_of("\t\r\n") == std::string::npos;
  if (storable && factor >= kGuideScaleMin && factor <= kGuideScaleMax) pairs.insert(pairs.begin(), {regionsCaption, factor});
  if (pairs.size() > kGuideScaleCount) pairs.resize(kGuideScaleCount);
  std::string text;
  for (const auto& [caption, value] : pairs) {
    if (!text.empty()) text += '\t';
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 4);
    text += caption + '\t' + std::string(number, written.ptr);
  }
  guideScales = text;
}

std::vector<std::string> Settings::GetRecentFiles() const {
  std::vector<std::string> files;
  for (const std::string& file : recentFiles) {
    if (!file.empty()) files.push_back(file);
  }
  return files;
}

void Settings::SetRecentFiles(const std::vector<std::string>& files) {
  recentFiles.fill(std::string());
  std::size_t kept = 0;
  for (const std::string& file : files) {
    if (file.empty()) continue;
    if (kept == recentFiles.size()) break;
    recentFiles[kept++] = file;
  }
}

}  // namespace vowelscope
