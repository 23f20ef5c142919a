#include "charts/Timeview.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vowelscope {
namespace {

constexpr int kPlot = 870;
constexpr double kRate = 11025.0;

TimeView TakeOf(double seconds) {
  TimeView view;
  view.SetTake(static_cast<uint64_t>(seconds * kRate), kRate);
  view.SetPlotWidth(kPlot);
  return view;
}

TEST(TimeView, ANewTakeStartsAtTwoSecondsPerWidthAndZoomStaysBetweenTheWholeTakeAnd100ms) {
  TimeView view = TakeOf(60.0);
  EXPECT_EQ(view.GetWindowFrames(), 22050u);
  EXPECT_EQ(view.GetColumns(), 30 * kPlot);
  EXPECT_EQ(view.GetMaxScroll(), 29 * kPlot + 1);

  // Zooming in stops at 100 ms per width, zooming out at the whole take.
  for (int i = 0; i < 40; ++i) view.ZoomBy(0.5, 0);
  EXPECT_EQ(view.GetWindowFrames(), 1103u);  // 0.1 s at 11025 Hz, rounded
  EXPECT_FALSE(view.ZoomBy(0.5, 0));
  for (int i = 0; i < 40; ++i) view.ZoomBy(2.0, 0);
  EXPECT_EQ(view.GetWindowFrames(), 661500u);
  EXPECT_EQ(view.GetScroll(), 0);
  EXPECT_EQ(view.GetMaxScroll(), 1);

  // A take shorter than two seconds keeps the default width, as the chart always showed it.
  TimeView shortTake = TakeOf(0.5);
  shortTake.ZoomWhole();
  EXPECT_EQ(shortTake.GetWindowFrames(), 22050u);

  // Two hours at the narrowest zoom still fit the scroll bar's int range.
  TimeView longTake = TakeOf(7200.0);
  for (int i = 0; i < 40; ++i) longTake.ZoomBy(0.5, 0);
  EXPECT_LT(longTake.GetColumns(), int64_t{1} << 31);
  longTake.SetScroll(longTake.GetColumns());
  EXPECT_NEAR(static_cast<double>(longTake.FrameAt(kPlot)) / kRate, 7200.0, 0.1 / kPlot + 1e-6)
      << "the last page ends at the take's end";
}

// Zooming about a point keeps the sound under it in place: the frame under the mouse before is the
// frame under the mouse after, within one column of the new zoom.
TEST(TimeView, ZoomAboutAPointKeepsItsFrameUnderIt) {
  struct Case {
    int scroll;
    double factor;
    int anchor;
  } cases[] = {{0, 0.5, 435}, {4000, 0.5, 100}, {4000, 2.0, 800}, {12000, 1.0 / 1.25, 0}, {200, 0.1, 869}};
  for (const Case& c : cases) {
    TimeView view = TakeOf(60.0);
    view.SetScroll(c.scroll);
    const uint64_t before = view.FrameAt(c.anchor);
    ASSERT_TRUE(view.ZoomBy(c.factor, c.anchor));
    const double column = static_cast<double>(view.GetWindowFrames()) / kPlot;
    EXPECT_NEAR(static_cast<double>(view.FrameAt(c.anchor)), static_cast<double>(before), column + 1.0)
        << c.scroll << " x" << c.factor << " at " << c.anchor;
  }
  // At the start of the take zooming out cannot keep the anchor and scrolls no further than 0.
  TimeView start = TakeOf(60.0);
  start.ZoomBy(4.0, 600);
  EXPECT_EQ(start.GetScroll(), 0);
}

TEST(TimeView, ZoomToAStretchShowsItAcrossTheWidth) {
  TimeView view = TakeOf(60.0);
  view.ZoomTo(static_cast<uint64_t>(10.0 * kRate), static_cast<uint64_t>(10.5 * kRate));
  EXPECT_EQ(view.GetWindowFrames(), static_cast<uint64_t>(0.5 * kRate));
  EXPECT_EQ(view.ColumnOf(static_cast<uint64_t>(10.0 * kRate)), 0);
  EXPECT_NEAR(static_cast<double>(view.ColumnOf(static_cast<uint64_t>(10.5 * kRate))), kPlot, 1.0);

  // Narrower than 100 ms: 100 ms with the stretch in the middle; reversed ends are put in order.
  view.ZoomTo(static_cast<uint64_t>(20.02 * kRate), static_cast<uint64_t>(20.0 * kRate));
  EXPECT_EQ(view.GetWindowFrames(), 1103u);
  EXPECT_NEAR(static_cast<double>(view.ColumnOf(static_cast<uint64_t>(20.01 * kRate))), kPlot / 2, 2.0);

  // Past the end: clamped to the take, the last page.
  view.ZoomTo(static_cast<uint64_t>(59.0 * kRate), static_cast<uint64_t>(90.0 * kRate));
  EXPECT_EQ(view.GetWindowFrames(), static_cast<uint64_t>(1.0 * kRate));
  EXPECT_EQ(view.GetScroll(), view.GetMaxScroll() - 1);
}

TEST(TimeView, ColumnsAndFramesConvertBothWaysAndScrollingIsClamped) {
  TimeView view = TakeOf(10.0);
  view.SetScroll(-50);
  EXPECT_EQ(view.GetScroll(), 0);
  view.ScrollBy(1000000);
  EXPECT_EQ(view.GetScroll(), view.GetMaxScroll());
  view.SetScroll(870);  // 2 ... 4 s
  EXPECT_EQ(view.FrameAt(0), 22050u);
  EXPECT_EQ(view.FrameAt(435), 33075u);
  EXPECT_EQ(view.FrameAt(-435), 11025u);
  EXPECT_EQ(view.FrameAt(-2000), 0u);        // before the take
  EXPECT_EQ(view.FrameAt(100000), 110250u);  // after it
  EXPECT_EQ(view.ColumnOf(33075), 435);
  EXPECT_EQ(view.ColumnOf(0), -870);
  // A stretch between two columns, in either order, clamped to the take.
  EXPECT_EQ(view.StretchBetween(435, 0), (TimeView::Stretch{22050, 33075}));
  EXPECT_EQ(view.StretchBetween(0, 100000), (TimeView::Stretch{22050, 110250}));
  // No plot yet: nothing to divide by.
  TimeView none;
  EXPECT_EQ(none.FrameAt(10), 0u);
  EXPECT_EQ(none.GetColumns(), 0);
  EXPECT_FALSE(none.ZoomBy(0.5, 0));
}

}  // namespace
}  // namespace vowelscope
