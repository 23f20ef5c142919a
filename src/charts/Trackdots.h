#pragma once
// The F0, F1 and F2 dots of one view of the lower chart, found once when the view changes and drawn by
// every paint after it. Zoomed out over a two-hour take the tracks hold about a million frames and a
// column may hold hundreds of dots, most on rows already covered: finding them costs far more than
// drawing what remains. The dots are kept as one bit per plot column, row and track, so the memory is
// that of the plot whatever the take, and a paint draws each column's runs of neighbouring rows as one
// rectangle each (the same pixels as their squares), a few thousand at most. A track that grew (a
// recording) is read on from where the last update stopped.
// No toolkit; everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/Formantvalue.h"

namespace vowelscope {

class FZeroResult;
struct FZeroView;

class TrackDots {
 public:
  enum class Kind : uint8_t { F1, F2, FZero };
  static constexpr int kKinds = 3;
  // Each dot is a square of 2 * kDotReach pixels round its point.
  static constexpr int kDotReach = 2;

  // The squares of neighbouring rows of one plot column and track: rows top ... bottom, both included,
  // relative to the plot's top edge; x relative to its left edge.
  struct Run {
    int x = 0;
    int top = 0;
    int bottom = 0;
    Kind kind = Kind::FZero;
    friend bool operator==(const Run&, const Run&) = default;
  };

  // Brings the dots up to `view` of a plot width x height (its F0 dots when view.showFZero, its formant
  // dots when it shows the spectrogram with a formant track): from scratch when the view, the plot or a
  // track is another, only the frames added since when a track grew. Tracks replaced in place (the same
  // vector with other values) must be announced with Forget.
  void Update(const std::shared_ptr<const FZeroResult>& result, const FZeroView& view, int width, int height);
  // The next Update starts from scratch.
  void Forget();
  // The dots of a view found now, for a paint that keeps none.
  static TrackDots Of(const FZeroResult* result, const FZeroView& view, int width, int height);

  // Whether the dots are those of this view, plot and tracks as they are now: a paint draws them then.
  bool IsFor(const FZeroResult* result, const FZeroView& view, int width, int height) const;

  // In the order they are drawn: column by column from the left the F1 and F2 dots of each column,
  // then so the F0 dots, each from the top.
  std::vector<Run> Runs() const;
  // Calls draw(run) for each run in that order, without a list.
  template <typename Draw>
  void ForEachRun(Draw&& draw) const;

 private:
  // What the dots depend on, besides the tracks' contents.
  struct Key {
    const FZeroResult* result = nullptr;
    const std::vector<FormantValue>* formants = nullptr;
    uint64_t windowFrames = 0;
    int scroll = 0;
    int width = 0;
    int height = 0;
    int displayMin = 0;
    int displayMax = 0;
    bool semitoneAxis = false;
    bool showFZero = false;
    double sampleRate = 0.0;
    double formantThreshold = 0.0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  static Key KeyOf(const FZeroResult* result, const FZeroView& view, int width, int height);
  // Frames of each track the view draws dots of, as they are now.
  static size_t FZeroCount(const FZeroResult* result, const FZeroView& view);
  static size_t FormantCount(const FZeroView& view);
  void Read(const FZeroResult* result, const FZeroView& view, int width, int height);
  void ReadFZero(const FZeroResult& result, const FZeroView& view, size_t count);
  void ReadFormants(const std::vector<FormantValue>& track, const FZeroView& view, size_t count);
  // Marks the dot at column x (0 ... width - 1) and row y; rows whose square lies wholly outside the
  // plot are left out.
  void Mark(Kind kind, int x, int y);
  // The first row from `row` on (an index into the bits) whose bit is `set`, or the row count.
  int Next(size_t column, int row, bool set) const;

  std::shared_ptr<const FZeroResult> held;  // so that no other result can come at its address
  Key key;
  bool valid = false;
  size_t fzeroRead = 0;    // frames of the F0 track read so far
  size_t formantRead = 0;  // blocks of the formant track read so far
  int rows = 0;            // rows kept per column: -kDotReach + 1 ... height + kDotReach - 1
  size_t words = 0;        // 64-bit words per column and kind
  std::vector<uint64_t> bits;  // column after column, each kind after kind
  std::vector<uint8_t> marked; // per column, a bit per kind with any dot
};

template <typename Draw>
void TrackDots::ForEachRun(Draw&& draw) const {
  if (!valid) return;
  // The formant dots under the F0 dots, as the F0 dots lie over everything.
  for (const auto& [from, to] : {std::pair<int, int>{0, 2}, std::pair<int, int>{2, 3}}) {
    for (int x = 0; x < key.width; ++x) {
      const uint8_t any = marked[static_cast<size_t>(x)];
      for (int k = from; k < to; ++k) {
        if ((any & (1u << k)) == 0) continue;
        const size_t column = (static_cast<size_t>(x) * kKinds + static_cast<size_t>(k)) * words;
        for (int row = Next(column, 0, true); row < rows;) {
          const int end = Next(column, row, false);
          draw(Run{x, row - kDotReach + 1, end - kDotReach, static_cast<Kind>(k)});
          row = Next(column, end, true);
        }
      }
    }
  }
}

}  // namespace vowelscope
