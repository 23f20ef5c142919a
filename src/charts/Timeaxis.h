#pragma once
// Tick spacing and labels of the charts' time axes and of the F0 chart's frequency axis: a step from
// the 1-2-5 series (whole seconds and minutes for long stretches) chosen so that labels stand far
// enough apart at any zoom, and times written in seconds, or as m:ss.s from one minute on.

#include <string>

namespace vowelscope {

// The tick layout of one axis: labels at every `majorEvery`th tick of `step`.
struct AxisSteps {
  double step = 1.0;
  int majorEvery = 1;
};

// The smallest labelled step of the 1-2-5 series (for time, also 10 s, 15 s, 30 s and whole minutes)
// that puts labels at least `minLabelPixels` apart when `span` units fill `pixels`; the minor ticks
// divide it in five or two. A span or length that is not positive gives one unit.
AxisSteps TimeAxisSteps(double spanSeconds, int pixels, int minLabelPixels);
AxisSteps ValueAxisSteps(double span, int pixels, int minLabelPixels);

// "1.25" (seconds, with as many decimals as `step` needs) below one minute of `seconds` in the
// view, else "1:05.5" (minutes, seconds with the decimals the step needs). `minutes` chooses the form,
// so that all labels of one axis share it.
std::string TimeLabel(double seconds, double step, bool minutes);

// The unit shown beside a time axis whose labels are written as TimeLabel gives them.
inline const char* TimeUnit(bool minutes) { return minutes ? "m:s" : "s"; }

}  // namespace vowelscope
