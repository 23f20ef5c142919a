#pragma once
// One stored setting, declared once: where it lives in Settings.ini, what it holds and its default, the
// range a value must keep, and where the options box shows it. Settings registers, clamps and saves its
// values from these rows, and the options box makes its fields from them, so a setting's range and label
// are written in one place (the table in Settingtable.cpp).

#include <string>
#include <variant>
#include <vector>

namespace vowelscope {

class Settings;

enum class SettingType {
  Integer,  // written as unsigned decimal
  Float,    // written with six decimals
  Bool,     // 1 or 0; any number but 0 reads as on, text that is no number as off
  Flag,     // 1 or 0 like Bool, but text that is no number keeps the default
  Text,     // written as it is
};

// Where a shown setting sits among the rows of its group.
enum class SettingLayout {
  Row,         // label, field, unit; a check box on a row of its own
  RangeStart,  // label, field, "～": the next setting of the table follows on the same row
  RangeEnd,    // the second field of the row before, then the unit
  Beside,      // a check box beside the field of the row before, where its unit would be
};

struct SettingDescriptor {
  // The member holding the value; a list of texts (the recent files) is held one element a row.
  using Member = std::variant<int Settings::*, double Settings::*, bool Settings::*, std::string Settings::*,
                              std::vector<std::string> Settings::*>;

  std::string section;
  std::string key;
  SettingType type = SettingType::Integer;
  Member member;
  int element = 0;  // of a list
  double defaultValue = 0.0;  // numbers and flags; every text starts empty

  // The values a setting may take: the options box refuses any other, and a value read from the file is
  // brought into it. min > max: no range.
  double min = 1.0;
  double max = 0.0;
  int digits = 0;             // decimals the options box shows and keeps
  const char* below = nullptr;  // key of the same section this value must stay under (a range's maximum)

  // The value decides what a take holds (its analysis, or how long a recording may grow) rather than
  // how it is shown or where the program was left; the batch command records these with its results.
  bool shapesTake = false;

  // The options box; no page: the setting is not shown there.
  const char* page = nullptr;   // the tab's caption
  const char* group = nullptr;  // the group's caption; none: the rows stand on the page itself
  const char* label = nullptr;  // with its access key; a check box's own caption
  const char* unit = nullptr;
  const char* name = nullptr;   // the field's object name
  SettingLayout layout = SettingLayout::Row;

  bool HasRange() const { return min <= max; }
  bool IsShown() const { return page != nullptr; }
  bool IsNumber() const { return type == SettingType::Integer || type == SettingType::Float; }
  bool IsSwitch() const { return type == SettingType::Bool || type == SettingType::Flag; }

  // The ways a row of the table is written (see Settingtable.cpp).
  SettingDescriptor& Range(double low, double high, int decimals = 0) {
    min = low;
    max = high;
    digits = decimals;
    return *this;
  }
  SettingDescriptor& Below(const char* maximumKey) {
    below = maximumKey;
    return *this;
  }
  SettingDescriptor& ShapesTake() {
    shapesTake = true;
    return *this;
  }
  SettingDescriptor& Shown(const char* onPage, const char* inGroup, const char* withLabel, const char* unitText,
                           const char* objectName, SettingLayout at = SettingLayout::Row) {
    page = onPage;
    group = inGroup;
    label = withLabel;
    unit = unitText;
    name = objectName;
    layout = at;
    return *this;
  }
};

}  // namespace vowelscope
