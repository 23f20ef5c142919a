#include "analysis/Formantcandidates.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Formanttrack.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

using Candidate = FormantCandidates::Candidate;

Candidate Answer(std::vector<std::pair<double, double>> resonances) {
  Candidate c{};
  for (size_t i = 0; i < resonances.size() && i < FormantCandidates::kFormants; ++i) {
    c.f[i] = resonances[i].first;
    c.b[i] = resonances[i].second;
  }
  return c;
}

// A block's four resonances and the wider model's answer, and whether a rule leaves one of the wider model's out.
struct SpareCase {
  const char* what;
  Candidate four, wide;
  bool leftOut;
};

// Each case through `leaveOut` (one of the rules that leave the spare out): whether it left one out, and the wider model's formants
// after it, the resonance `at` gone where it did and the rest as read.
template <class LeaveOut>
void ExpectLeftOut(const std::vector<SpareCase>& cases, int at, LeaveOut leaveOut) {
  for (const SpareCase& c : cases) {
    Candidate wide = c.wide;
    EXPECT_EQ(leaveOut(c.four, wide.f, wide.b, FormantCandidates::kFormants), c.leftOut) << c.what;
    for (int i = 0; i < FormantCandidates::kFormants; ++i) {
      const int from = c.leftOut && i >= at ? i + 1 : i;
      EXPECT_EQ(wide.f[i], from < FormantCandidates::kFormants ? c.wide.f[from] : 0.0) << c.what << ", " << i;
    }
  }
}

// The wider model's broad resonance well under the four's sharp F1 is its spare, left out, only where the four
// lack a resonance above that F1 and the wider model finds it there; everywhere else it may be the true F1 (a
// back vowel whose F1 and F2 the four merged), and the answers stay as read. The answers are blocks as read.
TEST(FormantCandidates, TheWiderModelsSpareUnderASharpF1IsLeftOutOnlyWhereItFindsWhatTheFourMissed) {
  const std::vector<SpareCase> cases = {
      {"a child's /e/ at 240 Hz whose weak F2 the four merged with F3", Answer({{597, 10}, {3265, 262}}),
       Answer({{376, 289}, {669, 189}, {2607, 178}, {3252, 125}}), true},
      {"the same, where the five find no more above F1 than the four", Answer({{597, 10}, {3265, 262}}),
       Answer({{376, 289}, {669, 189}, {3252, 125}}), false},
      {"a woman's /o/ in loud noise: the four's F1 is F1 and F2 merged", Answer({{747, 55}, {3482, 376}}),
       Answer({{500, 250}, {778, 157}, {3483, 160}, {4442, 455}}), false},
      {"the four's F1 broad", Answer({{597, 180}, {3265, 262}}),
       Answer({{376, 289}, {669, 189}, {2607, 178}, {3252, 125}}), false},
      {"the four's F2 close above F1 (a back vowel's shape)", Answer({{420, 40}, {1500, 90}}),
       Answer({{260, 200}, {450, 180}, {1450, 120}, {2600, 150}}), false},
      {"the four in no doubt", Answer({{597, 10}, {2500, 200}, {3250, 150}}),
       Answer({{376, 289}, {669, 189}, {2607, 178}, {3252, 125}}), false},
      {"the wider model's upper resonance sharp: no split to mend", Answer({{597, 10}, {3265, 262}}),
       Answer({{376, 289}, {640, 90}, {2607, 178}, {3252, 125}}), false},
  };
  ExpectLeftOut(cases, 0, FormantCandidates::LeaveOutSpareBelow);
}

// The wider model's broad resonance between the four's F1 and F2 is the valley a parallel sum fills, left out only
// where the five read the four's F1 and F2 beside it, it lies far under that F2, and F1 to F3 stay without it;
// everywhere else it may be F2 itself (the four merged F2 and F3, or F1 and F2) and the answer stays as read.
TEST(FormantCandidates, TheWiderModelsBroadResonanceBetweenTheFoursF1AndF2IsLeftOutOnlyFarUnderF2) {
  const std::vector<SpareCase> cases = {
      {"a breathy child's /u/ at 300 Hz through a parallel tract", Answer({{368, 12}, {1714, 186}, {4625, 306}}),
       Answer({{327, 48}, {710, 397}, {1773, 95}, {3221, 277}, {4547, 199}}), true},
      {"the one between as narrow as a tract's F2", Answer({{368, 12}, {1714, 186}, {4625, 306}}),
       Answer({{327, 48}, {710, 150}, {1773, 95}, {3221, 277}, {4547, 199}}), false},
      {"a woman's /i/ whose F2 and F3 the four merged: the broad one is F2", Answer({{305, 11}, {3000, 69}}),
       Answer({{326, 64}, {2700, 420}, {3078, 174}, {4184, 351}}), false},
      {"no F3 in place without it", Answer({{368, 12}, {1714, 186}}),
       Answer({{327, 48}, {710, 397}, {1773, 95}, {4547, 199}}), false},
      {"the five's F1 another resonance than the four's", Answer({{520, 60}, {1714, 186}, {4625, 306}}),
       Answer({{327, 48}, {710, 397}, {1773, 95}, {3221, 277}}), false},
      {"the four's F2 not the five's resonance above it (F1 and F2 merged)", Answer({{700, 150}, {2900, 200}}),
       Answer({{640, 90}, {1000, 350}, {2200, 120}, {2900, 150}}), false},
  };
  ExpectLeftOut(cases, 1, FormantCandidates::LeaveOutSpareBetween);
}

// A breathy child's /u/ at 300 Hz through a parallel tract: the F1 and F2 branches fill the valley between them, and
// the wider model spent its spare resonance on it; taken for F2, it read 700 Hz in half the blocks, and the wider
// model's F1 beside it lay a fifth low.
TEST(FormantCandidates, TheValleyAParallelTractFillsIsNotTakenForF2) {
  const testvoices::VowelTarget vowel{"u", 420.0, 1800.0};
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Child, vowel,
                                              300.0 * 1.04, 300.0 * 0.96, 0.8, 2.2, 38);
  const auto track = formanttest::BlockTrack(testvoices::Synthesize(recipe).samples);
  const auto [f1, f2] = formanttest::MiddleMedians(track);
  EXPECT_NEAR(f1, vowel.f1, 0.15 * vowel.f1);
  EXPECT_NEAR(f2, vowel.f2, 0.05 * vowel.f2);
  // Not the median alone: no block of the middle reads F2 under F2's own range.
  for (size_t k = track.size() / 5; k < track.size() - track.size() / 5; ++k)
    EXPECT_GT(track[k].f2, 0.7 * vowel.f2) << "block " << k;
}

// A voice whose formants are summed in parallel, F2 6 dB under the cascade's level and F3 at its own, with the zero
// between them that a parallel sum has: at a child's pitch the four resonances read F2 and F3 as one resonance near
// F3, and the wider model, which finds both, spent its spare on the source under F1 and tied with them. F2 was read
// 27 % high; F1 stays the four's.
TEST(FormantCandidates, AWeakF2BesideAStrongF3IsNotTakenForItAtAChildsPitch) {
  const testvoices::VowelTarget vowel{"e", 600.0, 2500.0};
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Child, vowel,
                                              240.0 * 1.04, 240.0 * 0.96, 0.8, 1.3, 34);
  const auto [f1, f2] = formanttest::MiddleMedians(formanttest::BlockTrack(testvoices::Synthesize(recipe).samples));
  EXPECT_NEAR(f1, vowel.f1, 0.1 * vowel.f1);
  EXPECT_NEAR(f2, vowel.f2, 0.05 * vowel.f2);
}

}  // namespace
}  // namespace vowelscope
