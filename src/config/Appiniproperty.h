#pragma once
// Properties stored as keys of an INI file, and the list that loads and saves them from one file.
//
// Text in the file, by type: Integer "%u" (a negative value is written as its unsigned 32-bit pattern and
// reads back as itself), Bool "1" or "0" (any non-zero number reads as true), Float six decimals
// ("0.980000"), String unchanged. Numbers are written and read with '.' as the decimal point whatever the
// process's locale. Strings and floats are read through a 4096-byte buffer, so longer values are cut.

#include <string>
#include <vector>

#include "config/Appproperty.h"

namespace vowelscope {

class AppIniProperty : public AppProperty {
 public:
  ~AppIniProperty() override = default;
  // After a Read: "[Section] Key=value (line N)" when the value was there but not wholly a number, so
  // that the default was kept; empty otherwise.
  const std::string& GetProblem() const override { return problem; }

 protected:
  AppIniProperty(const std::string& section, const std::string& key, void* value)
      : AppProperty(value), section(section), key(key) {}
  AppIniProperty(const AppIniProperty&) = default;

  // Whether the number read from the file as `text` is taken: true when it was whole; else the problem
  // is noted (unless the key is missing or empty) and the variable keeps its value.
  bool TakesNumber(const char* fileName, const std::string& text, bool whole);
  // Whether the file lacks the property's section, so that the read keeps the value without looking
  // for the key (a guide set's missing regions are most of its keys). Forgets the last problem.
  bool SectionMissing(const char* fileName);

  std::string section;
  std::string key;
  std::string problem;
};

class AppIniPropertyInteger : public AppIniProperty {
 public:
  AppIniPropertyInteger(const std::string& section, const std::string& key, int* value)
      : AppIniProperty(section, key, value) {}
  ~AppIniPropertyInteger() override = default;
  bool Read(const char* fileName) override;
  bool Write(const char* fileName) override;
  std::unique_ptr<AppProperty> Clone() const override;
};

class AppIniPropertyBool : public AppIniProperty {
 public:
  AppIniPropertyBool(const std::string& section, const std::string& key, bool* value)
      : AppIniProperty(section, key, value) {}
  ~AppIniPropertyBool() override = default;
  bool Read(const char* fileName) override;
  bool Write(const char* fileName) override;
  std::unique_ptr<AppProperty> Clone() const override;
};

class AppIniPropertyFloat : public AppIniProperty {
 public:
  AppIniPropertyFloat(const std::string& section, const std::string& key, double* value)
      : AppIniProperty(section, key, value) {}
  ~AppIniPropertyFloat() override = default;
  bool Read(const char* fileName) override;
  bool Write(const char* fileName) override;
  std::unique_ptr<AppProperty> Clone() const override;
};

class AppIniPropertyString : public AppIniProperty {
 public:
  AppIniPropertyString(const std::string& section, const std::string& key, std::string* value)
      : AppIniProperty(section, key, value) {}
  ~AppIniPropertyString() override = default;
  bool Read(const char* fileName) override;
  bool Write(const char* fileName) override;
  std::unique_ptr<AppProperty> Clone() const override;
};

// The properties of one INI file. Nothing is read or created until Load or Save.
class AppIniPropertyList : public AppPropertyList {
 public:
  explicit AppIniPropertyList(const std::string& fileName) : fileName(fileName) {}
  ~AppIniPropertyList() override = default;

  // False, with every variable unchanged, when the file does not exist or names a folder. A number
  // that is not wholly one ("0x10", "12ms") keeps its default and is named by GetLoadWarning.
  bool Load() override;
  // After Load: one message naming the file and every value that kept its default; empty when none.
  std::string GetLoadWarning() const;
  // Writes every property in order, creating the file, sections and keys as needed; stops with false at
  // the first key the file refuses (earlier keys stay written).
  bool Save() override;

  const std::string& GetFileName() const { return fileName; }

 private:
  std::string fileName;
  std::vector<std::string> problems;
};

// The "%f" text of value (six decimals, '.' as the decimal point).
std::string FormatFloatProperty(double value);
// The leading number of text as the C library's strtod reads it in the "C" locale (leading blanks, sign,
// decimal or exponent notation, inf, nan); 0.0 when text does not begin with a number. whole, when
// given, tells whether the number was all of text but blanks.
double ParseFloatProperty(const std::string& text, bool* whole = nullptr);

}  // namespace vowelscope
