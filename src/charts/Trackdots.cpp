#include "charts/Trackdots.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "analysis/Fzero.h"
#include "charts/Fzerochart.h"
#include "charts/Spectrogram.h"
#include "engine/Engine.h"
#include "sound/Recordingformat.h"

namespace vowelscope {

namespace {

// Frame `position` in columns at the chart's scale, as the chart places its cursor.
int64_t ColumnOf(int plotWidth, uint64_t position, uint64_t windowFrames) {
  if (windowFrames == 0) return 0;
  return static_cast<int64_t>(static_cast<uint64_t>(plotWidth) * position / windowFrames);
}

}  // namespace

TrackDots::Key TrackDots::KeyOf(const FZeroResult* result, const FZeroView& view, int width, int height) {
  Key k;
  k.result = view.showFZero ? result : nullptr;
  k.formants = view.spectrogram != nullptr ? view.formants : nullptr;
  k.windowFrames = view.windowFrames;
  k.scroll = view.scrollPosition;
  k.width = width;
  k.height = height;
  k.displayMin = view.displayMin;
  k.displayMax = view.displayMax;
  k.semitoneAxis = view.semitoneAxis;
  k.showFZero = view.showFZero;
  k.sampleRate = view.sampleRate;
  k.formantThreshold = view.formantThreshold;
  return k;
}

size_t TrackDots::FZeroCount(const FZeroResult* result, const FZeroView& view) {
  return view.showFZero && result != nullptr ? result->values.size() : 0;
}

size_t TrackDots::FormantCount(const FZeroView& view) {
  if (view.spectrogram == nullptr || view.formants == nullptr) return 0;
  // While a recording adds to the track only its published blocks may be looked at, not its size.
  return view.formantCount != FZeroView::kWholeTrack ? view.formantCount : view.formants->size();
}

void TrackDots::Forget() {
  valid = false;
  held.reset();
}

bool TrackDots::IsFor(const FZeroResult* result, const FZeroView& view, int width, int height) const {
  return valid && key == KeyOf(result, view, width, height) && fzeroRead == FZeroCount(result, view) &&
         formantRead == FormantCount(view);
}

void TrackDots::Update(const std::shared_ptr<const FZeroResult>& result, const FZeroView& view, int width, int height) {
  if (held != result) valid = false;
  held = result;
  Read(result.get(), view, width, height);
}

TrackDots TrackDots::Of(const FZeroResult* result, const FZeroView& view, int width, int height) {
  TrackDots dots;
  dots.Read(result, view, width, height);
  return dots;
}

void TrackDots::Read(const FZeroResult* result, const FZeroView& view, int width, int height) {
  const Key now = KeyOf(result, view, width, height);
  const size_t fzeroCount = FZeroCount(result, view);
  const size_t formantCount = FormantCount(view);
  // A track that shrank is another one.
  if (!valid || !(key == now) || fzeroCount < fzeroRead || formantCount < formantRead) {
    key = now;
    valid = true;
    fzeroRead = 0;
    formantRead = 0;
    rows = std::max(height, 0) + 2 * kDotReach - 1;
    words = (static_cast<size_t>(rows) + 63) / 64;
    const size_t columns = static_cast<size_t>(std::max(width, 0));
    bits.assign(columns * kKinds * words, 0);
    marked.assign(columns, 0);
  }
  if (formantCount > formantRead) ReadFormants(*view.formants, view, formantCount);
  formantRead = formantCount;
  if (fzeroCount > fzeroRead) ReadFZero(*result, view, fzeroCount);
  fzeroRead = fzeroCount;
}

// Frame k of the F0 track lies k hops (whole samples, as the F0 pass steps) into the sound, so the dots
// are placed by samples like the waveform and the cursor, and stay on their sound however long the
// recording. A shift of no whole sample (or an empty display range) leaves them out.
void TrackDots::ReadFZero(const FZeroResult& result, const FZeroView& view, size_t count) {
  const int w = key.width;
  const int h = key.height;
  const int p = view.scrollPosition;
  const uint64_t hop = Engine::GetFZeroHop(result.frameShift);
  if (hop == 0 || view.windowFrames == 0 || w <= 0 || !view.RowOf(view.displayMax, h) || p < 0) return;
  const uint64_t width = static_cast<uint64_t>(w);
  // The first frame whose column is at least p.
  const uint64_t first = (static_cast<uint64_t>(p) * view.windowFrames + width * hop - 1) / (width * hop);
  // The column is worked out once per column, not per frame: far out a column holds hundreds of frames.
  int64_t column = -1;
  uint64_t nextColumnFrame = 0;  // the first frame of the column after `column`
  for (uint64_t i = std::max<uint64_t>(first, fzeroRead); i < count; ++i) {
    if (i >= nextColumnFrame) {
      column = ColumnOf(w, i * hop, view.windowFrames);
      if (column >= static_cast<int64_t>(p) + w) break;
      nextColumnFrame = (static_cast<uint64_t>(column + 1) * view.windowFrames + width * hop - 1) / (width * hop);
    }
    const FZeroValue& value = result.values[static_cast<size_t>(i)];
    if (!IsVoiced(value)) continue;
    const std::optional<int> row = view.RowOf(static_cast<double>(value.frequency), h);
    if (row) Mark(Kind::FZero, static_cast<int>(column - p), *row);
  }
}

// F1 and F2 of each block loud enough to be measured, at the block's middle, on the spectrogram's
// frequency scale: the dots lie on the dark formant bands when the analysis found them.
void TrackDots::ReadFormants(const std::vector<FormantValue>& track, const FZeroView& view, size_t count) {
  const int w = key.width;
  const int h = key.height;
  const int p = view.scrollPosition;
  if (view.windowFrames == 0 || p < 0 || w <= 0) return;
  const double rate = view.sampleRate > 0.0 ? view.sampleRate : FZeroChart::kWindowFrames / FZeroChart::kWindowSeconds;
  constexpr uint64_t kBlock = kRecordingBlockFrames;
  // The first block whose middle lies at or right of the plot's left edge.
  const uint64_t leftFrame = static_cast<uint64_t>(p) * view.windowFrames / static_cast<uint64_t>(w);
  const uint64_t first = leftFrame > kBlock / 2 ? (leftFrame - kBlock / 2) / kBlock : 0;
  // As for the F0 dots, the column is worked out once per column.
  int64_t column = -1;
  uint64_t nextColumnBlock = 0;  // the first block whose middle lies in a column after `column`
  for (uint64_t k = std::max<uint64_t>(first, formantRead); k < count; ++k) {
    if (k >= nextColumnBlock) {
      column = ColumnOf(w, k * kBlock + kBlock / 2, view.windowFrames);
      if (column >= static_cast<int64_t>(p) + w) break;
      const uint64_t nextFrame = (static_cast<uint64_t>(column + 1) * view.windowFrames + static_cast<uint64_t>(w) - 1) /
                                 static_cast<uint64_t>(w);
      nextColumnBlock = nextFrame > kBlock / 2 ? (nextFrame - kBlock / 2 + kBlock - 1) / kBlock : 0;
      nextColumnBlock = std::max(nextColumnBlock, k + 1);
    }
    if (column < p) continue;
    const FormantValue& value = track[static_cast<size_t>(k)];
    if (!(value.f1 > 0.0) || !(value.f2 > 0.0) || value.power < view.formantThreshold) continue;
    const int x = static_cast<int>(column - p);
    if (const std::optional<int> row = Spectrogram::RowOf(value.f1, h, rate)) Mark(Kind::F1, x, *row);
    if (const std::optional<int> row = Spectrogram::RowOf(value.f2, h, rate)) Mark(Kind::F2, x, *row);
  }
}

void TrackDots::Mark(Kind kind, int x, int y) {
  const int row = y + kDotReach - 1;
  if (row < 0 || row >= rows || x < 0 || x >= key.width) return;
  const auto k = static_cast<size_t>(kind);
  const size_t column = (static_cast<size_t>(x) * kKinds + k) * words;
  bits[column + static_cast<size_t>(row) / 64] |= uint64_t{1} << (row % 64);
  marked[static_cast<size_t>(x)] |= static_cast<uint8_t>(1u << k);
}

int TrackDots::Next(size_t column, int row, bool set) const {
  while (row < rows) {
    const uint64_t word = bits[column + static_cast<size_t>(row) / 64];
    // The bits from `row` on, those sought as ones.
    const uint64_t sought = (set ? word : ~word) >> (row % 64);
    if (sought != 0) return std::min(row + std::countr_zero(sought), rows);
    row = (row / 64 + 1) * 64;
  }
  return rows;
}

std::vector<TrackDots::Run> TrackDots::Runs() const {
  std::vector<Run> runs;
  ForEachRun([&](const Run& run) { runs.push_back(run); });
  return runs;
}

}  // namespace vowelscope
