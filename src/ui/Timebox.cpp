/*
 * Turns the F0 box's wheel and left-button events into calls of the handlers the window sets, each
 * x passed through ToChart; a left press sets dragging, moves while it lasts go to the drag
 * handler and others to hover, and the release clears it.
 */
#include "ui/Timebox.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace vowelscope {

void TTimeBox::wheelEvent(QWheelEvent* event) {
  // A vertical wheel or a pad's vertical swipe; a sideways swipe scrolls as well.
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // Ignored when there is no motion or no handler, so the event can go on to the parent; 240
  // eighths gives 2.0 steps.
  if (delta == 0 || !onWheel) {
    event->ignore();
    return;
  }
  const bool zoom = (event->modifiers() & Qt::ControlModifier) != 0;
  onWheel(delta / 120.0, zoom, ToChart(event->position().x()));
  event->accept();
}

void TTimeBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return TPaintBox::mousePressEvent(event);
  dragging = true;
  if (onPress) onPress(ToChart(event->position().x()));
}

void TTimeBox::mouseMoveEvent(QMouseEvent* event) {
  const int x = ToChart(event->position().x());
  if (dragging && (event->buttons() & Qt::LeftButton)) {
    if (onDrag) onDrag(x);
  } else if (onHover) {
    onHover(x);
  }
}

void TTimeBox::mouseReleaseEvent(QMouseEvent* event) {
  // A release not following a press seen here goes to the base class.
  if (event->button() != Qt::LeftButton || !dragging) return TPaintBox::mouseReleaseEvent(event);
  dragging = false;
  if (onRelease) onRelease(ToChart(event->position().x()));
}

void TTimeBox::leaveEvent(QEvent* event) {
  if (onHover) onHover(-1);
  TPaintBox::leaveEvent(event);
}

}  // namespace vowelscope
