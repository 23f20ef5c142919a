#include "charts/Timeaxis.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <initializer_list>

namespace vowelscope {

namespace {

// Decimals that write every multiple of `step` exactly (steps come from the 1-2-5 series).
int DecimalsOf(double step) {
  int decimals = 0;
  for (double s = step; decimals < 6 && std::fabs(s - std::round(s)) > 1e-6 * s; s *= 10.0) ++decimals;
  return decimals;
}

AxisSteps Pick(double span, int pixels, int minLabelPixels, bool time) {
  AxisSteps steps;
  if (!(span > 0.0) || pixels <= 0) return steps;
  const double least = span * std::max(minLabelPixels, 1) / pixels;  // units between labels at least
  if (time && least > 5.0) {
    // Past five seconds the steps follow the clock: labels and how many ticks each one spans.
    struct ClockStep {
      double label;
      int majorEvery;
    };
    for (const ClockStep candidate : {ClockStep{10.0, 5}, ClockStep{15.0, 3}, ClockStep{30.0, 3}, ClockStep{60.0, 6},
                                      ClockStep{120.0, 2}, ClockStep{300.0, 5}, ClockStep{600.0, 5},
                                      ClockStep{900.0, 3}, ClockStep{1800.0, 3}, ClockStep{3600.0, 6}}) {
      if (candidate.label >= least) {
        steps.majorEvery = candidate.majorEvery;
        steps.step = candidate.label / candidate.majorEvery;
        return steps;
      }
    }
    steps.majorEvery = 2;
    steps.step = std::ceil(least / 3600.0) * 3600.0 / 2.0;
    return steps;
  }
  const double decade = std::pow(10.0, std::floor(std::log10(least)));
  for (double mantissa : {1.0, 2.0, 5.0, 10.0}) {
    const double label = mantissa * decade;
    if (label >= least * (1.0 - 1e-9)) {
      // Minor ticks at a fifth of a 1 or 10 step, at a half of a 2 step, at a fifth of a 5 step.
      steps.majorEvery = mantissa == 2.0 ? 2 : 5;
      steps.step = label / steps.majorEvery;
      return steps;
    }
  }
  return steps;
}

}  // namespace

AxisSteps TimeAxisSteps(double spanSeconds, int pixels, int minLabelPixels) {
  return Pick(spanSeconds, pixels, minLabelPixels, true);
}

AxisSteps ValueAxisSteps(double span, int pixels, int minLabelPixels) {
  return Pick(span, pixels, minLabelPixels, false);
}

std::string TimeLabel(double seconds, double step, bool minutes) {
  const int decimals = DecimalsOf(step);
  // Rounded once to the step's decimals, so that 59.99 never reads "0:60.0".
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(seconds * scale) / scale;
  char text[48];
  if (!minutes) {
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
  }
  const bool negative = rounded < 0.0;
  const double magnitude = std::fabs(rounded);
  const long long wholeMinutes = static_cast<long long>(std::floor(magnitude / 60.0 + 1e-9));
  double rest = magnitude - 60.0 * static_cast<double>(wholeMinutes);
  if (rest < 0.0) rest = 0.0;
  std::snprintf(text, sizeof text, "%s%lld:%0*.*f", negative ? "-" : "", wholeMinutes, decimals > 0 ? decimals + 3 : 2,
                decimals, rest);
  return text;
}

}  // namespace vowelscope
