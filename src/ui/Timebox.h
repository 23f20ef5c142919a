#pragma once
// The F0 chart's paint box, which also hands the mouse to the window: the wheel (scroll, or zoom with
// Ctrl), and a press, the moves while the left button is held, and the release, in chart pixels.

#include <QPointF>

#include <functional>

#include "ui/Chartboxes.h"

namespace vowelscope {

class TTimeBox : public TPaintBox {
 public:
  // `steps` are wheel notches (120 eighths of a degree each; fractions from fine wheels and pads),
  // positive away from the user; `zoom` when Ctrl was held.
  using WheelHandler = std::function<void(double steps, bool zoom, int x)>;
  // x of the press, the move or the release.
  using MouseHandler = std::function<void(int x)>;

  explicit TTimeBox(QWidget* parent = nullptr) : TPaintBox(parent) { setMouseTracking(true); }

  void SetOnWheel(WheelHandler handler) { onWheel = std::move(handler); }
  void SetOnPress(MouseHandler handler) { onPress = std::move(handler); }
  void SetOnDrag(MouseHandler handler) { onDrag = std::move(handler); }
  void SetOnRelease(MouseHandler handler) { onRelease = std::move(handler); }
  // The mouse moved over the box with no button held, or left it (x is then -1).
  void SetOnHover(MouseHandler handler) { onHover = std::move(handler); }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  WheelHandler onWheel;
  MouseHandler onPress, onDrag, onRelease, onHover;
  bool dragging = false;
};

}  // namespace vowelscope
