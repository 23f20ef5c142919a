#pragma once
// Labelled time spans in the TextGrid text files phoneticians keep beside their recordings: tiers of
// intervals (a word, a vowel) or of points, read from the long and the short text format, in UTF-8 or,
// with a byte-order mark, UTF-16; written in the long format as UTF-8, which every reader of the format
// opens. The file comes from outside: every count is checked against what follows it, and a broken
// file is refused with the line where it breaks.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace vowelscope {

struct TextGridInterval {
  double start = 0.0;  // seconds
  double end = 0.0;
  std::string label;
};

struct TextGridPoint {
  double time = 0.0;  // seconds
  std::string mark;
};

struct TextGridTier {
  std::string name;
  bool intervalTier = true;                  // false: a tier of points
  double start = 0.0;
  double end = 0.0;
  std::vector<TextGridInterval> intervals;   // in time order, not overlapping
  std::vector<TextGridPoint> points;         // in time order
};

struct TextGrid {
  double start = 0.0;
  double end = 0.0;
  std::vector<TextGridTier> tiers;

  // The first tier of that name, or with an empty name the first interval tier; null when there is none.
  const TextGridTier* FindIntervalTier(const std::string& name) const;
};

// A file larger than this is refused unread: the TextGrids of hours of speech with several tiers are
// a few megabytes.
inline constexpr std::size_t kMaxTextGridBytes = 64u << 20;

// The text of a file as UTF-8: a UTF-16 text (either byte order, by its byte-order mark) converted,
// a UTF-8 byte-order mark dropped, anything else as it is. False for a UTF-16 text cut in a character.
bool TextGridTextAsUtf8(std::string_view bytes, std::string& text);

// Parses either text format. False, with grid emptied and the reason ("line 12: ...") in error, for a
// text that is not a TextGrid, breaks off, or holds intervals out of order.
bool ParseTextGrid(std::string_view text, TextGrid& grid, std::string& error);

// Reads and parses a file (see TextGridTextAsUtf8 and ParseTextGrid); also false for a file that cannot
// be read or is larger than maxBytes.
bool ReadTextGrid(const std::string& path, TextGrid& grid, std::string& error,
                  std::size_t maxBytes = kMaxTextGridBytes);

// The long text format, one line per entry, without line ends.
std::list<std::string> FormatTextGrid(const TextGrid& grid);

// An interval tier over [start, end] from labelled spans in time order that may leave gaps: the gaps
// become intervals with an empty label, as the format wants its intervals to cover the whole time.
TextGridTier IntervalTierFromSpans(const std::string& name, double start, double end,
                                   const std::vector<TextGridInterval>& spans);

}  // namespace vowelscope
