#include "charts/Formantchart.h"
#include "charts/Formanttrail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "RecordingCanvas.h"
#include "config/Regionslist.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

using testing::DrawLog;
using testing::DrawOp;
using testing::RecordingCanvas;
using testing::RecordingImage;

// The main window's formant paint box at its design size: a plot of 780 x 361 pixels.
constexpr int kWidth = 830;
constexpr int kHeight = 395;
constexpr int kPlotW = kWidth - 50;
constexpr int kPlotH = kHeight - 34;

// The view these pixel tables were worked out for: F1 200 ... 800, F2 500 ... 4000.
FormantView NarrowView() {
  FormantView view;
  view.f1Max = 800;
  return view;
}

std::vector<DrawOp> OfKind(const DrawLog& log, DrawOp::Kind kind) {
  std::vector<DrawOp> result;
  for (const DrawOp& op : log) {
    if (op.kind == kind) result.push_back(op);
  }
  return result;
}

const DrawLog& LastBackgroundPaint(const FormantChart& chart) {
  const auto* image = dynamic_cast<const RecordingImage*>(chart.GetBackground());
  EXPECT_NE(image, nullptr);
  EXPECT_FALSE(image->Paints().empty());
  return *image->Paints().back();
}

int BackgroundPaints(const FormantChart& chart) {
  const auto* image = dynamic_cast<const RecordingImage*>(chart.GetBackground());
  return image == nullptr ? 0 : static_cast<int>(image->Paints().size());
}

std::vector<FormantValue> Trail(double f1, double f2) {
  return std::vector<FormantValue>(FormantChart::kTrailLength, FormantValue{60.0, f1, f2});
}

// Texts drawn in the band of the vertical axis (left of the plot) or the horizontal one (above it).
std::vector<std::string> TextsIn(const RecordingCanvas& canvas, bool vertical) {
  std::vector<std::string> result;
  for (const DrawOp& op : canvas.OfKind(DrawOp::Text)) {
    if ((op.from.x < 50) == vertical && (op.from.y < 34) != vertical) result.push_back(op.text);
  }
  return result;
}

// Where a frequency belongs on the default plot (F1 200 ... 800 Hz across, F2 500 ... 4000 Hz upward, in
// plot pixels): both axes are linear, so a frequency's share of its range is its share of the plot.
double XOfF1(double f1) { return (f1 - 200.0) / 600.0 * kPlotW; }
double YOfF2(double f2) { return kPlotH - (f2 - 500.0) / 3500.0 * kPlotH; }
// A drawn position may be off by the rounding to whole pixels and the pen's own pixel.
constexpr double kPixels = 1.5;

int Brightness(const Color& colour) { return std::max({colour.r, colour.g, colour.b}); }

// Where a text was drawn, measured as the recording canvas measures it; text turned a quarter turn runs
// upward from its anchor.
Rect TextRect(const DrawOp& op) {
  const int width = 7 * static_cast<int>(op.text.size());
  const int height = op.font.size + 3;
  if (op.font.escapement == 900) return Rect{op.from.x, op.from.y - width, op.from.x + height, op.from.y};
  return Rect{op.from.x, op.from.y, op.from.x + width, op.from.y + height};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(FormantChart, Grid_LiesOnTheRoundFrequencies_QuietOverTheDarkPlot) {
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), nullptr);

  const auto lines = OfKind(LastBackgroundPaint(chart), DrawOp::Line);
  std::vector<DrawOp> across, upward;
  for (const DrawOp& line : lines) (line.from.y == line.to.y ? across : upward).push_back(line);
  // F2 every 500 Hz inside the range, across the whole plot; F1 at 500 Hz, up the whole plot.
  ASSERT_EQ(across.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const double f2 = 1000 + 500 * i;
    EXPECT_NEAR(across[i].from.y, YOfF2(f2), kPixels) << f2;
    EXPECT_LE(across[i].from.x, 2) << f2;
    EXPECT_GE(across[i].to.x, kPlotW - 3) << f2;
  }
  ASSERT_EQ(upward.size(), 1u);
  EXPECT_NEAR(upward[0].from.x, XOfF1(500), kPixels);
  EXPECT_LE(upward[0].from.y, 2);
  EXPECT_GE(upward[0].to.y, kPlotH - 3);

  // The plot is dark, and the grid shows on it without outshining the dots drawn over it.
  const auto fills = OfKind(LastBackgroundPaint(chart), DrawOp::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (Rect{0, 0, kPlotW, kPlotH}));
  EXPECT_LT(Brightness(fills[0].brush.color), 40);
  for (const DrawOp& line : lines) {
    EXPECT_GE(Brightness(line.pen.color) - Brightness(fills[0].brush.color), 40) << "visible";
    EXPECT_LE(Brightness(line.pen.color), 160) << "quieter than the data";
    EXPECT_EQ(line.pen.style, PenStyle::Dot);
  }

  // The background goes to the plot's corner, inside the plot's clip.
  const auto images = canvas.OfKind(DrawOp::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].from, (Point{50, 34}));
  EXPECT_EQ(images[0].clip, (Rect{50, 34, kWidth, kHeight}));
}

TEST(FormantChart, Axes_TickEveryHundredHertzWhereItBelongs_AndTheirLabelsNeitherOverlapNorLeaveTheChart) {
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), nullptr);

  std::vector<DrawOp> vertical, horizontal;
  for (const DrawOp& op : canvas.OfKind(DrawOp::Line)) (op.from.y >= 34 ? vertical : horizontal).push_back(op);

  ASSERT_EQ(horizontal.size(), 6u);  // F1 200 ... 700
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(horizontal[i].from.x, 50 + XOfF1(200 + 100 * i), kPixels) << i;
  ASSERT_EQ(vertical.size(), 35u);  // F2 500 ... 3900
  for (int i = 0; i < 35; ++i) EXPECT_NEAR(vertical[i].from.y, 34 + YOfF2(500 + 100 * i), kPixels) << i;

  // The labelled frequencies, each centred on its tick, which is longer than the others; 200 Hz and 500 Hz
  // would reach past the chart's corner and are left out.
  EXPECT_EQ(TextsIn(canvas, false), (std::vector<std::string>{"500", "F1(Hz)"}));
  EXPECT_EQ(TextsIn(canvas, true),
            (std::vector<std::string>{"1000", "1500", "2000", "2500", "3000", "3500", "F2(Hz)"}));
  const auto texts = canvas.OfKind(DrawOp::Text);
  for (const DrawOp& text : texts) {
    if (text.text.front() == 'F') continue;
    const Rect at = TextRect(text);
    const double frequency = std::stod(text.text);
    const bool f1 = text.from.y < 34;
    const std::vector<DrawOp>& ticks = f1 ? horizontal : vertical;
    const double where = f1 ? 50 + XOfF1(frequency) : 34 + YOfF2(frequency);
    EXPECT_NEAR(f1 ? (at.left + at.right) / 2.0 : (at.top + at.bottom) / 2.0, where, 4.0) << text.text;
    const auto tick = std::find_if(ticks.begin(), ticks.end(), [&](const DrawOp& line) {
      return std::abs((f1 ? line.from.x : line.from.y) - where) <= kPixels;
    });
    ASSERT_NE(tick, ticks.end()) << text.text;
    const auto length = [f1](const DrawOp& line) { return std::abs(f1 ? line.to.y - line.from.y : line.to.x - line.from.x); };
    int shortest = length(ticks.front());
    for (const DrawOp& line : ticks) shortest = std::min(shortest, length(line));
    EXPECT_GT(length(*tick), shortest) << text.text;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    const Rect at = TextRect(texts[i]);
    EXPECT_GE(at.left, 0) << texts[i].text;
    EXPECT_GE(at.top, 0) << texts[i].text;
    EXPECT_LE(at.right, kWidth) << texts[i].text;
    EXPECT_LE(at.bottom, kHeight) << texts[i].text;
    EXPECT_FALSE(texts[i].clip.has_value()) << "axes are drawn after the plot's clip is removed";
    for (size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(Overlap(at, TextRect(texts[j]))) << texts[i].text << " over " << texts[j].text;
    }
  }
}

TEST(FormantChart, Trail_IsDrawnOldestFirst_FadingFromARedNewestDotAtItsFormants) {
  RecordingCanvas canvas;
  FormantChart chart;
  std::vector<FormantValue> trail = Trail(500, 2000);
  trail[39] = FormantValue{};  // a silent frame: at (0, 0) Hz, outside the plot
  chart.Paint(canvas, kWidth, kHeight, trail, NarrowView(), nullptr);

  const auto dots = canvas.OfKind(DrawOp::EllipseShape);
  ASSERT_EQ(dots.size(), 40u);
  // The newest, drawn last and so on top, is a full red; each older one is no brighter than the one after
  // it, and the oldest has faded to well under half.
  const Color newest = dots.back().brush.color;
  EXPECT_GE(newest.r, 200);
  EXPECT_EQ(newest.g, 0);
  EXPECT_EQ(newest.b, 0);
  for (size_t k = 0; k < dots.size(); ++k) {
    EXPECT_EQ(dots[k].pen.color, dots[k].brush.color);
    EXPECT_EQ(dots[k].clip, (Rect{50, 34, kWidth, kHeight}));
    if (k > 0) {
      EXPECT_LE(Brightness(dots[k - 1].brush.color), Brightness(dots[k].brush.color)) << k;
    }
  }
  EXPECT_LT(Brightness(dots.front().brush.color), Brightness(newest) / 2);
  // Centred where F1 500 Hz and F2 2000 Hz belong.
  const Rect dot = dots.back().rect;
  EXPECT_NEAR((dot.left + dot.right) / 2.0, 50 + XOfF1(500), kPixels);
  EXPECT_NEAR((dot.top + dot.bottom) / 2.0, 34 + YOfF2(2000), kPixels);
  // The silent entry maps left of and below the plot and is hidden by the clip.
  const Rect silent = dots.front().rect;
  EXPECT_LT(silent.right, 50);
  EXPECT_GT(silent.top, kHeight);
}

TEST(FormantView, MapAppliesReverseThenSwap) {
  struct Case {
    bool swap, f1Reverse, f2Reverse;
    Point expected;
  } cases[] = {
      // (F1 350, F2 1200) in a 600 x 350 plot: F1 at 150/600, F2 at 700/3500.
      {false, false, false, Point{150, 350 - 70}},
      {false, true, false, Point{600 - 150, 350 - 70}},
      {false, false, true, Point{150, 70}},
      // Swapped: F1 runs up the 350 pixels, F2 across the 600.
      {true, false, false, Point{120, 350 - 87}},
      {true, true, false, Point{120, 87}},
      {true, false, true, Point{600 - 120, 350 - 87}},
  };
  for (const Case& c : cases) {
    FormantView view = NarrowView();
    view.swapXY = c.swap;
    view.f1Reverse = c.f1Reverse;
    view.f2Reverse = c.f2Reverse;
    Point point;
    ASSERT_TRUE(view.Map(350, 1200, 600, 350, point));
    EXPECT_EQ(point, c.expected) << c.swap << c.f1Reverse << c.f2Reverse;
  }
  FormantView empty = NarrowView();
  empty.f2Max = empty.f2Min;
  Point point{7, 7};
  EXPECT_FALSE(empty.Map(350, 1200, 600, 350, point));
  EXPECT_EQ(point, (Point{7, 7}));
}

// A guide set with two regions, the second disabled.
class GuideSet : public ::testing::Test {
 protected:
  GuideSet() : regions("/nonexistent/guides.ini") {
    FrequencyRegion* a = regions.GetRegion(0);
    a->Enabled = true;
    a->F1Center = 300;
    a->F2Center = 2200;
    a->F1Length = 60;
    a->F2Length = 350;
    a->Angle = 30;
    a->Color = 0x0080FF;  // orange: red 255, green 128
    FrequencyRegion* b = regions.GetRegion(1);
    b->Enabled = false;
    b->F1Center = 700;
    b->F2Center = 1200;
    b->F1Length = 60;
    b->F2Length = 150;
  }
  Regions regions;
};

TEST_F(GuideSet, OnlyEnabledRegionsAreDrawnAsClosedFilledOutlines) {
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const auto polygons = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape);
  ASSERT_EQ(polygons.size(), 1u);
  const DrawOp& outline = polygons[0];
  // A translucent fill, so that an overlapped ellipse stays visible; a solid outline.
  EXPECT_EQ(outline.brush.color.WithAlpha(255), Color(255, 128, 0));
  EXPECT_GT(outline.brush.color.a, 60);
  EXPECT_LT(outline.brush.color.a, 200);
  EXPECT_EQ(outline.pen.color, Color(255, 128, 0));
  EXPECT_EQ(outline.pen.style, PenStyle::Solid);
  ASSERT_GE(outline.points.size(), 361u);
  EXPECT_EQ(outline.points.front(), outline.points.back());

  regions.GetRegion(0)->Enabled = false;
  chart.InvalidateBackground();
  RecordingCanvas again;
  chart.Paint(again, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  EXPECT_TRUE(OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape).empty());
  EXPECT_EQ(OfKind(LastBackgroundPaint(chart), DrawOp::Line).size(), 7u);  // the grid stays
}

std::vector<DrawOp> WholeTakeDots(const DrawLog& log) {
  std::vector<DrawOp> dots;
  for (const DrawOp& op : OfKind(log, DrawOp::Fill)) {
    if (op.brush.color != Color(0, 0, 0)) dots.push_back(op);
  }
  return dots;
}

// The take's voiced blocks as 3 x 3 dots in the background: over the grid and the guides' fills, under
// the guides' names, one per cell however many blocks share it.
TEST_F(GuideSet, WholeTake_IsOneDimDotPerCellOfItsVoicedBlocks_InTheBackgroundOverTheGuides) {
  regions.GetRegion(0)->Caption = "i";
  const std::vector<FormantValue> track = {
      {60.0, 500.0, 1500.0},
      {60.0, 500.2, 1500.2},  // the same cell again
      {34.9, 600.0, 2000.0},  // below the 35 dB threshold
      {35.0, 600.0, 2000.0},  // at it
      {60.0, 0.0, 2000.0},    // no F1
      {60.0, 600.0, 0.0},     // no F2
      {60.0, 950.0, 1500.0},  // off the plot (F1 up to 800 Hz)
  };
  FormantChart chart;
  chart.SetWholeTake(track, 35.0);
  EXPECT_EQ(chart.GetWholeTakeSize(), 4u);
  RecordingCanvas canvas;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const DrawLog& background = LastBackgroundPaint(chart);
  const std::vector<DrawOp> dots = WholeTakeDots(background);
  ASSERT_EQ(dots.size(), 2u);
  for (const auto& [dot, f1, f2] : {std::tuple{dots[0], 500.0, 1500.0}, std::tuple{dots[1], 600.0, 2000.0}}) {
    Point at;
    ASSERT_TRUE(NarrowView().Map(f1, f2, kPlotW, kPlotH, at));
    const int x = at.x / 3 * 3, y = at.y / 3 * 3;
    EXPECT_EQ(dot.rect, (Rect{x, y, x + 3, y + 3})) << f1 << " " << f2;
    // Dim beside the trail's red and the guides' full colours.
    EXPECT_LT(std::max({dot.brush.color.r, dot.brush.color.g, dot.brush.color.b}), 200);
    EXPECT_EQ(dot.brush.color.a, 255);
  }
  size_t lastGridLine = 0, firstDot = background.size(), lastGuide = 0, firstName = background.size();
  for (size_t i = 0; i < background.size(); ++i) {
    const DrawOp& op = background[i];
    if (op.kind == DrawOp::Line) lastGridLine = i;
    if (op.kind == DrawOp::Fill && op.rect == dots[0].rect) firstDot = std::min(firstDot, i);
    if (op.kind == DrawOp::PolygonShape) lastGuide = i;
    if (op.kind == DrawOp::Text) firstName = std::min(firstName, i);
  }
  EXPECT_GT(firstDot, lastGridLine) << "over the grid";
  EXPECT_GT(firstDot, lastGuide) << "over the guides' fills";
  EXPECT_LT(firstDot, firstName) << "under their names";
  ASSERT_LT(firstName, background.size());
  // The paint itself adds nothing: the dots are in the image it copies.
  for (const DrawOp& op : canvas.OfKind(DrawOp::Fill)) EXPECT_NE(op.brush.color, dots[0].brush.color);

  // An empty take rebuilds the background without them.
  chart.SetWholeTake({}, 35.0);
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  EXPECT_EQ(BackgroundPaints(chart), 2);
  EXPECT_TRUE(WholeTakeDots(LastBackgroundPaint(chart)).empty());
}

// Two hours of blocks held around five vowels draw one dot per occupied cell: a few hundred fills
// instead of 288,000, and none in a paint.
TEST(FormantChart, WholeTakeOfTwoHours_DrawsEachOccupiedCellOnce) {
  std::vector<FormantValue> track(288000);
  const double vowels[5][2] = {{750, 1200}, {300, 2300}, {350, 1400}, {500, 1900}, {450, 900}};
  for (size_t i = 0; i < track.size(); ++i) {
    const double* vowel = vowels[(i / 400) % 5];
    // A spread of about +-20 Hz in F1 and +-60 Hz in F2, the same 97 offsets over and over.
    const double step = static_cast<double>(i % 97) / 96.0 - 0.5;
    track[i] = FormantValue{60.0, vowel[0] + 40.0 * step, vowel[1] + 120.0 * std::sin(7.0 * step)};
  }
  FormantChart chart;
  chart.SetWholeTake(track, 35.0);
  ASSERT_EQ(chart.GetWholeTakeSize(), track.size());
  RecordingCanvas canvas;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), nullptr);
  const size_t dots = WholeTakeDots(LastBackgroundPaint(chart)).size();
  EXPECT_GT(dots, 5u);
  EXPECT_LE(dots, 5u * 97u);
  canvas.Clear();
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), nullptr);
  EXPECT_EQ(BackgroundPaints(chart), 1) << "a paint reuses the background";
}

// A selection on the lower chart: the blocks whose middle lies in it keep the whole take's colour and are
// drawn last; the rest are dimmed, or left out when the whole take is not shown.
TEST(FormantChart, WholeTakeSelection_KeepsItsBlocksAndDimsOrHidesTheRest) {
  // Blocks 0 ... 3 at four distinct points.
  const auto middle = [](uint64_t block) { return block * kRecordingBlockFrames + kRecordingBlockFrames / 2; };
  std::vector<FormantValue> track;
  for (int k = 0; k < 4; ++k) track.push_back(FormantValue{60.0, 300.0 + 100.0 * k, 1000.0 + 500.0 * k});
  FormantChart chart;
  chart.SetWholeTake(track, 35.0);
  const auto dotsOf = [&](uint64_t first, uint64_t last, bool showRest) {
    chart.SetWholeTakeSelection(first, last, showRest);
    RecordingCanvas canvas;
    chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), nullptr);
    return WholeTakeDots(LastBackgroundPaint(chart));
  };
  const std::vector<DrawOp> whole = dotsOf(0, 0, true);
  ASSERT_EQ(whole.size(), 4u);
  const Color shown = whole[0].brush.color;
  struct Case {
    uint64_t first, last;
    bool showRest;
    std::vector<int> selected;  // blocks in the whole take's colour, drawn last
    size_t dimmed;
  } cases[] = {
      {middle(1), middle(3), true, {1, 2}, 2},      // blocks 1 and 2's middles inside, block 3's excluded
      {middle(1) + 1, middle(3), true, {2}, 3},     // block 1's middle just before the start
      {middle(1), middle(3), false, {1, 2}, 0},     // the whole take not shown: the selection's blocks only
      {0, middle(0), true, {}, 4},                  // no middle inside: all dimmed
  };
  for (const Case& c : cases) {
    const std::vector<DrawOp> dots = dotsOf(c.first, c.last, c.showRest);
    ASSERT_EQ(dots.size(), c.selected.size() + c.dimmed) << c.first;
    for (size_t i = 0; i < c.dimmed; ++i) {
      EXPECT_LT(dots[i].brush.color.b, shown.b) << "dimmed, first";
    }
    for (size_t i = 0; i < c.selected.size(); ++i) {
      const DrawOp& dot = dots[c.dimmed + i];
      EXPECT_EQ(dot.brush.color, shown);
      EXPECT_EQ(dot.rect, whole[static_cast<size_t>(c.selected[i])].rect);
    }
  }
  // Dropping the selection brings the whole take back; an unchanged selection keeps the background.
  EXPECT_EQ(dotsOf(0, 0, true).size(), 4u);
  const int builds = BackgroundPaints(chart);
  dotsOf(0, 0, true);
  EXPECT_EQ(BackgroundPaints(chart), builds);
}

TEST_F(GuideSet, EachEnabledRegionsCaptionIsCentredOnItsEllipse_AfterEveryEllipse) {
  regions.GetRegion(0)->Caption = "i";
  regions.GetRegion(1)->Caption = "a";
  FrequencyRegion* third = regions.GetRegion(2);
  *third = *regions.GetRegion(0);
  third->Caption = "ɯ";
  third->F1Center = 350;
  third->F2Center = 1300;
  third->Color = 0x00FF00;  // green
  RecordingCanvas canvas;
  FormantChart chart;
  const FormantView view = NarrowView();
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), view, &regions);
  const DrawLog& background = LastBackgroundPaint(chart);
  const auto texts = OfKind(background, DrawOp::Text);
  ASSERT_EQ(texts.size(), 2u) << "the disabled /a/ has no caption";
  const int plotWidth = kWidth - FormantChart::kPlotLeft;
  const int plotHeight = kHeight - FormantChart::kPlotTop;
  for (const auto& [text, f1, f2] : {std::tuple{"i", 300, 2200}, std::tuple{"ɯ", 350, 1300}}) {
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const DrawOp& op) { return op.text == text; });
    ASSERT_NE(found, texts.end()) << text;
    Point centre;
    ASSERT_TRUE(view.Map(f1, f2, plotWidth, plotHeight, centre));
    RecordingCanvas measure;
    measure.SetFont(found->font);
    const Size extent = measure.TextExtent(text);
    EXPECT_EQ(found->from, (Point{centre.x - extent.cx / 2, centre.y - extent.cy / 2})) << text;
    EXPECT_EQ(found->backgroundMode, BackgroundMode::Transparent);
    // Lighter than the fill's own colour, in the same hue, so it reads on the fill and on black.
    EXPECT_GT(found->font.color.r + found->font.color.g + found->font.color.b, 255 * 3 / 2) << text;
  }
  EXPECT_EQ(texts[1].font.color.g, 255);
  EXPECT_LT(texts[1].font.color.r, texts[1].font.color.g);
  // No ellipse is drawn over a caption.
  size_t lastPolygon = 0, firstText = background.size();
  for (size_t i = 0; i < background.size(); ++i) {
    if (background[i].kind == DrawOp::PolygonShape) lastPolygon = i;
    if (background[i].kind == DrawOp::Text) firstText = std::min(firstText, i);
  }
  EXPECT_LT(lastPolygon, firstText);
}

// The first outline point lies at angle t = 0: on the ellipse's own horizontal semi-axis, turned by Angle.
void ExpectTurnedBy(const DrawOp& outline, Point centre, double rx, int angleDegrees) {
  const double theta = angleDegrees * std::numbers::pi / 180.0;
  EXPECT_EQ(outline.points[0].x, static_cast<int>(rx * std::cos(theta) + centre.x));
  EXPECT_EQ(outline.points[0].y, static_cast<int>(rx * std::sin(theta) + centre.y));
  // A quarter turn later: the other semi-axis, turned the same way.
  const Point q = outline.points[90];
  EXPECT_NEAR(std::atan2(q.y - centre.y, q.x - centre.x), theta + std::numbers::pi / 2, 0.05);
}

TEST_F(GuideSet, SwapXYExchangesTitlesAndSemiAxesButKeepsTheAngle) {
  FormantView swapped = NarrowView();
  swapped.swapXY = true;
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), swapped, &regions);

  EXPECT_EQ(TextsIn(canvas, true).back(), "F1(Hz)");
  EXPECT_EQ(TextsIn(canvas, false).back(), "F2(Hz)");
  // F2 (500 ... 4000) now runs across 780 pixels and F1 (200 ... 800) up 361.
  const auto polygons = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape);
  ASSERT_EQ(polygons.size(), 1u);
  const Point centre{static_cast<int>(1700.0 / 3500 * kPlotW), kPlotH - static_cast<int>(100.0 / 600 * kPlotH)};
  const double rx = static_cast<int>(350.0 / 3500 * kPlotW);
  ExpectTurnedBy(polygons[0], centre, rx, 30);

  RecordingCanvas plain;
  FormantChart unswapped;
  unswapped.Paint(plain, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const Point plainCentre{static_cast<int>(100.0 / 600 * kPlotW), kPlotH - static_cast<int>(1700.0 / 3500 * kPlotH)};
  ExpectTurnedBy(OfKind(LastBackgroundPaint(unswapped), DrawOp::PolygonShape)[0], plainCentre,
                 static_cast<int>(60.0 / 600 * kPlotW), 30);
}

TEST_F(GuideSet, F1ReverseMirrorsDotsCentresAndLabelsAndGridFollowsTheTicks) {
  struct Seen {
    int dotX, outlineFirstX, labelX, tickX, gridX;
  };
  const auto paint = [this](bool reverse) {
    FormantView view = NarrowView();
    view.f1Reverse = reverse;
    regions.GetRegion(0)->Angle = 0;
    RecordingCanvas canvas;
    FormantChart chart;
    chart.Paint(canvas, kWidth, kHeight, Trail(350, 2000), view, &regions);
    Seen seen{};
    seen.dotX = canvas.OfKind(DrawOp::EllipseShape).back().rect.left + 6;
    seen.outlineFirstX = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape)[0].points[0].x;
    for (const DrawOp& op : canvas.OfKind(DrawOp::Text)) {
      if (op.text == "500") seen.labelX = op.from.x + 21 / 2;
    }
    for (const DrawOp& op : canvas.OfKind(DrawOp::Line)) {
      if (op.from.y < 34 && op.to.y - op.from.y == 6) seen.tickX = op.from.x;
    }
    seen.gridX = 50 + OfKind(LastBackgroundPaint(chart), DrawOp::Line).back().from.x;
    return seen;
  };
  const Seen normal = paint(false);
  const Seen mirrored = paint(true);
  // 350 Hz is 150 / 600 of the 780-pixel plot from the left, or from the right when reversed.
  EXPECT_EQ(normal.dotX, 50 + 195);
  EXPECT_EQ(mirrored.dotX, 50 + kPlotW - 195);
  // The outline's rightmost point (t = 0) is centre + 78 px; mirrored the centre moves, the shape does not.
  EXPECT_EQ(normal.outlineFirstX, 130 + 78);
  EXPECT_EQ(mirrored.outlineFirstX, kPlotW - 130 + 78);
  EXPECT_EQ(normal.labelX, 50 + 390);
  EXPECT_EQ(mirrored.labelX, kWidth - 390 - 1);
  EXPECT_EQ(normal.gridX, normal.tickX);
  EXPECT_EQ(mirrored.gridX, mirrored.tickX);
}

TEST_F(GuideSet, EmptyRangeDrawsPlotGridAndAxesWithoutTrailOrGuides) {
  FormantView view = NarrowView();
  view.f1Max = view.f1Min;
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(500, 2000), view, &regions);
  EXPECT_TRUE(canvas.OfKind(DrawOp::EllipseShape).empty());
  EXPECT_TRUE(OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape).empty());
  EXPECT_EQ(OfKind(LastBackgroundPaint(chart), DrawOp::Line).size(), 6u);  // the F2 grid only
  EXPECT_EQ(TextsIn(canvas, false), (std::vector<std::string>{"F1(Hz)"}));
  EXPECT_EQ(canvas.OfKind(DrawOp::Image).size(), 1u);
}

TEST(FormantChart, InvertedRangeHasNoTicksAndMirrorsTheDots) {
  FormantView view = NarrowView();
  std::swap(view.f1Min, view.f1Max);  // 800 ... 200
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(350, 2000), view, nullptr);
  EXPECT_EQ(TextsIn(canvas, false), (std::vector<std::string>{"F1(Hz)"}));
  for (const DrawOp& op : canvas.OfKind(DrawOp::Line)) EXPECT_GE(op.from.y, 34) << "no F1 tick";
  EXPECT_EQ(canvas.OfKind(DrawOp::EllipseShape).back().rect.left + 6, 50 + 585);  // 450 / 600 of 780
}

TEST(FormantChart, BackgroundIsRebuiltOncePerSizeOrChangeAndReusedOtherwise) {
  RecordingCanvas canvas;
  FormantChart chart;
  const auto trail = Trail(500, 2000);
  Regions other("/nonexistent/other.ini");
  struct Step {
    int width, height;
    FormantView view = NarrowView();
    const Regions* regions;
    bool invalidate;
    int imagesCreated, paints;
  };
  FormantView swapped = NarrowView();
  swapped.swapXY = true;
  const Step steps[] = {
      {kWidth, kHeight, NarrowView(), nullptr, false, 1, 1},  // first paint builds it
      {kWidth, kHeight, NarrowView(), nullptr, false, 1, 1},  // same size: reused
      {kWidth, kHeight, NarrowView(), nullptr, false, 1, 1},
      {900, 500, NarrowView(), nullptr, false, 2, 1},      // new size: a new image
      {900, 500, NarrowView(), nullptr, false, 2, 1},
      {900, 500, NarrowView(), nullptr, true, 2, 2},       // marked out of date: redrawn in place
      {900, 500, swapped, nullptr, false, 2, 3},            // other settings
      {900, 500, swapped, &other, false, 2, 4},             // another guide set
      {900, 500, swapped, &other, false, 2, 4},
  };
  for (const Step& step : steps) {
    if (step.invalidate) chart.InvalidateBackground();
    chart.Paint(canvas, step.width, step.height, trail, step.view, step.regions);
    EXPECT_EQ(canvas.ImagesCreated(), step.imagesCreated) << step.width << " " << step.invalidate;
    EXPECT_EQ(BackgroundPaints(chart), step.paints) << step.width << " " << step.invalidate;
    EXPECT_EQ(chart.GetBackground()->Width(), step.width - 50);
    EXPECT_EQ(chart.GetBackground()->Height(), step.height - 34);
  }
}

TEST(FormantChart, TinyWindowDrawsOnlyWhatFits) {
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, 50, 34, Trail(500, 2000), NarrowView(), nullptr);  // no plot at all
  EXPECT_TRUE(canvas.OfKind(DrawOp::EllipseShape).empty());
  EXPECT_EQ(canvas.ImagesCreated(), 0);
  EXPECT_FALSE(canvas.GetClipRect().has_value());
}

TEST(FormantTrail, NewValueGoesToTheFrontAndTheOldestIsDropped) {
  std::vector<FormantValue> trail(FormantChart::kTrailLength);
  for (int i = 0; i < 45; ++i) FormantChart::AddToTrail(trail, FormantValue{1.0 * i, 100.0 + i, 1000.0 + i});
  ASSERT_EQ(trail.size(), 40u);
  EXPECT_EQ(trail[0].f1, 144.0);
  EXPECT_EQ(trail[39].f1, 105.0);
  EXPECT_EQ(trail[39].power, 5.0);
}

TEST(FormantTrail, PlaybackTrailEndsAtTheBlockNearestThePosition) {
  constexpr uint32_t kBlock = kRecordingBlockFrames;
  std::vector<FormantValue> track(50);
  for (int k = 0; k < 50; ++k) track[k] = FormantValue{40.0 + k, 300.0 + k, 2000.0 + k};
  struct Case {
    uint32_t position;
    int block;
  } cases[] = {{0, 0}, {kBlock / 2, 0}, {kBlock / 2 + 1, 1}, {kBlock * 45, 45}, {kBlock * 60, 60}};
  for (const Case& c : cases) {
    std::vector<FormantValue> trail(FormantChart::kTrailLength, FormantValue{1, 1, 1});
    FormantChart::SetTrailForPlayback(trail, track, c.position);
    for (int i = 0; i < 40; ++i) {
      const int block = c.block - i;
      const double expected = (block >= 0 && block < 50) ? 300.0 + block : 0.0;
      EXPECT_EQ(trail[i].f1, expected) << c.position << " entry " << i;
      if (expected == 0.0) {
        EXPECT_EQ(trail[i].power, 0.0);
      }
    }
  }
}


TEST(FormantTrail, TheNewestFirst_FadingOutAndClearing) {
  FormantTrail trail(4);
  EXPECT_TRUE(trail.IsEmpty());
  for (int i = 1; i <= 5; ++i) trail.Add(FormantValue{50.0 + i, 100.0 * i, 1000.0 + i});
  auto values = trail.Snapshot();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].f1, 500.0);
  EXPECT_EQ(values[3].f1, 200.0) << "the oldest kept; the first one dropped";
  EXPECT_EQ(trail.Newest().power, 55.0);
  // After the recording the trail fades block by block instead of staying lit.
  for (int i = 0; i < 3; ++i) trail.Fade();
  EXPECT_FALSE(trail.IsEmpty());
  EXPECT_EQ(trail.Snapshot()[3].f1, 500.0);
  trail.Fade();
  EXPECT_TRUE(trail.IsEmpty());
  trail.SetForPlayback({{60, 700, 1200}, {60, 710, 1210}}, 300);
  EXPECT_EQ(trail.Newest().f1, 710.0);
  trail.Clear();
  EXPECT_TRUE(trail.IsEmpty());
}

TEST_F(GuideSet, ATargetIsDrawnBolderAndEveryOtherGuideDimmed_UntilTheTargetIsCleared) {
  FrequencyRegion* b = regions.GetRegion(1);
  b->Enabled = true;
  b->Color = 0xFF8000;  // blue 255, green 128
  RecordingCanvas canvas;
  FormantChart chart;
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const auto plain = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape);
  ASSERT_EQ(plain.size(), 2u);

  chart.SetTarget(1);
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const auto aimed = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape);
  ASSERT_EQ(aimed.size(), 2u);
  // The target: its own outline colour, a wider pen, a denser fill.
  EXPECT_EQ(aimed[1].pen.color, Color(0, 128, 255));
  EXPECT_GT(aimed[1].pen.width, plain[1].pen.width);
  EXPECT_GT(aimed[1].brush.color.a, plain[1].brush.color.a);
  // The other guide: a darker outline and a fainter fill, in the same place.
  EXPECT_LT(aimed[0].pen.color.r, plain[0].pen.color.r);
  EXPECT_LT(aimed[0].brush.color.a, plain[0].brush.color.a);
  EXPECT_EQ(aimed[0].points, plain[0].points);

  chart.SetTarget(-1);
  chart.Paint(canvas, kWidth, kHeight, Trail(0, 0), NarrowView(), &regions);
  const auto cleared = OfKind(LastBackgroundPaint(chart), DrawOp::PolygonShape);
  ASSERT_EQ(cleared.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cleared[i].pen.color, plain[i].pen.color);
    EXPECT_EQ(cleared[i].brush.color.a, plain[i].brush.color.a);
  }
}

TEST(FormantChart, MarksAreNumberedRingsAtTheirFormants_OverTheGuidesAndTheTrail) {
  RecordingCanvas canvas;
  FormantChart chart;
  chart.SetMarks({FormantMark{500, 2250, 1}, FormantMark{0, 0, 2}, FormantMark{350, 1200, 3}});
  std::vector<FormantValue> trail = Trail(0, 0);
  trail[0] = FormantValue{60.0, 600, 1500};
  chart.Paint(canvas, kWidth, kHeight, trail, NarrowView(), nullptr);
  // A mark without formants has no place on the chart.
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "2"), texts.end());
  std::vector<DrawOp> rings;
  size_t firstRing = 0, lastDot = 0, image = 0;
  for (size_t i = 0; i < canvas.Ops().size(); ++i) {
    const DrawOp& op = canvas.Ops()[i];
    if (op.kind == DrawOp::Image) image = i;
    if (op.kind != DrawOp::EllipseShape) continue;
    if (op.brush.style == BrushStyle::Clear) {
      if (rings.empty()) firstRing = i;
      rings.push_back(op);
    } else {
      lastDot = i;
    }
  }
  ASSERT_EQ(rings.size(), 2u);
  Point centre;
  ASSERT_TRUE(NarrowView().Map(500, 2250, kPlotW, kPlotH, centre));
  EXPECT_EQ(rings[0].rect.left + rings[0].rect.right, 2 * (50 + centre.x));
  EXPECT_EQ(rings[0].rect.top + rings[0].rect.bottom, 2 * (34 + centre.y));
  EXPECT_GT(firstRing, image);
  EXPECT_GT(firstRing, lastDot);

  chart.SetMarks({});
  canvas.Clear();
  chart.Paint(canvas, kWidth, kHeight, trail, NarrowView(), nullptr);
  for (const DrawOp& op : canvas.OfKind(DrawOp::EllipseShape)) EXPECT_NE(op.brush.style, BrushStyle::Clear);
}

}  // namespace
}  // namespace vowelscope
