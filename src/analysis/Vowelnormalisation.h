#pragma once
// Vowel formants made comparable across speakers, whose vocal tracts differ in length: each speaker's
// F1 and F2 are measured against that speaker's own vowels.
//  - Lobanov: z-scores, (F - the speaker's mean of that formant) / its standard deviation.
//  - Nearey: log-mean, ln F - the speaker's mean of ln F1 and ln F2 together (one shared constant per
//    speaker, which keeps the shape of the vowel space and removes its overall scale).
// The speaker's statistics come from a set of vowel measurements (as a rule one per vowel token, at its
// midpoint) and may then be applied to other points of the same vowels.
//  - Uniform scaling: one factor for both formants and every vowel, the speaker's vocal tract against a
//    reference's (a woman's formants lie about 16 % above a man's, a child's about 34 %). It moves a
//    reference set of vowels onto a speaker rather than the speaker onto a common scale.

#include <vector>

namespace vowelscope {

class VowelNormalisation {
 public:
  // From the speaker's F1 and F2 values in Hz (the same count; a value of 0, below or not a number is a
  // missing one and left out). Lobanov needs two values of a formant that differ, Nearey one pair.
  VowelNormalisation(const std::vector<double>& f1, const std::vector<double>& f2);

  // NaN when the value is missing or the speaker's values do not allow the method.
  double LobanovF1(double hz) const { return Lobanov(hz, f1Mean, f1Deviation); }
  double LobanovF2(double hz) const { return Lobanov(hz, f2Mean, f2Deviation); }
  double Nearey(double hz) const;

 private:
  static double Lobanov(double hz, double mean, double deviation);

  double f1Mean, f1Deviation;
  double f2Mean, f2Deviation;
  double logMean;
};

// The uniform scale factor of a speaker against a reference: the geometric mean of measured[i] /
// reference[i] over the pairs where both are present (pass F1 and F2 of every matched vowel together).
// NaN when no pair is.
double UniformScaleFactor(const std::vector<double>& measured, const std::vector<double>& reference);

}  // namespace vowelscope
