/*
 * Each block goes two ways: into a 40-slot ring that Score judges against the current target, and,
 * when voiced, into the run that Finish turns into an attempt. Add keeps the run going across up
 * to three unvoiced blocks and calls Finish on the fourth in a row. Finish keeps the run only when
 * it is long enough, then empties it. Restart empties the ring and the run but leaves the
 * attempts.
 */
#include "charts/Vowelscore.h"

#include <algorithm>

namespace vowelscope {

namespace {

// Median of the values `pick` gives for blocks first .. last - 1.
template <class Pick>
double Median(const std::vector<FormantValue>& run, size_t first, size_t last, std::vector<double>& scratch, Pick pick) {
  // Reusing the caller's scratch vector avoids a fresh allocation on every Finish.
  scratch.clear();
  for (size_t i = first; i < last; ++i) scratch.push_back(pick(run[i]));
  const size_t half = scratch.size() / 2;
  std::nth_element(scratch.begin(), scratch.begin() + half, scratch.end());
  if (scratch.size() % 2 == 1) return scratch[half];
  const double upper = scratch[half];
  // For an even count the lower middle value is the largest of the lower half, since nth_element
  // leaves no greater value there: for 3, 1, 4, 2, half is 2, scratch[2] is 3, the lower half
  // holds 1 and 2, so the median is 2.5.
  return 0.5 * (upper + *std::max_element(scratch.begin(), scratch.begin() + half));
}

}  // namespace

void VowelScore::SetTarget(const GuideEllipse& ellipse) { target = ellipse; }

void VowelScore::ClearTarget() { target.reset(); }

void VowelScore::Add(const FormantValue& value, bool voiced) {
  // A block with either formant at zero or below never counts as voiced, whatever the caller
  // judged.
  voiced = voiced && value.f1 > 0.0 && value.f2 > 0.0;
  window[next] = Block{value, voiced};
  next = (next + 1) % kWindowBlocks;
  if (filled < kWindowBlocks) ++filled;
  if (!voiced) {
    // The dip counter only runs while a stretch is open, so silence before the first voiced block
    // finishes nothing.
    if (!run.empty() && ++dip >= kSplitBlocks) Finish();
    return;
  }
  dip = 0;
  run.push_back(value);
  // Judged against the target as it is when the block arrives, not against a later SetTarget.
  if (target && target->Contains(value)) ++runInside;
}

void VowelScore::Finish() {
  const size_t blocks = run.size();
  if (blocks >= kMinAttemptBlocks) {
    VowelAttempt attempt;
    // The middle 60 % in time: a fifth off each end, rounded down, so that short attempts keep them all.
    const size_t trim = blocks / 5;
    attempt.f1 = Median(run, trim, blocks - trim, sortScratch, [](const FormantValue& v) { return v.f1; });
    attempt.f2 = Median(run, trim, blocks - trim, sortScratch, [](const FormantValue& v) { return v.f2; });
    attempt.blocks = static_cast<unsigned>(blocks);
    // The share is taken over every block of the run, not only the trimmed middle.
    if (target) attempt.score = 100.0 * runInside / blocks;
    if (attempts.size() == kMaxAttempts) attempts.erase(attempts.begin());
    attempts.push_back(attempt);
  }
  run.clear();
  runInside = 0;
  dip = 0;
}

void VowelScore::Restart() {
  run.clear();
  runInside = 0;
  dip = 0;
  next = filled = 0;
}

std::optional<double> VowelScore::Score() const {
  if (!target) return std::nullopt;
  unsigned voiced = 0;
  unsigned inside = 0;
  // Order does not matter here, only counts, so the first `filled` slots are scanned as they lie
  // in the ring.
  for (unsigned i = 0; i < filled; ++i) {
    if (!window[i].voiced) continue;
    ++voiced;
    if (target->Contains(window[i].value)) ++inside;
  }
  if (voiced == 0) return std::nullopt;
  return 100.0 * inside / voiced;
}

}  // namespace vowelscope
