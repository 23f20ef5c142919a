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

Settings::Settings(const std::string& fileName) : properties(fileName), recentFiles(kRecentFileCount) {
  for (const SettingDescriptor& setting : Descriptors()) {
    if (setting.type == SettingType::Text) continue;  // every text starts empty
    SetNumber(setting, setting.defaultValue);
  }
  Register();
}

std::string Settings::GetSettingsFileName() {
  const std::string appData = GetSpecialFolderPath(CSIDL_APPDATA);
  if (appData.empty()) return std::string();
  const std::string folder = IncludeTrailingSeparator(appData) + "Halcyon" + kPathSeparator + "Vowelscope";
  ForceDirectories(folder);
  return folder + kPathSeparator + "Settings.ini";
}

void Settings::Register() {
  for (const SettingDescriptor& setting : Descriptors()) {
    const std::string& section = setting.section;
    const std::string& key = setting.key;
    const SettingDescriptor::Member& member = setting.member;
    switch (setting.type) {
      case SettingType::Integer:
        properties.Add(AppIniPropertyInteger(section, key, &(this->*std::get<int Settings::*>(member))));
        break;
      case SettingType::Float:
        properties.Add(AppIniPropertyFloat(section, key, &(this->*std::get<double Settings::*>(member))));
        break;
      case SettingType::Bool:
        properties.Add(AppIniPropertyBool(section, key, &(this->*std::get<bool Settings::*>(member))));
        break;
      case SettingType::Flag:
        properties.Add(AppIniPropertyNumericBool(section, key, &(this->*std::get<bool Settings::*>(member))));
        break;
      case SettingType::Text:
        if (const auto* list = std::get_if<std::vector<std::string> Settings::*>(&member)) {
          properties.Add(AppIniPropertyString(section, key, &(this->**list)[static_cast<size_t>(setting.element)]));
        } else {
          properties.Add(AppIniPropertyString(section, key, &(this->*std::get<std::string Settings::*>(member))));
        }
        break;
    }
  }
}

const SettingDescriptor* Settings::Find(const std::string& section, const std::string& key) {
  for (const SettingDescriptor& setting : Descriptors()) {
    if (setting.section == section && setting.key == key) return &setting;
  }
  return nullptr;
}

double Settings::GetNumber(const SettingDescriptor& setting) const {
  if (const auto* member = std::get_if<int Settings::*>(&setting.member)) return this->**member;
  if (const auto* member = std::get_if<double Settings::*>(&setting.member)) return this->**member;
  if (const auto* member = std::get_if<bool Settings::*>(&setting.member)) return (this->**member) ? 1.0 : 0.0;
  return std::nan("");
}

namespace {

// Converting a double outside the range of int is undefined, so such values are pinned to the ends.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

void Settings::SetNumber(const SettingDescriptor& setting, double value) {
  if (const auto* member = std::get_if<int Settings::*>(&setting.member)) {
    this->**member = TruncateToInt(value);
  } else if (const auto* member = std::get_if<double Settings::*>(&setting.member)) {
    this->**member = value;
  } else if (const auto* member = std::get_if<bool Settings::*>(&setting.member)) {
    this->**member = value != 0.0;
  }
}

bool Settings::Load() {
  const bool loaded = properties.Load();
  ClampToRanges();
  return loaded;
}

void Settings::ClampToRanges() {
  for (const SettingDescriptor& setting : Descriptors()) {
    if (!setting.HasRange() || !setting.IsNumber()) continue;
    const double value = GetNumber(setting);
    // A value that is not a number falls back to the default rather than to one end of the range.
    SetNumber(setting, std::isnan(value) ? setting.defaultValue : std::clamp(value, setting.min, setting.max));
  }
  // The F0 search is put the right way round, or it would find nothing; a display range is drawn as
  // it stands.
  if (f0Min > f0Max) std::swap(f0Min, f0Max);
}

bool Settings::Save() { return properties.Save(); }

void Settings::SetFormantOrder(double value) { formantOrder = TruncateToInt(value); }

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
  std::fill(recentFiles.begin(), recentFiles.end(), std::string());
  std::size_t kept = 0;
  for (const std::string& file : files) {
    if (file.empty()) continue;
    if (kept == recentFiles.size()) break;
    recentFiles[kept++] = file;
  }
}

}  // namespace vowelscope
