#pragma once
// What the formant chart reads out under the mouse: the F1 and F2 that a dot at that pixel would have,
// and the guide whose ellipse lies nearest (a name to compare a dot with, even between ellipses).

#include <optional>
#include <string>

#include "charts/Canvas.h"
#include "charts/Formantchart.h"

namespace vowelscope {

class Regions;

struct FormantReading {
  double f1 = 0.0;  // Hz
  double f2 = 0.0;
  std::string guide;  // the nearest guide's caption; empty without a set
};

// The reading at a pixel of a plot of width x height (its top-left corner the origin), the inverse of
// FormantView::Map at the pixel's middle; nothing outside the plot or for an empty view. `regions`
// (the selected set, as drawn) may be null.
std::optional<FormantReading> FormantReadingAt(Point pixel, int width, int height, const FormantView& view,
                                               const Regions* regions);

// "F1 520 Hz  F2 1380 Hz  近いガイド: a", the guide left out when there is none.
std::string FormantReadingText(const FormantReading& reading);

}  // namespace vowelscope
