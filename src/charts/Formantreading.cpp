#include "charts/Formantreading.h"

#include <cmath>
#include <utility>

#include "charts/Guideellipse.h"
#include "config/Regionslist.h"

namespace vowelscope {

std::optional<FormantReading> FormantReadingAt(Point pixel, int width, int height, const FormantView& view,
                                               const Regions* regions) {
  if (view.IsEmpty() || pixel.x < 0 || pixel.y < 0 || pixel.x >= width || pixel.y >= height) return std::nullopt;
  // Map's steps backwards: the screen's x and its y counted up from the bottom, unswapped, then each
  // reversal undone, giving the whole pixel Map truncated to; the reading is that pixel's middle.
  double a = pixel.x;
  double b = height - pixel.y;
  if (view.swapXY) std::swap(a, b);
  const double lengthF1 = view.swapXY ? height : width;
  const double lengthF2 = view.swapXY ? width : height;
  if (view.f1Reverse) a = lengthF1 - a;
  if (view.f2Reverse) b = lengthF2 - b;
  a += 0.5;
  b += 0.5;
  FormantReading reading;
  reading.f1 = view.f1Min + a / lengthF1 * (view.f1Max - view.f1Min);
  reading.f2 = view.f2Min + b / lengthF2 * (view.f2Max - view.f2Min);
  if (regions != nullptr) {
    const int nearest = GuideEllipse::NearestRegion(*regions, view, width, height, pixel);
    if (nearest >= 0) reading.guide = regions->GetRegion(nearest)->Caption;
  }
  return reading;
}

std::string FormantReadingText(const FormantReading& reading) {
  std::string text = "F1 " + std::to_string(std::lround(reading.f1)) + " Hz  F2 " +
                     std::to_string(std::lround(reading.f2)) + " Hz";
  if (!reading.guide.empty()) text += "  近いガイド: " + reading.guide;
  return text;
}

}  // namespace vowelscope
