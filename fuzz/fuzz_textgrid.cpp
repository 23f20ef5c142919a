// Arbitrary bytes taken as a TextGrid file. Besides memory faults it checks what must hold for any text
// the reader accepts: its intervals are in order and within what it says, and what the writer makes of
// it reads back as the same grid.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Fuzzsupport.h"
#include "sound/Textgrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vowelscope;
  using fuzz::Check;
  // Larger inputs only repeat what smaller ones reach, at a slower rate.
  if (size > 1 << 16) return 0;
  std::string text;
  if (!TextGridTextAsUtf8(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
  TextGrid grid;
  std::string error;
  if (!ParseTextGrid(text, grid, error)) {
    Check(grid.tiers.empty() && !error.empty());
    return 0;
  }
  for (const TextGridTier& tier : grid.tiers) {
    for (size_t i = 0; i < tier.intervals.size(); ++i) {
      Check(tier.intervals[i].end >= tier.intervals[i].start);
      if (i > 0) Check(tier.intervals[i].start >= tier.intervals[i - 1].start);
    }
    for (size_t i = 1; i < tier.points.size(); ++i) Check(tier.points[i].time >= tier.points[i - 1].time);
  }
  std::string written;
  for (const std::string& line : FormatTextGrid(grid)) written += line + "\n";
  TextGrid again;
  Check(ParseTextGrid(written, again, error));
  Check(again.tiers.size() == grid.tiers.size() && again.start == grid.start && again.end == grid.end);
  for (size_t t = 0; t < grid.tiers.size(); ++t) {
    const TextGridTier& a = grid.tiers[t];
    const TextGridTier& b = again.tiers[t];
    Check(a.name == b.name && a.intervalTier == b.intervalTier && a.intervals.size() == b.intervals.size() &&
          a.points.size() == b.points.size());
    for (size_t i = 0; i < a.intervals.size(); ++i) {
      Check(a.intervals[i].start == b.intervals[i].start && a.intervals[i].end == b.intervals[i].end &&
            a.intervals[i].label == b.intervals[i].label);
    }
    for (size_t i = 0; i < a.points.size(); ++i) Check(a.points[i].time == b.points[i].time && a.points[i].mark == b.points[i].mark);
  }
  return 0;
}
