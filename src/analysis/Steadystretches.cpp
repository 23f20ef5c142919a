/*
 * Finds the held vowels in a formant track. Find slides an eight-block window until every block
 * has both formants and each formant's spread fits its share of the window's mean, then grows the
 * stretch while the window ending at each next block stays steady. AddSplitAtSteps then cuts the
 * stretch recursively at its largest formant step, and MakeStretch averages each piece. Find
 * resumes after the stretch, so stretches never overlap.
 */
#include "analysis/Steadystretches.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {

// Whether blocks from .. from + kMinBlocks - 1 form a steady group.
bool SteadyGroup(const std::vector<FormantValue>& track, size_t from) {
  constexpr size_t n = SteadyStretchFinder::kMinBlocks;
  double lo1 = 1e300, hi1 = 0.0, lo2 = 1e300, hi2 = 0.0, sum1 = 0.0, sum2 = 0.0;
  for (size_t i = from; i < from + n; ++i) {
    const FormantValue& v = track[i];
    // The negated test also rejects NaN, so a block without a formant fails every group that holds
    // it.
    if (!(v.f1 > 0.0) || !(v.f2 > 0.0)) return false;
    lo1 = std::min(lo1, v.f1);
    hi1 = std::max(hi1, v.f1);
    lo2 = std::min(lo2, v.f2);
    hi2 = std::max(hi2, v.f2);
    sum1 += v.f1;
    sum2 += v.f2;
  }
  // The range is checked against a share of the mean: with a mean F1 of 500 Hz, the group may span
  // at most 75 Hz.
  return hi1 - lo1 <= SteadyStretchFinder::kF1Range * sum1 / n && hi2 - lo2 <= SteadyStretchFinder::kF2Range * sum2 / n;
}

// The stretch from first to end (one past), with its means.
SteadyStretch MakeStretch(const std::vector<FormantValue>& track, size_t first, size_t end) {
  SteadyStretch s;
  s.first = first;
  s.count = end - first;
  for (size_t i = first; i < end; ++i) {
    s.f1 += track[i].f1;
    s.f2 += track[i].f2;
  }
  s.f1 /= static_cast<double>(s.count);
  s.f2 /= static_cast<double>(s.count);
  return s;
}

// Appends the steady blocks first .. end - 1 as one stretch, or as several where the formants step.
void AddSplitAtSteps(const std::vector<FormantValue>& track, size_t first, size_t end,
                     std::vector<SteadyStretch>& found) {
  constexpr size_t n = SteadyStretchFinder::kMinBlocks;
  constexpr size_t half = n / 2;
  size_t cut = 0;
  double largest = 1.0;  // the step at the cut, as a share of the step that splits
  // Candidate cuts start at first + n and stop once at + n would pass end, so each part keeps at
  // least kMinBlocks blocks.
  for (size_t at = first + n; at + n <= end; ++at) {
    double before1 = 0.0, before2 = 0.0, after1 = 0.0, after2 = 0.0;
    for (size_t i = 0; i < half; ++i) {
      before1 += track[at - 1 - i].f1;
      before2 += track[at - 1 - i].f2;
      after1 += track[at + i].f1;
      after2 += track[at + i].f2;
    }
    // Sums stand in for means, since their ratio is the same. F1 means of 500 and 530 Hz give
    // about 0.058; divided by 0.05 (a third of 0.15) that is 1.17, above the starting 1.0, so the
    // stretch splits there.
    const double step1 = std::abs(after1 - before1) / ((after1 + before1) / 2);
    const double step2 = std::abs(after2 - before2) / ((after2 + before2) / 2);
    const double step = std::max(step1 / (SteadyStretchFinder::kStepShare * SteadyStretchFinder::kF1Range),
                                 step2 / (SteadyStretchFinder::kStepShare * SteadyStretchFinder::kF2Range));
    if (step > largest) {
      largest = step;
      cut = at;
    }
  }
  if (cut == 0) {
    found.push_back(MakeStretch(track, first, end));
    return;
  }
  AddSplitAtSteps(track, first, cut, found);
  AddSplitAtSteps(track, cut, end, found);
}

}  // namespace

std::vector<SteadyStretch> SteadyStretchFinder::Find(const std::vector<FormantValue>& track) {
  std::vector<SteadyStretch> found;
  if (track.size() < kMinBlocks) return found;
  size_t start = 0;
  while (start + kMinBlocks <= track.size()) {
    if (!SteadyGroup(track, start)) {
      ++start;
      continue;
    }
    size_t end = start + kMinBlocks;  // one past the stretch
    while (end < track.size() && SteadyGroup(track, end + 1 - kMinBlocks)) ++end;
    AddSplitAtSteps(track, start, end, found);
    start = end;
  }
  return found;
}

}  // namespace vowelscope
