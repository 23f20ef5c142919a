#pragma once
// Where a low voice's harmonics themselves put F1, for a block whose all-pole answer lays it on the wrong side of
// the strongest harmonic near it.
//
// Linear prediction fits poles only. Where the tract has a zero beside F1 (formants summed with alternating signs,
// a nasal or subglottal branch, a side cavity), the spectrum falls away from F1 on one side faster than any pole
// pair makes it fall, and the model, matching that side, moves its F1 towards the other and spreads it: a man's /e/
// through such a tract read F1 a tenth high, while the harmonics around it plainly peaked at F1. A man's harmonics
// lie close enough to trace F1's peak by themselves: where the strongest of them near the answer's F1 is a clear
// peak (both neighbours a few dB under it) and the parabola through the three, taken over the voice's usual fall of
// 6 dB per octave, puts the peak on one side of that harmonic while the answer's F1 lies on the other, and more than
// a quarter of the spacing from it, the answer contradicts the spectrum it was fitted to, and F1 is read from the
// harmonics. Not below the fourth harmonic: lower, the first two harmonics carry the source's own hump, which the
// parabola would take for the resonance (a man's /i/ read a tenth low).
//
// A function of the block's harmonic levels; it allocates nothing and runs on the capture thread.

#include "analysis/Harmoniclevels.h"

namespace vowelscope {

class HarmonicPeak {
 public:
  // The lowest harmonic the peak may be read on: below it, the first two harmonics carry the source's own hump.
  static constexpr int kLowest = 4;

  // The voice's usual fall over the harmonics around F1, dB per octave (the glottal flow's 12 less the lips' 6).
  static constexpr double kUsualFall = 6.0;

  // F1 as the harmonics around `f1` (Hz) place it when they contradict it, else `f1` unchanged; `pitch` is the
  // block's, `fall` the recording's slope there, dB per octave (+ falling), taken off the levels first.
  static double Place(const HarmonicLevels& levels, double pitch, double fall, double f1);
};

}  // namespace vowelscope
