#pragma once
// The small widgets of the main window that draw themselves: paint boxes whose picture comes from the
// window's paint handlers, and the level panel with its fixed scale beside the stretching meter.

#include <QFrame>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <iterator>

class QLabel;
class QProgressBar;
class QTimer;

namespace vowelscope {

// A widget that paints only through its handler. It covers its whole area, so the toolkit need not
// erase it first.
// The charts are laid out in chart pixels, the pixels of the design's type size; the box enlarges the
// picture by the desktop's font scale (see DesktopFontScale), so that at a larger type a chart's labels
// grow together with the margins that hold them and its marks, as one picture.
class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  using PaintHandler = std::function<void(QPainter&)>;

  explicit TPaintBox(QWidget* parent = nullptr);
  void SetOnPaint(PaintHandler handler) { onPaint = std::move(handler); }

  // Box pixels per chart pixel, fixed when the box is made (as the window's fonts are).
  double ChartScale() const { return chartScale; }
  // The box's size in chart pixels, rounded up so that the picture covers the whole box.
  int ChartWidth() const;
  int ChartHeight() const;
  // The chart pixel under a position in the box.
  int ToChart(double boxPixels) const;
  QPoint ToChart(const QPointF& position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaintHandler onPaint;
  double chartScale;
};

// A frame that reports its resizes (the F0 chart rebuilds its waveform for a new width).
class TResizePanel : public QFrame {
  Q_OBJECT

 public:
  explicit TResizePanel(QWidget* parent = nullptr) : QFrame(parent) {}
  void SetOnResize(std::function<void()> handler) { onResize = std::move(handler); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onResize;
};

// The level meter's panel: the vertical bar (0 to 90 dB) follows the panel's height, and the scale
// labels and their marks are placed from the bar's geometry at every size, so they always read true.
// Its design pixels grow with the desktop's type (Scaled), as the labels do.
class TLevelPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 80;  // at the design's type size
  static constexpr int kMaximum = 90;

  explicit TLevelPanel(QWidget* parent = nullptr);

  // A bar value for a power in dB: truncated and kept within 0 ... 90 (also for -inf and NaN).
  static int LevelOf(double power);
  // Moves the bar (on the user-interface thread: the window hands levels over in its messages).
  void SetLevel(int value);

  // A recorded block's loudest sample, as a magnitude on the 16-bit scale. One at full scale lights the
  // clip mark, a red mark over the top of the bar, which stays lit until kClipHold has passed without
  // another: the input is too loud, and the measurements of clipped blocks are not to be trusted.
  void NotePeak(int peak, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  bool IsClipLit() const;
  static constexpr int kFullScale = 32767;
  static constexpr std::chrono::milliseconds kClipHold{1000};

  // The scale's values, top to bottom.
  static constexpr int kScaleValues[] = {80, 60, 40, 20, 0};

  // The panel's y at which the bar's fill ends for `value` dB; the scale's labels are centred there.
  int ValueY(int value) const;

  QProgressBar* pbrLevel = nullptr;
  QLabel* scaleLabels[std::size(kScaleValues)] = {};
  QWidget* lblClip = nullptr;
  // Puts the mark out once the hold has passed with no more blocks (the recording ended meanwhile).
  QTimer* tmrClip = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PlaceScale();

  std::chrono::steady_clock::time_point clipUntil;
};

}  // namespace vowelscope
