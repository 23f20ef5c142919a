#pragma once
// Which stretch of a take the F0 chart shows: a zoom (frames of sound per plot width) and a scroll
// position (the column at the plot's left edge, in columns of the current zoom), with the arithmetic
// of zooming about a point, zooming to the whole take or to a stretch, scrolling, and turning plot
// columns into frames and back. The zoom runs from the whole take (or the default two seconds, when
// the take is shorter) down to 100 ms per width. No toolkit: the window owns one and feeds it its
// plot width, the take's length and the user's commands.

#include <cstdint>

namespace vowelscope {

class TimeView {
 public:
  static constexpr uint64_t kDefaultWindowFrames = 22050;  // two seconds at 11025 Hz
  static constexpr double kNarrowestSeconds = 0.1;

  // A new take (or none: 0 frames) at `sampleRate`: back to the default zoom at its start.
  void SetTake(uint64_t frames, double sampleRate);
  // The take grew (a recording): the zoom and the scroll stay.
  void SetLength(uint64_t frames) { length = frames; }
  void SetPlotWidth(int pixels);

  uint64_t GetLength() const { return length; }
  double GetSampleRate() const { return rate; }
  int GetPlotWidth() const { return width; }
  uint64_t GetWindowFrames() const { return windowFrames; }
  int GetScroll() const { return scroll; }
  // Columns of the whole take at the current zoom.
  int64_t GetColumns() const;
  // The largest scroll position: the last page starts one plot width before the take's end.
  int GetMaxScroll() const;

  // Moves the left edge to `column`, kept between 0 and the largest position.
  void SetScroll(int64_t column);
  void ScrollBy(int64_t columns) { SetScroll(static_cast<int64_t>(scroll) + columns); }

  // Multiplies the frames per width by `factor` (below 1 zooms in), keeping the frame under plot
  // column `anchor` where it is as far as the limits allow. False when the zoom did not change.
  bool ZoomBy(double factor, int anchor);
  // The whole take in one width.
  void ZoomWhole();
  // The frames first ... last - 1 across the width (at least 100 ms, centred on the stretch then).
  void ZoomTo(uint64_t first, uint64_t last);

  // The frame at the left edge of plot column `x` (x may lie outside the plot), within 0 ... length.
  uint64_t FrameAt(int x) const;
  // The plot column of `frame`: negative left of the plot, GetPlotWidth() and beyond right of it.
  int64_t ColumnOf(uint64_t frame) const;

  // The frames between plot columns x0 and x1, in either order: from the left edge of the left one to
  // the left edge of the right one, within the take.
  struct Stretch {
    uint64_t first = 0;
    uint64_t last = 0;  // excluded
    friend bool operator==(const Stretch&, const Stretch&) = default;
  };
  Stretch StretchBetween(int x0, int x1) const;

  uint64_t GetMinWindowFrames() const;
  uint64_t GetMaxWindowFrames() const;

 private:
  void SetWindow(uint64_t frames);

  uint64_t length = 0;
  double rate = 11025.0;
  int width = 0;
  uint64_t windowFrames = kDefaultWindowFrames;
  int scroll = 0;
};

}  // namespace vowelscope
