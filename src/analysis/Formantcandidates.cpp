#include "analysis/Formantcandidates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kNarrowest = 20.0;     // Hz: narrower than a vocal tract's formants
constexpr double kOtherF2 = 0.14;       // log ratio: F2 more than 15 % apart is another resonance
constexpr double kSplitRatio = 2.0;
constexpr double kBroad = 150.0;         // Hz
constexpr double kMergeRatio = 1.25;     // the four's F2 this far above the five's is past it
constexpr double kSameResonance = 0.15;  // and within this of the five's F3 is that resonance
}  // namespace

int FormantCandidates::FormantsBelow(const Candidate& c, double hz) {
  int below = 0;
  while (below < kFormants && c.f[below] > 0.0 && c.f[below] < hz) ++below;
  return below;
}

int FormantCandidates::Doubts(const Candidate& c) {
  int doubts = 0;
  // F1 to F3 of a vowel lie below this rate's top; a resonance missing among them was merged with its
  // neighbour or left out for its width.
  doubts += std::max(0, 3 - FormantsBelow(c, kTopOfF3));
  // No vowel has its F1 this high: F1 is missing, and F2 took its place.
  if (c.f[0] > kHighestF1) ++doubts;
  // Two broad resonances close together low in the spectrum: one formant split over the harmonics
  // either side of it.
  if (c.f[0] > 0.0 && c.f[1] > 0.0 && c.f[1] < kSplitRatio * c.f[0] && c.b[0] > kBroad && c.b[1] > kBroad)
    ++doubts;
  return doubts;
}

int FormantCandidates::Score(int k) const {
  int score = Doubts(candidates[k]);
  for (int j = 0; j < taken; ++j) score += j != k && Merged(candidates[k].f, candidates[j].f) ? 2 : 0;
  return score;
}

void FormantCandidates::Take(const double* f, const double* b, int from) {
  Candidate& c = candidates[taken++];
  for (int i = 0; i < kFormants; ++i) {
    c.f[i] = i < from ? f[i] : 0.0;
    c.b[i] = i < from ? b[i] : 0.0;
  }
}

bool FormantCandidates::Sharper(const Candidate& c, const Candidate& than) {
  // Only between answers that put F2 in different places (one of them has merged or split a formant):
  // where they differ in F1 alone, a sharper F1 is as often a pole laid on a harmonic. Nor does a width
  // narrower than a tract gives count.
  if (!(c.f[1] > 0.0 && than.f[1] > 0.0) || std::fabs(std::log(c.f[1] / than.f[1])) < kOtherF2) return false;
  if (c.b[0] < kNarrowest || c.b[1] < kNarrowest) return false;
  return c.b[0] + c.b[1] < than.b[0] + than.b[1];
}

bool FormantCandidates::Continues(const Candidate& c) const {
  if (!(lastF1 > 0.0 && lastF2 > 0.0 && c.f[0] > 0.0 && c.f[1] > 0.0)) return false;
  return std::fabs(std::log(c.f[0] / lastF1)) < kOtherF2 && std::fabs(std::log(c.f[1] / lastF2)) < kOtherF2;
}

int FormantCandidates::Best(int& score, bool follow) const {
  // The fewest doubts wins, a merge that another model sees counting two; on a tie the sharper F1 and F2
  // where the answers differ in F2 (a merged pair and a split formant are broad); else, with `follow`, an
  // answer free of doubt and sharp that continues the last block's sure answer over one that moves F1 or
  // F2 by more than 15 % (two models that read a breathy voice a harmonic apart would otherwise take turns
  // from block to block, and the trail would jump); else the first model.
  int chosen = 0;
  score = 1 << 20;
  for (int k = 0; k < taken; ++k) {
    const int s = Score(k);
    const Candidate& c = candidates[k];
    const Candidate& best = candidates[chosen];
    const bool continues = follow && !Sharper(best, c) && Trusted(c) && Continues(c) && !Continues(best);
    if (s < score || (s == score && (Sharper(c, best) || continues))) {
      chosen = k;
      score = s;
    }
  }
  return chosen;
}

bool FormantCandidates::Trusted(const Candidate& c) {
  // F1 to F3 in place, F1 where a vowel has it, and F1 and F2 no wider than a tract gives them (a merged
  // pair is broad, a split formant too).
  return Doubts(c) == 0 && c.b[0] < kBroad && c.b[1] < 2.0 * kBroad;
}

bool FormantCandidates::MayHaveMerged(const Candidate& c) {
  // Two formants under one pole pair leave a resonance missing among F1 to F3, and the one above sits where F3
  // lies. Where F1 and F2 lie within a few harmonics of each other (a high voice's back vowel) the four
  // resonances take that shape without any other doubt, and the answer, F1 between the two and F2 at F3, reads
  // as a front vowel; but a front vowel with F2 that high has its tongue high and its F1 low, far under F2.
  if (!(c.f[0] > 0.0 && c.f[1] > 0.0)) return false;
  return FormantsBelow(c, kThreeBelow) < 3 && c.f[1] < kFrontRatio * c.f[0];
}

bool FormantCandidates::TrustedLow(const Candidate& c) {
  return FormantsBelow(c, kTopOfF3) >= 2 && c.f[0] <= kHighestF1 && c.b[0] < kBroad && c.b[1] < 2.0 * kBroad;
}

bool FormantCandidates::Mends(const Candidate& given, const Candidate& closed, double pitch) {
  // Only its F1 is taken, so only F1 is judged: where a vowel has it, as narrow as a tract gives it, no more
  // than a harmonic from the spectrum's (the source's shape moves it that far at most), and with the same F2
  // beside it. A high voice leaves a handful of closed samples per period, too few to place F3 or to width
  // F2, and an answer refused on those refused an F1 it read well.
  if (!(closed.f[0] > 0.0 && closed.f[0] <= kHighestF1 && closed.b[0] < kBroad && closed.f[1] > 0.0)) return false;
  if (!(std::fabs(closed.f[0] - given.f[0]) <= pitch)) return false;
  return given.f[1] > 0.0 && std::fabs(std::log(closed.f[1] / given.f[1])) < kOtherF2;
}

void FormantCandidates::Give(int chosen, double* frequencies, double* bandwidths, int count) const {
  if (chosen == 0) return;  // the first answer is where the caller's arrays came from
  for (int i = 0; i < count; ++i) {
    frequencies[i] = i < kFormants ? candidates[chosen].f[i] : 0.0;
    bandwidths[i] = i < kFormants ? candidates[chosen].b[i] : 0.0;
  }
}

bool FormantCandidates::LeftOutBelow(const ComplexNumber* roots, int count, double sampleRate, double maxBandwidth,
                                     double f1) {
  if (!(f1 > 0.0)) return false;
  const double widest = std::exp(-2.0 * kPi * maxBandwidth / sampleRate);  // squared radius
  const double below = std::cos(2.0 * kPi * f1 / sampleRate);
  const double above = std::cos(2.0 * kPi / sampleRate);  // 1 Hz: a real root is no resonance
  for (int k = 0; k < count; ++k) {
    const double squared = roots[k].re * roots[k].re + roots[k].im * roots[k].im;
    if (!(roots[k].im > 0.0 && squared > 0.0 && squared <= widest)) continue;
    const double cosine = roots[k].re / std::sqrt(squared);
    if (cosine > below && cosine < above) return true;
  }
  return false;
}

bool FormantCandidates::LostF1(const Candidate& given, const Candidate& other) {
  if (!(other.f[0] > 0.0 && other.f[1] > 0.0 && other.f[2] > 0.0 && given.f[0] > 0.0 && given.f[1] > 0.0)) return false;
  return other.f[0] < given.f[0] && other.b[0] < kBroad && std::fabs(std::log(given.f[0] / other.f[1])) < kOtherF2 &&
         std::fabs(std::log(given.f[1] / other.f[2])) < kOtherF2;
}

void FormantCandidates::LeaveOutSlope(double* frequencies, double* bandwidths, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (frequencies[i] > 0.0 && bandwidths[i] > frequencies[i]) continue;
    frequencies[kept] = frequencies[i];
    bandwidths[kept++] = bandwidths[i];
  }
  for (int i = kept; i < count; ++i) frequencies[i] = bandwidths[i] = 0.0;
}

bool FormantCandidates::LeaveOutSpareBelow(const Candidate& four, double* frequencies, double* bandwidths,
                                           int count) {
  // The four: F1 where a vowel has it, sharp, far under their F2 (no merge of F1 and F2, whose shape is another
  // matter), and no doubt but a resonance missing among F1 to F3, which then lies above F1.
  const double f1 = four.f[0];
  const int missing = std::max(0, 3 - FormantsBelow(four, kTopOfF3));
  if (!(f1 > 0.0 && f1 <= kHighestF1 && four.b[0] < kBroad && four.f[1] >= kFrontRatio * f1 && missing > 0 &&
        Doubts(four) == missing && count >= 2))
    return false;
  // The wider model's split shape about that F1.
  const double* f = frequencies;
  const double* b = bandwidths;
  if (!(f[0] > 0.0 && b[0] > kBroad && f[1] > 0.0 && b[1] > kBroad && std::log(f1 / f[0]) >= kOtherF2 &&
        std::fabs(std::log(f[1] / f1)) < kOtherF2))
    return false;
  // What it finds above that F1 and below F3's top, against what the four find there.
  auto above = [f1](const double* g, int n) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += g[i] > std::exp(kOtherF2) * f1 && g[i] < kTopOfF3;
    return k;
  };
  if (!(above(f, count) > above(four.f, kFormants))) return false;
  Remove(0, frequencies, bandwidths, count);
  return true;
}

bool FormantCandidates::LeaveOutSpareBetween(const Candidate& four, double* frequencies, double* bandwidths,
                                             int count) {
  const double* f = frequencies;
  const double* b = bandwidths;
  if (count < 4 || !(four.f[0] > 0.0 && four.f[1] > 0.0 && f[0] > 0.0 && f[1] > 0.0 && f[2] > 0.0)) return false;
  // The same F1 and F2 either side, and the one between broader than any F2 a tract gives.
  if (!(std::fabs(std::log(f[0] / four.f[0])) < kOtherF2 && std::fabs(std::log(f[2] / four.f[1])) < kOtherF2 &&
        b[1] >= 2.0 * kBroad && b[0] < b[1] && b[2] < b[1]))
    return false;
  // Far under that F2: a broad resonance close below it is half of F2 split, or F2 itself where the four merged
  // it with F3 (a woman's /i/).
  if (!(f[2] >= kSplitRatio * f[1])) return false;
  // Without it, F1 to F3 still lie in place.
  if (!(f[3] > 0.0 && f[3] < kTopOfF3)) return false;
  Remove(1, frequencies, bandwidths, count);
  return true;
}

void FormantCandidates::Remove(int which, double* frequencies, double* bandwidths, int count) {
  for (int i = which + 1; i < count; ++i) {
    frequencies[i - 1] = frequencies[i];
    bandwidths[i - 1] = bandwidths[i];
  }
  frequencies[count - 1] = bandwidths[count - 1] = 0.0;
}

bool FormantCandidates::Merged(const double* four, const double* five) {
  // Four resonances merged F1 and F2 into one when the model with a fifth finds two resonances either
  // side of that one, and the four's F2 is the five's F3.
  if (!(five[0] > 0.0 && five[1] > 0.0 && five[2] > 0.0)) return false;
  return five[0] < four[0] && four[0] < five[1] && four[1] > kMergeRatio * five[1] &&
         std::fabs(four[1] / five[2] - 1.0) < kSameResonance;
}

void FormantCandidates::Remember(const double* frequencies, const double* bandwidths, int count, bool voiced) {
  // What the next block follows: a voiced block's F1 and F2 when the answer is sure (free of doubt and
  // sharp); a doubtful one is not followed, lest a wrong answer hold the trail block after block.
  Candidate given;
  for (int i = 0; i < kFormants; ++i) {
    given.f[i] = i < count ? frequencies[i] : 0.0;
    given.b[i] = i < count ? bandwidths[i] : 0.0;
  }
  const bool sure = voiced && count >= 2 && Trusted(given);
  lastF1 = sure ? frequencies[0] : 0.0;
  lastF2 = sure ? frequencies[1] : 0.0;
}

}  // namespace vowelscope
