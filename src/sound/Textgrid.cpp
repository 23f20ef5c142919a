/*
 * Reads and writes TextGrid text files. Tokenizer turns the text into a flat run of quoted texts,
 * numbers and <exists>/<absent> flags, and drops names, brackets and punctuation on the way.
 * Parser then takes these values in the fixed order of the format: header, grid span, tier count,
 * then each tier and its items. It checks counts and time order as it goes and keeps the line of
 * the first failure. ReadTextGrid chains file reading, TextGridTextAsUtf8 and ParseTextGrid.
 * FormatTextGrid writes the long format with shortest round-trip numbers and doubled quotes, which
 * the tokenizer reads back unchanged.
 */
#include "sound/Textgrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/Filesystem.h"

namespace vowelscope {

namespace {

// Both formats are the same sequence of values: quoted texts, numbers and <exists> flags. The long one
// adds names ("xmin =", "intervals [3]:"), which carry nothing the order does not tell, so they are
// skipped, as is a "!" comment of the short one.
struct Token {
  // End, with all other fields at their defaults, marks the end of the text; line is where the
  // value starts and is used only for messages.
  enum class Kind { Text, Number, Flag, End } kind = Kind::End;
  std::string text;
  double number = 0.0;
  bool flag = false;
  size_t line = 0;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text(text) {}

  // The next value; Kind::End at the end of the text. False, with the reason, for a malformed value.
  bool Next(Token& token, std::string& error) {
    // Filler is skipped first so the line recorded below is the value's own line, and the reset
    // keeps a previous token's text from leaking into this one.
    SkipFiller();
    token = Token{};
    token.line = line;
    // The end of the text is not an error here; Parser::Take turns an End that comes too early
    // into "the file ends where ... should follow".
    if (at >= text.size()) return true;
    const char c = text[at];
    if (c == '"') return ReadText(token, error);
    if (c == '<') return ReadFlag(token, error);
    // Anything left that is neither a quote nor '<' is tried as a number, so a stray character
    // such as '#' fails as "neither a number nor a quoted text".
    return ReadNumber(token, error);
  }

  size_t Line() const { return line; }

 private:
  // Stops at the first character that may begin a value: a quote, '<', a digit, a sign or a point.
  void SkipFiller() {
    while (at < text.size()) {
      const char c = text[at];
      // Newlines are counted only here and inside quoted texts, so Line() always matches what has
      // been consumed.
      if (c == '\n') {
        ++line;
        ++at;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '=' || c == ':' || c == '?' || c == ',') {
        ++at;
      } else if (c == '!') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else if (c == '[') {
        // "item [1]:" names the place of what follows; a bracket never holds a value.
        while (at < text.size() && text[at] != ']' && text[at] != '\n') ++at;
        // An unclosed bracket stops at the newline, which the next pass of the loop counts.
        if (at < text.size() && text[at] == ']') ++at;
      } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
        // A name runs on through digits, so "tier2" vanishes whole and its digit is never read as
        // a number.
        while (at < text.size() && ((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z') ||
                                    (text[at] >= '0' && text[at] <= '9') || text[at] == '_')) {
          ++at;
        }
      } else {
        return;
      }
    }
  }

  bool ReadText(Token& token, std::string& error) {
    token.kind = Token::Kind::Text;
    // Skip the opening quote.
    ++at;
    for (;;) {
      if (at >= text.size()) {
        error = "a text opened on line " + std::to_string(token.line) + " is never closed";
        return false;
      }
      const char c = text[at++];
      if (c == '"') {
        // A doubled quote is a quote inside the text.
        if (at < text.size() && text[at] == '"') {
          token.text += '"';
          ++at;
          continue;
        }
        return true;
      }
      if (c == '\n') ++line;
      token.text += c;
    }
  }

  bool ReadFlag(Token& token, std::string& error) {
    const size_t close = text.find('>', at);
    // The word includes both brackets; with no '>' it is empty and fails the check below.
    const std::string_view word = close == std::string_view::npos ? std::string_view() : text.substr(at, close - at + 1);
    if (word != "<exists>" && word != "<absent>") {
      error = "an unknown flag";
      return false;
    }
    token.kind = Token::Kind::Flag;
    token.flag = word == "<exists>";
    at = close + 1;
    return true;
  }

  bool ReadNumber(Token& token, std::string& error) {
    size_t end = at;
    // The longest run of number characters is taken and from_chars must consume all of it, so
    // "1.2.3" or "3-4" fail instead of being split into two values.
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '-' ||
                                 text[end] == '+' || text[end] == 'e' || text[end] == 'E')) {
      ++end;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
    double value = 0.0;
    const auto [stop, failure] = std::from_chars(first, last, value);
    // An overflowing value such as 1e999 fails through from_chars' error code.
    if (end == at || failure != std::errc() || stop != last || !std::isfinite(value)) {
      error = "a value that is neither a number nor a quoted text";
      return false;
    }
    token.kind = Token::Kind::Number;
    token.number = value;
    at = end;
    return true;
  }

  std::string_view text;
  size_t at = 0;
  size_t line = 1;
};

class Parser {
 public:
  // The text's size is kept so Count can bound counts by it.
  explicit Parser(std::string_view text) : tokens(text), textSize(text.size()) {}

  bool Parse(TextGrid& grid) {
    std::string fileType, objectClass;
    // These are the values of "File type" and "Object class"; their names were dropped by the
    // tokenizer.
    if (!Text(fileType) || !Text(objectClass)) return false;
    if ((fileType != "ooTextFile" && fileType != "ooTextFile short") || objectClass != "TextGrid") {
      error = "line 1: not a TextGrid in text format";
      return false;
    }
    bool exists = false;
    // With <absent> the grid has no tiers and nothing after the flag is read.
    if (!Number(grid.start) || !Number(grid.end) || !Span(grid.start, grid.end) || !Flag(exists)) return false;
    if (!exists) return true;
    size_t tiers = 0;
    if (!Count(tiers)) return false;
    for (size_t t = 0; t < tiers; ++t) {
      TextGridTier tier;
      if (!ParseTier(tier)) return false;
      grid.tiers.push_back(std::move(tier));
    }
    return true;
  }

  std::string error;

 private:
  bool ParseTier(TextGridTier& tier) {
    std::string tierClass;
    if (!Text(tierClass)) return false;
    if (tierClass != "IntervalTier" && tierClass != "TextTier") {
      return Fail("a tier of the unknown class \"" + tierClass + "\"");
    }
    tier.intervalTier = tierClass == "IntervalTier";
    size_t count = 0;
    if (!Text(tier.name) || !Number(tier.start) || !Number(tier.end) || !Span(tier.start, tier.end) || !Count(count)) {
      return false;
    }
    // Every item is read before it is kept, so a count larger than the file ends at the file's end.
    for (size_t i = 0; i < count; ++i) {
      if (tier.intervalTier) {
        TextGridInterval interval;
        if (!Number(interval.start)) return false;
        // The line of the interval's start value, so an error points at where the interval begins
        // rather than at its label.
        const size_t startLine = lastLine;
        if (!Number(interval.end) || !Text(interval.label)) return false;
        if (interval.end < interval.start) return FailAt(startLine, "an interval that ends before it starts");
        // Neighbours meet; a rounding in the last digit of a hand-made file is let pass.
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(interval.start));
        // For example, at 100 s the tolerance is 1e-7 s; at 0.3 s it is 1e-9 s, because the factor
        // never drops below 1.
        if (!tier.intervals.empty() && interval.start < tier.intervals.back().end - tolerance) {
          return FailAt(startLine, "an interval that starts before the one above it ends (intervals out of order)");
        }
        tier.intervals.push_back(std::move(interval));
      } else {
        TextGridPoint point;
        if (!Number(point.time) || !Text(point.mark)) return false;
        // Equal times are allowed; only a step back in time is refused.
        if (!tier.points.empty() && point.time < tier.points.back().time) return Fail("points out of order");
        tier.points.push_back(std::move(point));
      }
    }
    return true;
  }

  // Every typed read goes through here. lastLine is set even when the kind is wrong, and Fail
  // reports the tokenizer's current line.
  bool Take(Token::Kind kind, const char* what, Token& token) {
    std::string tokenError;
    if (!tokens.Next(token, tokenError)) return Fail(tokenError);
    lastLine = token.line;
    if (token.kind == kind) return true;
    if (token.kind == Token::Kind::End) {
      error = "line " + std::to_string(token.line) + ": the file ends where " + what + " should follow";
      return false;
    }
    return Fail(std::string(what) + " was expected");
  }
  bool Text(std::string& value) {
    Token token;
    if (!Take(Token::Kind::Text, "a quoted text", token)) return false;
    value = std::move(token.text);
    return true;
  }
  bool Number(double& value) {
    Token token;
    if (!Take(Token::Kind::Number, "a number", token)) return false;
    value = token.number;
    return true;
  }
  bool Flag(bool& value) {
    Token token;
    if (!Take(Token::Kind::Flag, "<exists>", token)) return false;
    value = token.flag;
    return true;
  }
  bool Count(size_t& value) {
    double number = 0.0;
    if (!Number(number)) return false;
    // For example 2.5 or -1 is refused.
    if (number < 0 || number != std::floor(number)) return Fail("a count that is no whole number");
    // Every item takes more than a byte, so this also bounds what a count can make the reader do.
    if (number > static_cast<double>(textSize)) return Fail("a count larger than the file");
    value = static_cast<size_t>(number);
    return true;
  }
  // Fail runs only when end < start, and its false becomes the result.
  bool Span(double start, double end) { return end >= start || Fail("an end before the start"); }
  bool Fail(const std::string& what) { return FailAt(tokens.Line(), what); }
  bool FailAt(size_t line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  Tokenizer tokens;
  size_t textSize;
  size_t lastLine = 1;  // of the value taken last
};

// Writes one code point in one to four bytes by its range; for example 0xE9 gives C3 A9, and
// 0x1F600 gives F0 9F 98 80.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Shortest text that reads back as the same number, with a point whatever the locale.
std::string NumberText(double value) {
  char buffer[32];
  // Without a format argument, to_chars gives the shortest form that reads back exactly, and it
  // ignores the locale.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // Quotes are doubled, which ReadText turns back into single ones.
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

const TextGridTier* TextGrid::FindIntervalTier(const std::string& name) const {
  for (const TextGridTier& tier : tiers) {
    // A non-empty name also has to belong to an interval tier; a point tier of that name is passed
    // over.
    if (tier.intervalTier && (name.empty() || tier.name == name)) return &tier;
  }
  return nullptr;
}

bool TextGridTextAsUtf8(std::string_view bytes, std::string& text) {
  text.clear();
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  // A UTF-8 byte-order mark is dropped, and the rest is taken as it is.
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    text.assign(bytes.substr(3));
    return true;
  }
  const bool little = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool big = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  // Without a mark, the bytes are taken as UTF-8 without any check.
  if (!little && !big) {
    text.assign(bytes);
    return true;
  }
  // An odd length means the last 16-bit unit is cut off.
  if (bytes.size() % 2 != 0) return false;
  text.reserve(bytes.size() / 2);
  const auto unit = [&](size_t i) -> uint32_t {
    return little ? (byte(i) | (byte(i + 1) << 8)) : ((byte(i) << 8) | byte(i + 1));
  };
  // Starts at 2, past the byte-order mark.
  for (size_t i = 2; i < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    // A high half followed by a low half becomes one code point; for example D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code < 0xDC00 && i + 2 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;  // half a pair: the replacement character, as text readers show it
    }
    AppendUtf8(text, code);
  }
  return true;
}

bool ParseTextGrid(std::string_view text, TextGrid& grid, std::string& error) {
  grid = TextGrid{};
  Parser parser(text);
  if (parser.Parse(grid)) return true;
  // Emptied again so that a failure never leaves tiers parsed before the break.
  grid = TextGrid{};
  error = parser.error;
  return false;
}

bool ReadTextGrid(const std::string& path, TextGrid& grid, std::string& error, std::size_t maxBytes) {
  grid = TextGrid{};
  platform::FileError openError = platform::FileError::None;
  // fclose runs on every return, including the early ones below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenRegularFileForReading(path, &openError),
                                                        &std::fclose);
  if (!file) {
    error = openError == platform::FileError::Missing ? "no such file" : "cannot be read";
    return false;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, got);
    // Checked after each block, so memory stops growing at most one block past maxBytes.
    if (bytes.size() > maxBytes) {
      // Shown in whole megabytes; the default of 64u << 20 reads as 64 MB.
      error = "larger than " + std::to_string(maxBytes >> 20) + " MB; not read";
      return false;
    }
    // A short read means end of file or an error, and ferror below tells the two apart.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    error = "cannot be read";
    return false;
  }
  std::string text;
  if (!TextGridTextAsUtf8(bytes, text)) {
    error = "a UTF-16 text cut in a character";
    return false;
  }
  return ParseTextGrid(text, grid, error);
}

std::list<std::string> FormatTextGrid(const TextGrid& grid) {
  std::list<std::string> lines = {"File type = \"ooTextFile\"", "Object class = \"TextGrid\"", "",
                                    "xmin = " + NumberText(grid.start), "xmax = " + NumberText(grid.end)};
  if (grid.tiers.empty()) {
    // Parse accepts <absent> and reads nothing further, so a grid without tiers round-trips.
    lines.push_back("tiers? <absent>");
    return lines;
  }
  lines.push_back("tiers? <exists>");
  lines.push_back("size = " + std::to_string(grid.tiers.size()));
  lines.push_back("item []:");
  for (size_t t = 0; t < grid.tiers.size(); ++t) {
    const TextGridTier& tier = grid.tiers[t];
    const char* items = tier.intervalTier ? "intervals" : "points";
    lines.push_back("    item [" + std::to_string(t + 1) + "]:");
    lines.push_back(std::string("        class = ") + (tier.intervalTier ? "\"IntervalTier\"" : "\"TextTier\""));
    lines.push_back("        name = " + Quoted(tier.name));
    lines.push_back("        xmin = " + NumberText(tier.start));
    lines.push_back("        xmax = " + NumberText(tier.end));
    // Only the vector that matches the tier's kind is written; the other one is ignored.
    const size_t count = tier.intervalTier ? tier.intervals.size() : tier.points.size();
    lines.push_back("        " + std::string(items) + ": size = " + std::to_string(count));
    for (size_t i = 0; i < count; ++i) {
      lines.push_back("        " + std::string(items) + " [" + std::to_string(i + 1) + "]:");
      if (tier.intervalTier) {
        lines.push_back("            xmin = " + NumberText(tier.intervals[i].start));
        lines.push_back("            xmax = " + NumberText(tier.intervals[i].end));
        lines.push_back("            text = " + Quoted(tier.intervals[i].label));
      } else {
        lines.push_back("            number = " + NumberText(tier.points[i].time));
        lines.push_back("            mark = " + Quoted(tier.points[i].mark));
      }
    }
  }
  return lines;
}

TextGridTier IntervalTierFromSpans(const std::string& name, double start, double end,
                                   const std::vector<TextGridInterval>& spans) {
  TextGridTier tier;
  tier.name = name;
  tier.start = start;
  tier.end = end;
  // at is the end of the time covered so far.
  double at = start;
  for (const TextGridInterval& span : spans) {
    // Each span is clipped to the part not yet covered and to end; for example, spans [0,2] and
    // [1,3] give [0,2] and [2,3].
    const double from = std::max(span.start, at);
    const double to = std::min(span.end, end);
    // A span that is empty after clipping, or lies wholly before at, is dropped.
    if (to <= from) continue;
    if (from > at) tier.intervals.push_back({at, from, ""});
    tier.intervals.push_back({from, to, span.label});
    at = to;
  }
  // Fills the trailing gap; with no usable spans, the one empty interval [start, end] covers the
  // whole tier.
  if (at < end || tier.intervals.empty()) tier.intervals.push_back({at, end, ""});
  return tier;
}

}  // namespace vowelscope
