#pragma once
// The answers of several models of one block's spectrum, and the choice among them.
//
// Four resonances are one model of one spectral shape, and a voice of another making breaks it. Where a
// voice has five formants below the top of this rate with strong high harmonics (a sharper glottal
// closure), or formant levels that are not a cascade's, the model spends its resonances on F3 to F5 and
// merges F1 and F2 into one broad resonance between them, F3 then taking the F2 place (a woman's /a/ read
// as 1100 / 2500 Hz); where F2 and F3 lie close, it merges those into one too broad to pass the bandwidth
// limit, and F4 takes the F2 place; where the source is breathy, its strong first harmonic pulls F1 below
// the true one. Each of these leaves a mark in the answer itself: a resonance missing among F1 to F3
// (below 4.2 kHz), an F1 or F2 broader than a vocal tract gives them, or two broad resonances close
// together (one formant split over the harmonics either side of it). One merge leaves no such mark: at a high
// pitch F1 and F2 close together fall under one pole with F3 in the F2 place and F4 in the F3 place, which
// looks sure; its shape (MayHaveMerged) is no doubt, since a child's open front vowel may show it too, but it
// asks the wider model, whose two resonances either side of that one decide (Merged). A block without a mark keeps
// the four resonances; a doubtful one gets more models of the same frame (HarmonicFormants says which).
//
// The answer with the fewest doubts wins, a merge counting double: one answer merged F1 and F2 when another
// finds two resonances either side of its F1 and has its F2 as F3. On a tie between answers that put F2 in
// different places the one with the sharper F1 and F2 wins (a merged pair and a split formant are broad);
// otherwise the first model stays, so a voice this analysis always read well reads the same. The one
// exception is the trail: for a breathy voice the four resonances may read F1 a harmonic low with a broad
// F2, where the wider model reads it right and sharp, and when the doubts of the four came and went from
// block to block the two took turns and the trail jumped by 15 % and back. So a block remembers its answer
// when it is sure (free of doubt, F1 and F2 sharp), and the next one follows it: on a tie a sure answer that
// continues it wins. A doubtful answer is not followed, lest a wrong one hold the trail.
//
// Nothing here allocates: the choice runs on the capture thread.

#include "analysis/Complexnumber.h"

namespace vowelscope {

class FormantCandidates {
 public:
  static constexpr int kFormants = 6;
  static constexpr double kTopOfF3 = 4200.0;    // Hz: F1 to F3 of a vowel lie below it
  static constexpr double kHighestF1 = 1300.0;  // Hz: no vowel has its F1 higher

  // One model's answer for the block: formants in ascending frequency, 0 after the last.
  struct Candidate {
    double f[kFormants];
    double b[kFormants];
  };

  // A new block: no answers yet. Take adds one (from formants in ascending order, `from` of them given).
  void Clear() { taken = 0; }
  void Take(const double* f, const double* b, int from);
  const Candidate& At(int k) const { return candidates[k]; }
  int Count() const { return taken; }
  // The one with the least score (and that score), with `follow` preferring on a tie a sure answer that
  // continues the last block's; Give copies it to the caller's arrays (nothing for the first, whence they came).
  int Best(int& score, bool follow) const;
  void Give(int chosen, double* frequencies, double* bandwidths, int count) const;

  // The marks of a wrong answer that the answer shows itself, counted.
  static int Doubts(const Candidate& c);
  static int FormantsBelow(const Candidate& c, double hz);
  // An answer that may hold F1 and F2 in one resonance, with F3 in F2's place: fewer than three resonances below
  // kThreeBelow, and F2 within kFrontRatio times F1. Not a doubt of its own (a child's open front vowel may show
  // it), only a reason to ask the wider model, whose evidence (Merged) decides.
  static bool MayHaveMerged(const Candidate& c);
  static constexpr double kThreeBelow = 3500.0;  // Hz: every vowel but a child's front ones has F1 to F3 below it
  static constexpr double kFrontRatio = 4.0;     // a front vowel's F2, up there, lies further above its F1
  // Free of doubt and sharp: an answer no further model needs to check.
  static bool Trusted(const Candidate& c);
  // The low path's answer needs no check: a low voice's F3 may be weak enough to be left out without a merge,
  // so only F1 and F2 must be in place.
  static bool TrustedLow(const Candidate& c);
  // Whether the closed phase's answer may mend the spectrum's F1, at this pitch (Hz): judged on its F1 and
  // on the F2 beside it alone.
  static bool Mends(const Candidate& given, const Candidate& closed, double pitch);
  // Whether a model's roots (count of them, both halves of the z-plane) hold a resonance below `f1` (Hz) left out
  // for being as broad as `maxBandwidth` or broader. Judged on the roots as they are (a width is a radius, a
  // frequency an angle), cheaply enough for every block.
  static bool LeftOutBelow(const ComplexNumber* roots, int count, double sampleRate, double maxBandwidth, double f1);
  // Whether `given` lost its F1 by the evidence of `other`: other has a sharp resonance below given's F1, and
  // given's F1 and F2 are other's F2 and F3 (each within 15 %).
  static bool LostF1(const Candidate& given, const Candidate& other);
  // Leaves out of formants in ascending order (0 after the last) each resonance broader than its own frequency,
  // closing the gap: such a pole pair has no peak of its own, it lifts the bottom of the spectrum as a source's
  // slope does. The wider model spends its spare resonance so on a breathy voice's strong first harmonic.
  static void LeaveOutSlope(double* frequencies, double* bandwidths, int count);
  // Where the four read a sharp F1 far under their F2 and lack a resonance above it (F2 and F3 under one pole, as
  // when a weak F2 lies beside a strong F3), and the wider model reads that F1 as two broad resonances, the upper
  // at the four's F1 and the lower well under it, while it finds more resonances above that F1 than the four do:
  // leaves the lower one out of the wider model's formants (ascending, 0 after the last) and says whether it did.
  // That one is the wider model's spare resonance spent on the source's hump under F1, not half of a split F1, and
  // it pulls the wider model's F1 beside it up; the four's reading of that F1 is the one to keep.
  static bool LeaveOutSpareBelow(const Candidate& four, double* frequencies, double* bandwidths, int count);
  // Where the wider model reads the four's F1 and F2 (each within 15 %) with one resonance more between them,
  // broader than a tract gives F2 and with F1 to F3 in place without it, leaves that one out of its formants
  // (ascending, 0 after the last) and says whether it did. Through a parallel tract the F1 and F2 branches add
  // between the two, and the valley they fill is no resonance: spent on it, the spare took F2's place (a breathy
  // child's /u/ at 300 Hz read F2 at 700 Hz in half its blocks).
  static bool LeaveOutSpareBetween(const Candidate& four, double* frequencies, double* bandwidths, int count);
  // Whether `four` merged F1 and F2 by the evidence of `five` (formant frequencies, 0 after the last).
  static bool Merged(const double* four, const double* five);
  static bool Sharper(const Candidate& c, const Candidate& than);

  // The last block's sure answer: whether there is one, whether c's F1 and F2 each lie within 15 % of it
  // (false when there is none), and remembering the block's answer (`voiced`: it had a pitch) or forgetting.
  bool Following() const { return lastF1 > 0.0; }
  bool Continues(const Candidate& c) const;
  void Remember(const double* frequencies, const double* bandwidths, int count, bool voiced);
  void Forget() { lastF1 = lastF2 = 0.0; }

 private:
  // Doubts of candidate k, a merge that one of the others shows counting two.
  int Score(int k) const;
  // Takes resonance `which` out of formants held ascending (count entries, 0 after the last): those above move
  // down one place and the last is cleared.
  static void Remove(int which, double* frequencies, double* bandwidths, int count);

  Candidate candidates[3];  // the models' answers for a doubtful block
  int taken = 0;
  double lastF1 = 0.0, lastF2 = 0.0;  // the last block's sure answer, 0 when it had none
};

}  // namespace vowelscope
