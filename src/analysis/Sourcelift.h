#pragma once
// How far a speaker's source lifts the first harmonic, learnt over a take where it reads plainly, and what the
// harmonic fit lowers that harmonic by where F1 lies between the first two.
//
// A breathy source puts its first harmonic far above the second, with only a gentle slope after it. The fit of
// four resonances and one real pole cannot make that step with its pole, so where F1 lies between H1 and H2 (a
// breathy child's /i/ or /u/) it lays F1 low, about 1.2 F0, nearer H1 the stronger H1 is, and the answer shows
// no mark of doubt: the same harmonics are what a true F1 there would give. Nothing in one such block tells the
// source's lift from the resonance's (the noise between the harmonics, their phases, the closed phase, the slope
// of the higher harmonics were all tried: leakage, the pulses' spread and the recording's own slope hide it).
// What the fit needs is the level H1 would have without the lift; lowering H1 by it before the fit reads F1
// where it is, nearly whatever F1 is.
//
// A speaker's voice quality changes slowly, and a vowel whose F1 lies well above H2 (an /a/, an /e/) shows it:
// there H1 - H2 less what the block's own resonances give the two is the source's (and the channel's) level
// difference over that octave. So it is learnt on such blocks, smoothed, and the fit is corrected by how far it
// stands above the difference at which the fit still reads an F1 between H1 and H2 right. The fit's error
// follows the level difference it sees, whatever made it: a darker recording of a modal voice reads such an F1
// low as a breathy voice does, and is mended alike; a brighter or telephone-filtered one, or a pressed voice,
// gives no lift, and nothing changes (the correction never lifts H1). A take that starts on an /i/ has learnt
// nothing and reads as before. A voice may change or another speaker take over: the lift is forgotten after a
// long pause, or when no block has taught it for some seconds, and is not used at a pitch far from the one it
// was learnt at. Nothing tells a speaker who follows at the same pitch without a pause from the first: her /i/
// is corrected by the first one's lift.
//
// Runs on the capture thread; allocates nothing.

namespace vowelscope {

class SourceLift {
 public:
  // Whether a block whose answer has F1 at `f1` (Hz) with pitch `pitch` shows the source's lift plainly, and
  // whether its F1 lies between the first two harmonics, where the lift bends the fit.
  static bool Teaches(double f1, double pitch);
  static bool Bends(double f1, double pitch);

  // Every block, before anything is learnt from it: whether it has a pitch (a long pause forgets the voice).
  void NextBlock(bool voiced);
  // A teaching block's source level difference from H1 to H2, dB (see HarmonicLevels::SourceSlope; NaN is
  // ignored), and its pitch.
  void Learn(double firstToSecond, double pitch);
  // dB to lower the first harmonic of a block at `pitch` by before the fit: 0 when nothing (or no lift) is
  // learnt, or when the pitch lies so far from the teaching blocks' that it is another speaker's.
  double Lift(double pitch) const;
  // Whether a block's source level difference from H1 to H2 as its lowered fit's resonances leave it is the
  // learnt one: a voice that has changed since (a pressed vowel after breathy ones) leaves another.
  bool Agrees(double firstToSecond) const;
  void Reset();

 private:
  double level = 0.0;  // smoothed H1 - H2 of the source, dB
  double octave = 0.0; // smoothed log2 of the teaching blocks' pitch
  int taught = 0;      // teaching blocks since the voice was last forgotten
  int sinceTaught = 0; // blocks since the last teaching block
  int paused = 0;      // blocks without a pitch in a row
};

}  // namespace vowelscope
