#pragma once
// Which of two readings of a high voice's F1 the phases of its first harmonics bear out.
//
// A breathy glottal source (a long, soft return, a glottis that never quite closes) lifts its first harmonic
// alone: 10 to 15 dB above the second, with only a gentle slope after it. No low-order model of the source
// makes such a step, so a fit to the harmonics' levels lays F1 between H1 and H2 to make it (a fifth to a third
// low for a woman's /e/ or /o/), while the same fit without H1 reads F1 between H2 and H3. The levels cannot
// choose between the two: a resonance between H1 and H2 lifts H1 just as the source does. Their phases can.
// The vocal tract is minimum-phase, and its phase turns by half a turn across each resonance, so the phase
// from H1 to H2 says on which side of H2 the resonance lies; the glottal pulse, a smooth opening and a sharp
// closure, has a relative phase of H2 to H1 (arg X2 - 2 arg X1, the same wherever the frame starts) that
// stays within half a radian of -2 rad for every pulse from a pressed to a breathy voice. So each reading's
// resonances, taken as the tract, leave the source a relative phase, and the reading that leaves it nearer a
// glottal pulse's is the one the frame bears out.
//
// A filter on the way that turns H1's phase (a telephone line's low cut, close under a child's H1) fools that
// test; the bend of the phases over H2, H3 and H4 (arg X2 - 2 arg X3 + arg X4), which a glottal pulse keeps
// within half a radian of 0 too, does not involve H1, and a reading must not bend it further from a pulse's.
//
// A recording may be inverted, which turns the relative phase of H2 to H1 by half a turn (the bend stays). The
// polarity is learnt over the recording from the harmonics above the fourth: less the tract's phase, what is
// left there is the closure's excitation, a step down in the flow's derivative, whose phase a straight line
// through the harmonics (at the closure's instant) meets at a place that an inverted recording moves by half a
// turn.
//
// Measure takes the frame's harmonics by Goertzel's recurrence (no allocation, a microsecond or two); it runs
// only where a block's F1 is in doubt, and the bend, which needs only the first four harmonics, is asked first.

#include "analysis/Complexnumber.h"

namespace vowelscope {

class SourcePhase {
 public:
  static constexpr int kHarmonics = 10;
  // Radians from a glottal pulse's relative phase of H2 to H1, and from its bend over H2 to H4, that a reading
  // may leave the source (pulses themselves keep within 0.45 and 0.4); and the radians by which one reading must
  // bear the phases out better than another.
  static constexpr double kPulseFits = 0.7;
  static constexpr double kPulseBends = 0.5;
  static constexpr double kPhaseMargin = 0.5;

  // The phases of the harmonics of a Hann-windowed frame of N samples whose pitch is `pitch` Hz, relative
  // to the frame's centre, up to the `upTo`-th (at least the fourth, as the bend needs; at most the tenth or
  // the last below 4 kHz). False when fewer than six lie below 4 kHz.
  bool Measure(const double* frame, int N, double sampleRate, double pitch, int upTo = kHarmonics);

  // Adds this frame's evidence of the recording's polarity, read under the tract of the resonances given (Hz,
  // `count` of them, ascending, 0 after the last; the first four are used). Only after Measure has measured
  // the harmonics above the fourth.
  void LearnPolarity(const double* frequencies, const double* bandwidths, int count);
  // Forgets the polarity learnt (a new recording).
  void Reset() { agreement = {}; }

  // How far, in radians (0 .. pi), the source's bend of the phases over H2, H3 and H4 (arg X2 - 2 arg X3 +
  // arg X4, the same wherever the frame starts and whichever way up the recording is) lies from a glottal
  // pulse's when the tract is the resonances given; a pulse keeps it within half a radian of 0, and no filter
  // acting on H1 alone changes it. Only after Measure has succeeded.
  double Bend(const double* frequencies, const double* bandwidths, int count) const;
  // The same, the least it can be when the resonances after the first (each below the fifth harmonic, one at a
  // time) lie anywhere within half a harmonic's spacing of where they were read. A fit to the harmonics' levels
  // sees a resonance only through the harmonics either side of it, so it places one narrower than their spacing
  // no closer than that; and where such a resonance sits by H2, H3 or H4 it turns that harmonic's phase by up to
  // half a turn within its own width, so an F2 read 5 % off can bend the phases by as much as a wrong F1 does.
  // The first resonance stays where it was read: it is the one whose place the phases are asked about.
  double LeastBend(const double* frequencies, const double* bandwidths, int count) const;
  // The same for the relative phase of H2 to H1, under the polarity learnt so far.
  double Relative(const double* frequencies, const double* bandwidths, int count) const;

 private:
  // The phases the resonances (the first `count`) give the harmonics 1 .. last, radians, into out[1 ..].
  void TractPhases(const double* frequencies, const double* bandwidths, int count, double* out, int last) const;
  // Whether the recording is inverted, by the evidence learnt so far.
  bool Inverted() const;

  double phase[kHarmonics + 1] = {};
  ComplexNumber agreement;  // the sum over frames of where the closure's line meets the axis, as unit vectors
  int measured = 0;
  double step = 0.0;  // radians per sample of the first harmonic
  double rate = 0.0;
};

}  // namespace vowelscope
