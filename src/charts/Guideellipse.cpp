/*
 * Turns a guide region into a pixel ellipse for one view and plot size, then answers drawing and
 * hit-testing questions from that same ellipse. Make maps the centre through the view, scales both
 * semi-axes and stores the turn as a cosine and sine. Outline rotates the upright ellipse forward,
 * and Reach undoes the turn to measure how far out a pixel lies. RegionAt and NearestRegion build
 * an ellipse for each enabled region in turn and keep the smallest Reach.
 */
#include "charts/Guideellipse.h"

#include <cmath>
#include <numbers>

#include "charts/Drawutilities.h"
#include "config/Regionslist.h"

namespace vowelscope {

bool GuideEllipse::Make(const FrequencyRegion& region, const FormantView& view, int width, int height,
                        GuideEllipse& out) {
  Point centre;
  if (!view.Map(region.F1Center, region.F2Center, width, height, centre)) return false;
  // Pixels each formant's range spans: F1 along the width unless the axes are swapped.
  const int lenF1 = view.swapXY ? height : width;
  const int lenF2 = view.swapXY ? width : height;
  // Hz are scaled to pixels by the share of the formant's range: F1Length 100 Hz in a 200 ... 1000
  // Hz range across 400 pixels gives 100 / 800 * 400 = 50.
  const int rF1 = TruncToPixel(region.F1Length / (view.f1Max - view.f1Min) * lenF1);
  const int rF2 = TruncToPixel(region.F2Length / (view.f2Max - view.f2Min) * lenF2);
  const double theta = region.Angle * std::numbers::pi / 180.0;
  out.view = view;
  out.width = width;
  out.height = height;
  out.centre = centre;
  // rx and ry are screen axes, so when F2 runs along x the F2 radius becomes rx.
  out.rx = view.swapXY ? rF2 : rF1;
  out.ry = view.swapXY ? rF1 : rF2;
  out.cosTheta = std::cos(theta);
  out.sinTheta = std::sin(theta);
  return true;
}

std::vector<Point> GuideEllipse::Outline() const {
  std::vector<Point> outline;
  outline.reserve(362);
  // t is advanced by addition, as the outline has always been traced.
  for (double t = 0.0; t < 2.0 * std::numbers::pi; t += std::numbers::pi / 180.0) {
    const double p = std::cos(t) * rx;
    const double q = std::sin(t) * ry;
    outline.push_back(Point{TruncToPixel(p * cosTheta - q * sinTheta + centre.x),
                            TruncToPixel(p * sinTheta + q * cosTheta + centre.y)});
  }
  // Repeating the first point closes the path; the loop always runs at t = 0, so front() exists.
  outline.push_back(outline.front());
  return outline;
}

bool GuideEllipse::Contains(const FormantValue& value) const {
  // Negated tests also reject NaN formants.
  if (!(value.f1 > 0.0) || !(value.f2 > 0.0)) return false;
  Point dot;
  if (!view.Map(value.f1, value.f2, width, height, dot)) return false;
  return ContainsPixel(dot);
}

bool GuideEllipse::ContainsPixel(Point pixel) const {
  // The radii come from truncated integers, so under 1 means 0, where Reach would divide by zero.
  if (std::fabs(rx) < 1.0 || std::fabs(ry) < 1.0) return false;
  return Reach(pixel) <= 1.0;
}

double GuideEllipse::Reach(Point pixel) const {
  // Undo the turn, then compare with the upright ellipse.
  const double dx = pixel.x - centre.x;
  const double dy = pixel.y - centre.y;
  // p and q are the pixel's offset rotated by minus theta, back into the upright ellipse's frame.
  const double p = dx * cosTheta + dy * sinTheta;
  const double q = -dx * sinTheta + dy * cosTheta;
  return (p / rx) * (p / rx) + (q / ry) * (q / ry);
}

int GuideEllipse::RegionAt(const Regions& regions, const FormantView& view, int width, int height, Point pixel) {
  int found = -1;
  double deepest = 1.0;
  for (int i = 0; i < regions.GetRegionCount(); ++i) {
    const FrequencyRegion* region = regions.GetRegion(i);
    GuideEllipse ellipse;
    if (region == nullptr || !region->Enabled || !Make(*region, view, width, height, ellipse)) continue;
    if (!ellipse.ContainsPixel(pixel)) continue;
    const double reach = ellipse.Reach(pixel);
    // Strict < keeps the lower index on a tie; found < 0 accepts the first hit whatever deepest
    // holds.
    if (found < 0 || reach < deepest) {
      found = i;
      deepest = reach;
    }
  }
  return found;
}

int GuideEllipse::NearestRegion(const Regions& regions, const FormantView& view, int width, int height,
                                Point pixel) {
  int found = -1;
  double nearest = 0.0;
  for (int i = 0; i < regions.GetRegionCount(); ++i) {
    const FrequencyRegion* region = regions.GetRegion(i);
    GuideEllipse ellipse;
    if (region == nullptr || !region->Enabled || !Make(*region, view, width, height, ellipse)) continue;
    const double reach = ellipse.Reach(pixel);
    // A zero radius makes Reach infinite or NaN, so such regions never win.
    if (!std::isfinite(reach)) continue;
    if (found < 0 || reach < nearest) {
      found = i;
      nearest = reach;
    }
  }
  return found;
}

}  // namespace vowelscope
