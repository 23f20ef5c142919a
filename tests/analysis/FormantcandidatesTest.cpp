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

// The wider model's broad resonance well under the four's sharp F1 is its spare, left out, only where the four
// lack a resonance above that F1 and the wider model finds it there; everywhere else it may be the true F1 (a
// back vowel whose F1 and F2 the four merged), and the answers stay as read. The answers are blocks as read.
TEST(FormantCandidates, TheWiderModelsSpareUnderASharpF1IsLeftOutOnlyWhereItFindsWhatTheFourMissed) {
  struct Case {
    const char* what;
    Candidate four, wide;
    bool leftOut;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    Candidate wide = c.wide;
    EXPECT_EQ(FormantCandidates::LeaveOutSpareBelow(c.four, wide.f, wide.b, FormantCandidates::kFormants), c.leftOut)
        << c.what;
    const int from = c.leftOut ? 1 : 0;
    for (int i = 0; i + from < FormantCandidates::kFormants; ++i) EXPECT_EQ(wide.f[i], c.wide.f[i + from]) << c.what;
  }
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
