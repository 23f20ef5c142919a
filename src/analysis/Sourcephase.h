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
// only where a block's F1 is in doubt, and the bend, which needs only the first four harmonics, is asked first;
// or, for the four harmonics about a narrow F2 read by one of them, where that F2 lies (PlaceNarrow), and where one
// read far too broad lies (PlaceHeld).

#include <limits>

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

  // A Hann-windowed frame and what its harmonics are measured by.
  struct Frame {
    const double* samples;
    int length;
    double sampleRate;  // Hz
    double pitch;       // Hz
  };

  // The phases of the frame's harmonics, relative to its centre, from the `from`-th up to the `upTo`-th (at least
  // the fourth, as the bend needs; at most the tenth or the last below 4 kHz). False when fewer than six lie below
  // 4 kHz. Only a measure from the first serves the bend, the relative phase and the polarity.
  bool Measure(const Frame& frame, int upTo = kHarmonics, int from = 1);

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
  // A resonance narrower than the harmonics' spacing, read from their levels, may lie up to half a spacing from
  // where it truly is (see LeastBend), and read by a harmonic the levels cannot tell on which side of it; but it
  // turns the phase by nearly half a turn within its own width, so the phases of the harmonics either side say
  // where between them it lies. Where the resonance `which` is that narrow and was read by a harmonic (midway
  // between two, both their levels hold it), it is searched within half a spacing of where it was read (no
  // further than the resonances beside it) for the place at which the source keeps a pulse's bends over a pair of
  // triples of harmonics about it (from H2 on: a pulse's phase there is a closure's step and a smooth return, whose
  // bends stay near the same value): centred on the harmonic it was read by and the one below, or on it and the one
  // above, whichever a place bears out better (the other may hold a harmonic by F1 or F3, whose phase those turn
  // within their own width as F2 does). Where both pairs can be had, its width is searched as well: the levels hold
  // that no better than the place. It moves there where each bend is then a pulse's and the worst clearly nearer
  // one than the place read leaves at any width tried, unless that place is at the end of the half spacing (the
  // phases would have it further off than the levels can be: the rest of the tract as read, an F1 read off beside
  // the harmonics used, does not explain them); true when it moved (only the place is given back). Measures the
  // harmonics itself.
  bool PlaceNarrow(const Frame& frame, double* frequencies, const double* bandwidths, int count, int which);
  // A resonance the levels read as wide as the harmonics' spacing or wider may be a narrow one they could not resolve:
  // between two harmonics far apart it shows only as a shoulder, and a zero beside it (a parallel tract's sum puts one
  // just above a child's F2) pulls the shoulder off. Held `width` Hz wide (a tract's), it turns the phases of the
  // harmonics about it as the narrow one does. Where the place read leaves the source no pulse's bends over the pairs
  // of triples PlaceNarrow takes (as wide as read or held narrow), it moves, within half a spacing short of its ends
  // and no further than the resonances beside it, to where held narrow it leaves the source a pulse's bends, the
  // closest to a pulse's and clearly closer than the place read; true when it moved (only the place is given back).
  // Measures the harmonics itself.
  bool PlaceHeld(const Frame& frame, double* frequencies, const double* bandwidths, int count, int which,
                 double width);
  // The same for the relative phase of H2 to H1, under the polarity learnt so far.
  double Relative(const double* frequencies, const double* bandwidths, int count) const;
  // The bend as read (see Bend) where the first resonance may be narrower than read, down to a tract's narrowest F1,
  // halving: the least, and the width (Hz) it is had at into `width` where given. A fit to the harmonics' levels holds
  // the width of a resonance among the first few harmonics no better than its place: without H1, a breathy woman's /o/
  // F1 of 520 Hz and 48 Hz is read in its place but 150 to 450 Hz wide, and at that width it bends H2 to H4 half a turn
  // from a pulse's, as far as the wrong F1 below H2 does.
  double NarrowerBend(const double* frequencies, const double* bandwidths, int count, double* width = nullptr) const;
  // The same with the resonances after the first let lie within half a spacing of where they were read at every width
  // tried (the least bend as LeastBend takes it). A breathy woman's /o/ at 225 Hz has F2 by H4, and read without H1 in
  // a third of her blocks with F1 in its place but F2 a few per cent low and up to twice as wide, which bent H2 to H4
  // half a radian or more from a pulse's at every width of F1, the true F1 included; let F2 lie where the levels cannot
  // tell it from, the reading bends them as a pulse does, while the answer's F1 between H1 and H2 does not at any width
  // or place of F2.
  double NarrowerLeastBend(const double* frequencies, const double* bandwidths, int count,
                           double* width = nullptr) const;

 private:
  // The product over the resonances (the first `count`, all but `skip`) of (1 - p z)(1 - conj(p) z), p each one's
  // pole, at z = e^{-ikw} for the harmonics k = from .. last, into out[from ..]: the tract's inverse.
  void Inverse(const double* frequencies, const double* bandwidths, int count, ComplexNumber* out, int last, int from,
               int skip = -1) const;
  // The phases the resonances (the first `count`) give the harmonics from .. last, radians, into out[from ..].
  void TractPhases(const double* frequencies, const double* bandwidths, int count, double* out, int last,
                   int from = 1) const;
  // The largest distance from a pulse's of the source's bends over the triples of harmonics centred on `first` ..
  // `last`, where the tract is all but one resonance (`others`, their Inverse at harmonics first - 1 .. last + 1)
  // and that one the pole given; once that reaches `enough`, no more triples are taken (a larger one is returned).
  double BendsWith(const ComplexNumber* others, ComplexNumber pole, int first, int last,
                   double enough = std::numeric_limits<double>::infinity()) const;
  // The pairs of triples of harmonics about the one nearest resonance `which` (centred on it and the one below,
  // from H3 up; fewer where the voice's harmonics end first), measured, and the rest of the tract's Inverse over
  // them into `others`. False where no pair can be had.
  bool PairsAbout(const Frame& frame, const double* frequencies, const double* bandwidths, int count, int which,
                  ComplexNumber* others, int* fromPair, int* toPair);
  // A search for one resonance's place within half a harmonic's spacing of where it was read (`read`, Hz), between
  // the resonances beside it (`lower`, `upper`; 0: none), judged on the triples of harmonics centred on `first` ..
  // `last`, the tract being the rest (`others`, their Inverse at harmonics first - 1 .. last + 1) and that one;
  // with `coarse`, searched coarse to fine. `turns`, where given, keeps each place's e^{i angle} for the next
  // search over the same places (zero: not yet worked out).
  struct PlaceSearch {
    const ComplexNumber* others = nullptr;
    double read = 0.0;
    double lower = 0.0, upper = 0.0;
    int first = 0, last = 0;
    bool coarse = false;
    ComplexNumber* turns = nullptr;
  };
  // The place found (Hz) and its bends: the largest distance from a pulse's over the triples (see BendsWith).
  struct Found {
    double bends;
    double place;
  };
  // The place with the least bends for the resonance `bandwidth` Hz wide; `asRead`, where not negative, those
  // where it was read. A place's bends are taken only until they reach `bound` (or the least so far): only a
  // place below it is wanted.
  Found Search(const PlaceSearch& search, double bandwidth, double asRead = -1.0,
               double bound = std::numeric_limits<double>::infinity()) const;
  // The least of `bend` (Bend or LeastBend) over the widths of the first resonance from as read down to a tract's
  // narrowest F1, halving; the width it is had at into `width` where given.
  double Narrowest(double (SourcePhase::*bend)(const double*, const double*, int) const, const double* frequencies,
                   const double* bandwidths, int count, double* width) const;
  // Whether the recording is inverted, by the evidence learnt so far.
  bool Inverted() const;

  double phase[kHarmonics + 1] = {};
  ComplexNumber rotor[kHarmonics + 1];  // e^{-ikw} for the harmonics measured; rotor[0] e^{-iw}
  ComplexNumber agreement;  // the sum over frames of where the closure's line meets the axis, as unit vectors
  int measured = 0;
  int lowest = 1;     // the first harmonic measured
  double step = 0.0;  // radians per sample of the first harmonic
  double rate = 0.0;
};

}  // namespace vowelscope
