#pragma once
// The formant view the practice tests judge on: one pixel per Hz on both axes (F1 0 .. 1000 to the
// right, F2 0 .. 1000 upward) on a 1000 x 1000 plot, so that pixel distances read as Hz.

#include "charts/Formantchart.h"

namespace vowelscope::charttest {

inline FormantView SquareView() {
  FormantView view;
  view.f1Min = 0;
  view.f1Max = 1000;
  view.f2Min = 0;
  view.f2Max = 1000;
  return view;
}

}  // namespace vowelscope::charttest
