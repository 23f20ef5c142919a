#include "charts/Timeview.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vowelscope {

namespace {

// Columns are counted in int (they become a scroll bar's range), so a take is never drawn wider than
// this many columns whatever the zoom.
constexpr int64_t kMostColumns = std::numeric_limits<int>::max() / 2;

}  // namespace

void TimeView::SetTake(uint64_t frames, double sampleRate) {
  length = frames;
  if (sampleRate > 0.0) rate = sampleRate;
  windowFrames = kDefaultWindowFrames;
  SetWindow(windowFrames);
  scroll = 0;
}

void TimeView::SetPlotWidth(int pixels) {
  width = std::max(pixels, 0);
  SetWindow(windowFrames);
  SetScroll(scroll);
}

uint64_t TimeView::GetMinWindowFrames() const {
  const uint64_t narrowest = std::max<uint64_t>(static_cast<uint64_t>(std::lround(rate * kNarrowestSeconds)), 1);
  // Never so narrow that the take's columns overflow the scroll bar.
  const uint64_t bound = width > 0 ? static_cast<uint64_t>(width) * length / kMostColumns + 1 : 1;
  return std::max(narrowest, bound);
}

uint64_t TimeView::GetMaxWindowFrames() const {
  return std::max({length, kDefaultWindowFrames, GetMinWindowFrames()});
}

void TimeView::SetWindow(uint64_t frames) {
  windowFrames = std::clamp(frames, GetMinWindowFrames(), GetMaxWindowFrames());
}

int64_t TimeView::GetColumns() const {
  if (width <= 0 || windowFrames == 0) return 0;
  return static_cast<int64_t>(static_cast<uint64_t>(width) * length / windowFrames);
}

int TimeView::GetMaxScroll() const {
  return static_cast<int>(std::max<int64_t>(GetColumns() - width + 1, 0));
}

void TimeView::SetScroll(int64_t column) {
  scroll = static_cast<int>(std::clamp<int64_t>(column, 0, GetMaxScroll()));
}

uint64_t TimeView::FrameAt(int x) const {
  if (width <= 0) return 0;
  const int64_t column = static_cast<int64_t>(scroll) + x;
  if (column <= 0) return 0;
  const uint64_t frame = static_cast<uint64_t>(column) * windowFrames / static_cast<uint64_t>(width);
  return std::min(frame, length);
}

int64_t TimeView::ColumnOf(uint64_t frame) const {
  if (windowFrames == 0) return 0;
  // Through long double: frame * width stays exact for any take a recording can hold.
  const auto column = static_cast<int64_t>(static_cast<long double>(frame) * width / windowFrames);
  return column - scroll;
}

TimeView::Stretch TimeView::StretchBetween(int x0, int x1) const {
  return Stretch{FrameAt(std::min(x0, x1)), FrameAt(std::max(x0, x1))};
}

bool TimeView::ZoomBy(double factor, int anchor) {
  if (!(factor > 0.0) || width <= 0) return false;
  const uint64_t before = windowFrames;
  // The anchor's position in frames, before any rounding of the new zoom.
  const long double anchorFrame = (static_cast<long double>(scroll) + anchor) * windowFrames / width;
  SetWindow(static_cast<uint64_t>(std::llround(static_cast<double>(windowFrames) * factor)));
  if (windowFrames == before) return false;
  SetScroll(std::llround(static_cast<double>(anchorFrame * width / windowFrames) - anchor));
  return true;
}

void TimeView::ZoomWhole() {
  SetWindow(GetMaxWindowFrames());
  SetScroll(0);
}

void TimeView::ZoomTo(uint64_t first, uint64_t last) {
  if (last < first) std::swap(first, last);
  last = std::min(last, length);
  first = std::min(first, last);
  SetWindow(last - first);
  // A stretch narrower than the narrowest zoom stands in the middle of the width.
  const uint64_t slack = windowFrames > last - first ? (windowFrames - (last - first)) / 2 : 0;
  const uint64_t start = first > slack ? first - slack : 0;
  if (width <= 0) return;
  // The column holding the stretch's first frame stands at the plot's left edge.
  SetScroll(static_cast<int64_t>(static_cast<long double>(start) * width / windowFrames));
}

}  // namespace vowelscope
