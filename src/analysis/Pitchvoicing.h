#pragma once
// Whether a frame is voice, and which of its candidates may not be trusted, before the path (or the live
// rule) chooses. The correlation alone does not know the recording: a quiet stretch's noise floor, hum,
// or breath correlates well enough at some lag to be drawn as a confident pitch. Three checks:
// 1. Level relative to the take: a frame far below the take's loudest stretch is the background, not
//    speech (as the best trackers' silence threshold: about 30 dB down), whatever its correlation. The
//    absolute gate stays beside it. This is the unvoiced candidate's strength: a voicing threshold, plus
//    a bonus that grows as the frame falls below that level. The level is the one at the time the frame
//    stands for, not the whole frame's: the mean square over the longest period searched around the
//    centre of a whole-take frame, over the newest block (at least the longest period) of a live one; a
//    loud edge belongs to the neighbouring frames. As a
//    vowel fades, the frame after its last pulse still holds that pulse's ringing at its start, some
//    20 dB above the breath behind it; the ringing sets both the whole frame's level and its correlation
//    (a decaying resonance correlates almost perfectly at its own period), and such a frame was drawn
//    as a confident pitch at the first formant. Over one longest period every voice of the range shows a
//    whole period, so a voiced frame's level does not depend on where its pulses fall.
// 2. A candidate at the edge of the searched range is suspect: a correlation curve that still rises at
//    the shortest lag belongs to low-frequency content, and one at the longest lag to hum or a period
//    the range cannot hold; such a peak must be clearly better to be believed. So is a peak that hardly
//    stands above the curve before it: a period's curve dips well below its peak half a period in, while
//    low-frequency content keeps the short lags high with only a ripple on them.
// 3. No octave errors without the fundamental: when a candidate's period has a sub-multiple among the
//    candidates (a period two or three times as long), the spectrum decides. If the frequencies of the
//    longer period's own harmonics (those that are not harmonics of the shorter one) carry energy, the
//    longer period is the pitch and the shorter one a multiple: a voice through a phone line keeps its
//    third, fifth, ... harmonics though its fundamental is gone (sub-harmonic summation in spirit; the
//    amplitudes at the harmonic frequencies come from a Hann-windowed DFT of the frame).
// Runs on the thread of its analysis (the F0 worker, or the capture thread for the live pitch); Assess
// allocates nothing.

#include <vector>

#include "analysis/Pitchcandidates.h"

namespace vowelscope {

class PitchVoicing {
 public:
  static constexpr double kVoicingThreshold = 0.45;  // correlation a voiced frame's best candidate must beat
  static constexpr double kSilenceDb = -30.0;        // below the take's loudest block: unvoiced from here

  // Frames of frameLength samples at sampleRate; candidates' lags are searched within [shortest, longest].
  void Prepare(double sampleRate, unsigned frameLength, double shortestLag, double longestLag);

  // Forgets the verdicts of earlier frames (a new take or stretch).
  void Reset();

  // The take's loudest level, dB on the integer sample scale as the frame powers (none: no relative check).
  void SetReference(double powerDb) { reference = powerDb; hasReference = true; }

  // `powerDb` is the frame's level for the relative check, at the time the frame stands for (see above).
  // Sets the candidates' penalties (edge, a ripple rather than a peak, multiple of another candidate's
  // period) and returns the strength of the frame's unvoiced candidate, on the scale of the candidates'
  // correlations. `curve` holds the frame's correlations from lag curveFrom on (none: no ripple check).
  double Assess(const double* frame, const double* curve, unsigned curveFrom, double powerDb,
                PitchCandidate* candidates, unsigned count);

 private:
  // Mean amplitude at the harmonics of `frequency` that are not multiples of `multiple`, over the mean
  // at those that are.
  double OwnHarmonicShare(const double* frame, double frequency, unsigned multiple);

  static constexpr unsigned kHarmonics = 12;  // at most this many harmonics of the longer period compared

  double rate = 0.0;
  double shortest = 0.0;
  double longest = 0.0;
  double reference = 0.0;
  bool hasReference = false;
  std::vector<double> windowed;  // the part of the frame the spectrum is taken of, Hann windowed
  // The last sub-harmonic verdict for twice and three times the period, for the frames that follow with
  // the same pitch.
  struct Verdict {
    double frequency = 0.0;  // of the longer period judged
    bool ownHarmonics = false;
    unsigned frames = 1000;  // since it was judged
  };
  Verdict verdicts[2];
};

}  // namespace vowelscope
