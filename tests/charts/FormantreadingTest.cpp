/*
 * Tests that FormantReadingAt undoes FormantView::Map under every orientation and that it names
 * the nearest enabled guide from a Regions list. Each case maps a known F1/F2 pair to a pixel with
 * Map, reads that pixel back, and compares the values and the named guide. FormantReadingText then
 * shows how a reading is formatted, with the guide appended only when it is non-empty.
 */
#include "charts/Formantreading.h"

#include <gtest/gtest.h>

#include "config/Regionslist.h"

namespace vowelscope {
namespace {

// The reading at a pixel is the value whose dot the chart draws there, in every orientation.
TEST(FormantReading, IsTheInverseOfTheChartsMappingInEveryOrientation) {
  // The three nested loops cover all eight combinations of the swap, F1-reverse and F2-reverse
  // flags.
  for (int swap = 0; swap < 2; ++swap) {
    for (int f1Reverse = 0; f1Reverse < 2; ++f1Reverse) {
      for (int f2Reverse = 0; f2Reverse < 2; ++f2Reverse) {
        FormantView view;
        view.swapXY = swap != 0;
        view.f1Reverse = f1Reverse != 0;
        view.f2Reverse = f2Reverse != 0;
        for (const auto& [f1, f2] : {std::pair{350.0, 2200.0}, std::pair{720.0, 1150.0}, std::pair{240.0, 3900.0}}) {
          Point pixel;
          ASSERT_TRUE(view.Map(f1, f2, 780, 361, pixel));
          const std::optional<FormantReading> reading = FormantReadingAt(pixel, 780, 361, view, nullptr);
          ASSERT_TRUE(reading.has_value());
          // One pixel spans 1000 / 780 Hz of F1 and 3500 / 361 Hz of F2 (or their swap).
          EXPECT_NEAR(reading->f1, f1, 3500.0 / 361) << swap << f1Reverse << f2Reverse;
          EXPECT_NEAR(reading->f2, f2, 3500.0 / 361) << swap << f1Reverse << f2Reverse;
          // With nullptr passed instead of a Regions list, no guide can be named.
          EXPECT_TRUE(reading->guide.empty());
        }
      }
    }
  }
  FormantView view;
  // x equal to the width, 780, is one past the last column (0 ... 779).
  EXPECT_FALSE(FormantReadingAt(Point{780, 10}, 780, 361, view, nullptr).has_value()) << "right of the plot";
  EXPECT_FALSE(FormantReadingAt(Point{10, -1}, 780, 361, view, nullptr).has_value()) << "above it";
  // Setting f1Max equal to f1Min leaves an F1 range of zero width.
  view.f1Max = view.f1Min;
  EXPECT_FALSE(FormantReadingAt(Point{10, 10}, 780, 361, view, nullptr).has_value()) << "an empty view";
}

TEST(FormantReading, NamesTheNearestEnabledGuideInsideOrBetweenEllipses) {
  Regions regions("/nonexistent/guides.ini");
  const struct {
    const char* caption;
    double f1, f2, f1Length, f2Length;
    bool enabled;
  } guides[] = {
      {"i", 300, 2300, 40, 250, true},
      {"a", 750, 1300, 80, 200, true},
      {"o", 500, 900, 60, 150, false},  // disabled: never named
  };
  // These writes go through the pointers GetRegion returns, so they change the guides that
  // FormantReadingAt later searches.
  for (int i = 0; i < 3; ++i) {
    FrequencyRegion* region = regions.GetRegion(i);
    region->Caption = guides[i].caption;
    region->F1Center = guides[i].f1;
    region->F2Center = guides[i].f2;
    region->F1Length = guides[i].f1Length;
    region->F2Length = guides[i].f2Length;
    region->Enabled = guides[i].enabled;
  }
  const FormantView view;
  const struct {
    double f1, f2;
    const char* nearest;
  } cases[] = {
      {300, 2300, "i"},  // at its centre
      {720, 1350, "a"},  // inside
      {500, 900, "a"},   // on the disabled o: the nearest enabled one
      {350, 1900, "i"},  // between, nearer i's long axis
  };
  for (const auto& c : cases) {
    Point pixel;
    ASSERT_TRUE(view.Map(c.f1, c.f2, 780, 361, pixel));
    const std::optional<FormantReading> reading = FormantReadingAt(pixel, 780, 361, view, &regions);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->guide, c.nearest) << c.f1 << " " << c.f2;
  }
  // Frequencies are rounded to whole hertz: 520.4 gives 520 and 1379.6 gives 1380.
  EXPECT_EQ(FormantReadingText(FormantReading{520.4, 1379.6, "a"}), "F1 520 Hz  F2 1380 Hz  近いガイド: a");
  EXPECT_EQ(FormantReadingText(FormantReading{520.4, 1379.6, ""}), "F1 520 Hz  F2 1380 Hz");
}

}  // namespace
}  // namespace vowelscope
