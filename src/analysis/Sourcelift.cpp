#include "analysis/Sourcelift.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
constexpr double kTeachesAbove = 2.5;  // F1 at or above this many F0 leaves H1 and H2 the source's
constexpr double kBendsBelow = 2.0;    // F1 between H1 and this many F0 is read from H1's level
// An F1 within a tenth of F0 of H1 may lie below it (a child's /i/ at 400 Hz), where a lower H1 would pull the fit
// further from it.
constexpr double kClearOfFirst = 1.1;
// dB of H1 - H2 (the source's, as HarmonicLevels reads it) up to which the fit reads an F1 between H1 and H2
// right; each dB above it pulls that F1 down as much as lowering H1 by kLiftPerDb dB before the fit undoes.
constexpr double kPlainDifference = 10.0;
constexpr double kLiftPerDb = 1.25;
constexpr double kMostLift = 14.0;      // dB: a breathy source's lift and a dark recording's together, at most
constexpr double kLeastDifference = -20.0, kMostDifference = 40.0;  // a block's reading beyond these says nothing
// dB: how near the learnt difference the source's H1 - H2 must lie as the lowered fit's resonances leave it
constexpr double kAgrees = 4.0;
constexpr int kLeastTaught = 6;         // teaching blocks (0.15 s) before the lift is used
constexpr double kSmoothing = 0.1;      // the weight of a new teaching block once that many have taught
constexpr int kForgetAfter = 160;       // blocks (4 s) without a teaching block: the voice may have changed
constexpr int kLongPause = 80;          // blocks (2 s) without a pitch: the next voice may be another speaker's
// Octaves from the pitch the lift was learnt at beyond which a voice is taken for another speaker's (a woman's
// after a child's, a teacher's after a learner's); one speaker's intonation within a take stays inside it.
constexpr double kOtherSpeaker = 0.3;
}  // namespace

bool SourceLift::Teaches(double f1, double pitch) { return pitch > 0.0 && f1 >= kTeachesAbove * pitch; }

bool SourceLift::Bends(double f1, double pitch) {
  return pitch > 0.0 && f1 > kClearOfFirst * pitch && f1 < kBendsBelow * pitch;
}

void SourceLift::NextBlock(bool voiced) {
  paused = voiced ? 0 : paused + 1;
  ++sinceTaught;
  if (paused >= kLongPause || sinceTaught >= kForgetAfter) Reset();
}

void SourceLift::Learn(double firstToSecond, double pitch) {
  if (!(firstToSecond > kLeastDifference && firstToSecond < kMostDifference) || !(pitch > 0.0)) return;
  // A plain mean over the first blocks, then a running one that follows a voice changing slowly.
  ++taught;
  const double weight = std::max(kSmoothing, 1.0 / taught);
  level += weight * (firstToSecond - level);
  octave += weight * (std::log2(pitch) - octave);
  sinceTaught = 0;
}

double SourceLift::Lift(double pitch) const {
  if (taught < kLeastTaught || !(pitch > 0.0) || std::fabs(std::log2(pitch) - octave) > kOtherSpeaker) return 0.0;
  return std::clamp(kLiftPerDb * (level - kPlainDifference), 0.0, kMostLift);
}

bool SourceLift::Agrees(double firstToSecond) const {
  return std::fabs(firstToSecond - level) <= kAgrees;
}

void SourceLift::Reset() {
  level = 0.0;
  octave = 0.0;
  taught = 0;
  sinceTaught = 0;
  paused = 0;
}

}  // namespace vowelscope
