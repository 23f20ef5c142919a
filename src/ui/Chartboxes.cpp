/*
 * Implements the main window's self-drawing widgets. A paint box scales its painter by the desktop
 * font scale and hands it to the window's handler, so charts draw in chart pixels. The resize
 * frame only forwards its resizes. The level panel sets its bar's geometry when made and on every
 * resize, then calls PlaceScale. PlaceScale places the clip mark and the scale labels from that
 * geometry through ValueY, and paintEvent draws the tick marks at the same heights, so labels,
 * marks and fill always agree.
 */
#include "ui/Chartboxes.h"

#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "ui/Dialogfont.h"

namespace vowelscope {

namespace {

const QColor kScaleGrey(128, 128, 128);

// Design pixels, at 9 pt; the panel scales them with the desktop's type.
constexpr int kBarLeft = 8;
constexpr int kBarTop = 4;
constexpr int kBarWidth = 40;
constexpr int kBarBelow = 2;
constexpr int kMarkX = 52;
constexpr int kMarkLength = 5;
constexpr int kLabelRight = 78;  // labels are right-aligned here, beside the marks
constexpr int kUnitX = 56;
constexpr int kBarFrame = 2;  // the bar's frame, inside which its fill moves
constexpr int kClipHeight = 8;
const QColor kClipRed(230, 0, 0);

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), chartScale(DesktopFontScale()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

// Rounded up so the chart covers a partial last pixel: a width of 101 at scale 1.25 is 80.8,
// giving 81.
int TPaintBox::ChartWidth() const { return static_cast<int>(std::ceil(width() / chartScale)); }

int TPaintBox::ChartHeight() const { return static_cast<int>(std::ceil(height() / chartScale)); }

// Floored, so a position 9.9 box pixels in at scale 1.25 (7.92) falls in chart pixel 7.
int TPaintBox::ToChart(double boxPixels) const { return static_cast<int>(std::floor(boxPixels / chartScale)); }

QPoint TPaintBox::ToChart(const QPointF& position) const { return QPoint(ToChart(position.x()), ToChart(position.y())); }

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The handler then draws in chart pixels; at scale 1.0 the painter is left untouched.
  if (chartScale != 1.0) painter.scale(chartScale, chartScale);
  if (onPaint) onPaint(painter);
}

void TResizePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (onResize) onResize();
}

TLevelPanel::TLevelPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlLevel"));
  setFixedWidth(Scaled(kWidth));
  pbrLevel = new QProgressBar(this);
  pbrLevel->setObjectName(QStringLiteral("pbrLevel"));
  pbrLevel->setOrientation(Qt::Vertical);
  pbrLevel->setRange(0, kMaximum);
  pbrLevel->setValue(0);
  pbrLevel->setTextVisible(false);
  // The height is provisional until resizeEvent sets it from the panel's height: 391 is the design
  // height of 397 less 4 above and 2 below.
  pbrLevel->setGeometry(Scaled(kBarLeft), Scaled(kBarTop), Scaled(kBarWidth), 391);

  QPalette grey = palette();
  grey.setColor(QPalette::WindowText, kScaleGrey);
  auto* unit = new QLabel(QStringLiteral("(dB)"), this);
  unit->setPalette(grey);
  unit->move(Scaled(kUnitX), Scaled(kBarTop));
  for (size_t i = 0; i < std::size(kScaleValues); ++i) {
    scaleLabels[i] = new QLabel(QString::number(kScaleValues[i]), this);
    scaleLabels[i]->adjustSize();
  }
  // Made after the bar, so that it lies over the bar's top.
  lblClip = new QWidget(this);
  lblClip->setObjectName(QStringLiteral("lblClip"));
  lblClip->setToolTip(QStringLiteral("入力が大きすぎて振り切れています。マイクの音量を下げてください。"));
  QPalette red = lblClip->palette();
  red.setColor(QPalette::Window, kClipRed);
  lblClip->setPalette(red);
  lblClip->setAutoFillBackground(true);
  lblClip->hide();
  tmrClip = new QTimer(this);
  tmrClip->setSingleShot(true);
  connect(tmrClip, &QTimer::timeout, lblClip, &QWidget::hide);
  // Needs the bar's geometry and the labels' sizes (adjustSize) set first, since it places
  // everything from them.
  PlaceScale();
}

// Each full-scale peak pushes clipUntil forward and restarts the timer. A quieter block puts the
// mark out only once the hold has passed. The timer puts it out when no more blocks arrive.
void TLevelPanel::NotePeak(int peak, std::chrono::steady_clock::time_point now) {
  if (peak >= kFullScale) {
    clipUntil = now + kClipHold;
    lblClip->show();
    tmrClip->start(kClipHold);
  } else if (!lblClip->isHidden() && now >= clipUntil) {
    lblClip->hide();
  }
}

bool TLevelPanel::IsClipLit() const { return !lblClip->isHidden(); }

int TLevelPanel::ValueY(int value) const {
  // The fill's top for `value`: the bar's inside spans 0 dB at its bottom to 90 dB at its top.
  const QRect bar = pbrLevel->geometry();
  const int inside = std::max(0, bar.height() - 2 * kBarFrame);
  // For example, 60 dB in an inside of 100 pixels gives a share of 1 - 60/90 = 0.333, so 33 pixels
  // below the inside's top.
  const double share = 1.0 - std::clamp(value, 0, kMaximum) / static_cast<double>(kMaximum);
  return bar.top() + kBarFrame + static_cast<int>(std::lround(share * inside));
}

void TLevelPanel::PlaceScale() {
  const QRect bar = pbrLevel->geometry();
  // The mark lies within the bar's frame, and its width is never negative for a narrow bar.
  lblClip->setGeometry(bar.left() + kBarFrame, bar.top() + kBarFrame, std::max(0, bar.width() - 2 * kBarFrame),
                       Scaled(kClipHeight));
  for (size_t i = 0; i < std::size(kScaleValues); ++i) {
    QLabel* label = scaleLabels[i];
    // Each label's right edge is at kLabelRight, and the label is centred vertically on its
    // value's y.
    label->move(Scaled(kLabelRight) - label->width(), ValueY(kScaleValues[i]) - label->height() / 2);
  }
  update();
}

int TLevelPanel::LevelOf(double power) {
  if (std::isnan(power)) return 0;
  // Truncated, then clamped: 45.9 gives 45, -3 and -inf give 0, +inf gives 90. NaN is caught
  // before, since clamping it yields no defined level.
  return static_cast<int>(std::clamp(std::trunc(power), 0.0, static_cast<double>(kMaximum)));
}

void TLevelPanel::SetLevel(int value) {
  // The bar ignores values outside its range, so they are brought into it here.
  pbrLevel->setValue(std::clamp(value, 0, kMaximum));
}

void TLevelPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // 4 pixels above the bar and 2 below it, as at the design height of 397.
  pbrLevel->setGeometry(Scaled(kBarLeft), Scaled(kBarTop), Scaled(kBarWidth),
                        std::max(0, event->size().height() - Scaled(kBarTop) - Scaled(kBarBelow)));
  PlaceScale();
}

void TLevelPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(kScaleGrey);
  for (int value : kScaleValues) {
    if (value == 0) continue;  // the bar's own bottom edge marks 0
    const int y = ValueY(value);
    // Less one, since drawLine includes both end points, so the mark spans exactly kMarkLength
    // pixels.
    painter.drawLine(Scaled(kMarkX), y, Scaled(kMarkX) + Scaled(kMarkLength) - 1, y);
  }
}

}  // namespace vowelscope
