/*
 * Paints each chart into a new RGB32 image of the given size by wrapping a QPainter on the image
 * in a QtCanvas and calling the chart's Paint with the image's width and height.
 */
#include "ui/Chartimage.h"

#include <QPainter>

#include "ui/QtCanvas.h"

namespace vowelscope {

QImage RenderFormantChartImage(FormantChart& chart, QSize size, const std::vector<FormantValue>& trail,
                               const FormantView& view, const Regions* regions) {
  QImage image(size, QImage::Format_RGB32);
  // A zero-sized or unallocatable image is null and is returned as it is, with no painter opened
  // on it.
  if (image.isNull()) return image;
  QPainter painter(&image);
  QtCanvas canvas(painter);
  chart.Paint(canvas, size.width(), size.height(), trail, view, regions);
  return image;
}

QImage RenderFZeroChartImage(QSize size, const std::vector<WaveRender::PeakType>& peaks, const FZeroResult* result,
                             const FZeroView& view) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return image;
  QPainter painter(&image);
  QtCanvas canvas(painter);
  FZeroChart::Paint(canvas, size.width(), size.height(), peaks, result, view);
  return image;
}

}  // namespace vowelscope
