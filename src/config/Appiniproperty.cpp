#include "config/Appiniproperty.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/Fileutilities.h"
#include "base/Stringutilities.h"
#include "platform/Profile.h"

namespace vowelscope {
namespace {

constexpr std::size_t kReadBufferSize = 4096;

std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       const char* fileName) {
  // On the stack: a guide set reads hundreds of keys, and a buffer from the heap for each cost more
  // than reading them.
  char buffer[kReadBufferSize];
  GetProfileString(section, key, defaultValue, buffer, sizeof buffer, fileName);
  // A NUL byte inside the value ends it, as it would for any C string.
  return std::string(buffer);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports a number outside the range of double instead of giving strtod's ±inf or 0; decide
// which it is from the decimal exponent of the text.
double OutOfRange(std::string_view number, bool negative) {
  long long magnitude = 0;
  std::size_t i = 0;
  bool seenNonZero = false;
  for (; i < number.size() && IsDigit(number[i]); ++i) {
    if (number[i] != '0') seenNonZero = true;
    if (seenNonZero) ++magnitude;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && IsDigit(number[i]); ++i) {
      if (seenNonZero) continue;
      if (number[i] != '0') {
        seenNonZero = true;
      } else {
        --magnitude;
      }
    }
  }
  long long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negativeExponent = number[i++] == '-';
    for (; i < number.size() && IsDigit(number[i]); ++i) {
      if (exponent < 100000000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  const double result = magnitude + exponent > 0 ? HUGE_VAL : 0.0;
  return negative ? -result : result;
}

}  // namespace

std::string FormatFloatProperty(double value) {
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(text, end);
}

double ParseFloatProperty(const std::string& text, bool* whole) {
  bool ignored = false;
  bool& wholeNumber = whole != nullptr ? *whole : ignored;
  wholeNumber = false;
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  auto format = std::chars_format::general;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      (std::isxdigit(static_cast<unsigned char>(s[2])) || (s[2] == '.' && s.size() > 3 &&
                                                           std::isxdigit(static_cast<unsigned char>(s[3]))))) {
    format = std::chars_format::hex;
    s.remove_prefix(2);
  }
  // from_chars would take a second sign as part of the number; strtod does not.
  if (s.empty() || s.front() == '-' || s.front() == '+') return 0.0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, format);
  if (ec == std::errc() || ec == std::errc::result_out_of_range) {
    std::string_view rest = s.substr(static_cast<std::size_t>(end - s.data()));
    while (!rest.empty() && (rest.front() == ' ' || (rest.front() >= '\t' && rest.front() <= '\r'))) rest.remove_prefix(1);
    wholeNumber = rest.empty();
  }
  if (ec == std::errc::result_out_of_range) {
    if (format == std::chars_format::hex) return negative ? -HUGE_VAL : HUGE_VAL;
    return OutOfRange(s.substr(0, static_cast<std::size_t>(end - s.data())), negative);
  }
  if (ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

// Whether the value is a whole integer: an optional sign and decimal digits, nothing else.
static bool IsWholeInteger(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool AppIniProperty::TakesNumber(const char* fileName, const std::string& text, bool whole) {
  problem.clear();
  if (whole) return true;
  // A key that is missing or empty simply keeps the default.
  if (text.empty()) return false;
  problem = "[" + section + "] " + key + "=" + text;
  if (const std::size_t line = GetProfileKeyLine(section, key, fileName); line > 0) {
    problem += " (" + std::to_string(line) + " 行目)";
  }
  return false;
}

bool AppIniProperty::SectionMissing(const char* fileName) {
  problem.clear();
  return !ProfileHasSection(section, fileName);
}

bool AppIniPropertyInteger::Read(const char* fileName) {
  if (SectionMissing(fileName)) return true;
  int* v = static_cast<int*>(value);
  // "0x10" or "12ms" would read as their leading digits: a value not wholly a number keeps the default.
  const std::string text = ReadString(section, key, std::string(), fileName);
  if (TakesNumber(fileName, text, IsWholeInteger(text))) *v = ProfileIntFromText(text, *v);
  return true;
}

bool AppIniPropertyInteger::Write(const char* fileName) {
  const int v = *static_cast<const int*>(value);
  return WriteProfileString(section, key, std::to_string(static_cast<unsigned>(v)), fileName);
}

std::unique_ptr<AppProperty> AppIniPropertyInteger::Clone() const {
  return std::make_unique<AppIniPropertyInteger>(*this);
}

bool AppIniPropertyBool::Read(const char* fileName) {
  if (SectionMissing(fileName)) return true;
  bool* v = static_cast<bool*>(value);
  const std::string text = ReadString(section, key, std::string(), fileName);
  if (TakesNumber(fileName, text, IsWholeInteger(text))) *v = ProfileIntFromText(text, *v ? 1 : 0) != 0;
  return true;
}

bool AppIniPropertyBool::Write(const char* fileName) {
  return WriteProfileString(section, key, *static_cast<const bool*>(value) ? "1" : "0", fileName);
}

std::unique_ptr<AppProperty> AppIniPropertyBool::Clone() const { return std::make_unique<AppIniPropertyBool>(*this); }

bool AppIniPropertyFloat::Read(const char* fileName) {
  double* v = static_cast<double*>(value);
  // A missing key reads its default through the six-decimal text, as it always has.
  if (SectionMissing(fileName)) {
    *v = ParseFloatProperty(FormatFloatProperty(*v));
    return true;
  }
  bool whole = false;
  const std::string text = ReadString(section, key, FormatFloatProperty(*v), fileName);
  const double read = ParseFloatProperty(text, &whole);
  // A missing or empty value keeps the default, as for the other numbers.
  if (TakesNumber(fileName, text, whole)) *v = read;
  return true;
}

bool AppIniPropertyFloat::Write(const char* fileName) {
  return WriteProfileString(section, key, FormatFloatProperty(*static_cast<const double*>(value)), fileName);
}

std::unique_ptr<AppProperty> AppIniPropertyFloat::Clone() const {
  return std::make_unique<AppIniPropertyFloat>(*this);
}

bool AppIniPropertyString::Read(const char* fileName) {
  if (SectionMissing(fileName)) return true;
  std::string* v = static_cast<std::string*>(value);
  *v = ReadString(section, key, *v, fileName);
  return true;
}

bool AppIniPropertyString::Write(const char* fileName) {
  return WriteProfileString(section, key, *static_cast<const std::string*>(value), fileName);
}

std::unique_ptr<AppProperty> AppIniPropertyString::Clone() const {
  return std::make_unique<AppIniPropertyString>(*this);
}

bool AppIniPropertyList::Load() {
  problems.clear();
  if (!FileExists(fileName)) return false;
  // One parse of the file for all of its keys.
  const ProfileSnapshot snapshot(fileName);
  const bool read = ReadAll(fileName.c_str());
  for (const auto& property : properties) {
    if (!property->GetProblem().empty()) problems.push_back(property->GetProblem());
  }
  return read;
}

std::string AppIniPropertyList::GetLoadWarning() const {
  if (problems.empty()) return std::string();
  std::string text = "「" + GetFileNamePart(fileName) + "」の次の値は数として読めないため、既定の値を使います: ";
  for (std::size_t i = 0; i < problems.size(); ++i) text += (i > 0 ? "、" : "") + problems[i];
  return text;
}

bool AppIniPropertyList::Save() { return WriteAll(fileName.c_str()); }

}  // namespace vowelscope
