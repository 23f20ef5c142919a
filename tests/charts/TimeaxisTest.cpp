#include "charts/Timeaxis.h"

#include <gtest/gtest.h>

#include <string>

namespace vowelscope {
namespace {

TEST(TimeAxis, LabelsReadSecondsBelowAMinuteAndMinutesAndSecondsFromThenOn) {
  struct Case {
    double seconds, step;
    bool minutes;
    const char* label;
  } cases[] = {
      {0.0, 0.2, false, "0.0"},        {1.4, 0.2, false, "1.4"},       {2.0, 1.0, false, "2"},
      {0.125, 0.005, false, "0.125"},  {59.99, 0.1, false, "60.0"},    {61.5, 0.5, true, "1:01.5"},
      {59.96, 0.1, true, "1:00.0"},    {3599.0, 1.0, true, "59:59"},   {7200.0, 600.0, true, "120:00"},
      {65.05, 0.01, true, "1:05.05"},  {0.3, 0.1, true, "0:00.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeLabel(c.seconds, c.step, c.minutes), c.label) << c.seconds;
  EXPECT_STREQ(TimeUnit(false), "s");
  EXPECT_STREQ(TimeUnit(true), "m:s");
}

// From a tenth of a second to two hours across 870 pixels, labels at least 70 pixels apart but never
// more than two and a half times that, and the labelled step a whole number of ticks.
TEST(TimeAxis, StepsKeepLabelsApartAtEveryZoom) {
  for (double span : {0.1, 0.25, 0.7, 2.0, 9.0, 40.0, 100.0, 600.0, 1800.0, 7200.0}) {
    const AxisSteps steps = TimeAxisSteps(span, 870, 70);
    const double label = steps.step * steps.majorEvery;
    const double pixels = label * 870 / span;
    EXPECT_GE(pixels, 70.0 - 1e-6) << span;
    EXPECT_LE(pixels, 70.0 * 2.6) << span;
    EXPECT_GE(steps.majorEvery, 2) << span;
  }
  const AxisSteps twoSeconds = TimeAxisSteps(2.0, 870, 70);
  EXPECT_DOUBLE_EQ(twoSeconds.step, 0.1);
  EXPECT_EQ(twoSeconds.majorEvery, 2);
  // Nothing to lay out: one unit, no division by zero.
  EXPECT_DOUBLE_EQ(TimeAxisSteps(0.0, 870, 70).step, 1.0);
  EXPECT_DOUBLE_EQ(ValueAxisSteps(100.0, 0, 20).step, 1.0);
  // Hz: 60 ... 1000 Hz over 152 pixels with labels 24 pixels apart are 200 Hz labels, 100 Hz ticks.
  const AxisSteps hz = ValueAxisSteps(940.0, 152, 24);
  EXPECT_DOUBLE_EQ(hz.step * hz.majorEvery, 200.0);
}

}  // namespace
}  // namespace vowelscope
