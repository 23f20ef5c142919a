/*
 * Builds the held-out voice recipes. First come every speaker's twelve vowels at two pitches with
 * a falling contour, then a fixed list of sung vowels with vibrato. A seed counter starts at 1001
 * and rises by one per voice: 72 spoken voices, then the sung ones. Each voice's seed picks its
 * voice quality, pitch fall, aspiration level and vibrato rate, so reordering the loops changes
 * every recipe after the change.
 */
#include "support/Heldoutvoices.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace vowelscope::testvoices {

// Each speaker's table lists the same twelve words in the same order, with F1, F2 and F3 in Hz.
std::vector<HeldOutVowel> AmericanVowels(Speaker s) {
  switch (s) {
    case Speaker::Man:
      return {{"heed", 342, 2322, 3000}, {"hid", 427, 2034, 2684},  {"hayed", 476, 2089, 2691},
              {"head", 580, 1799, 2605}, {"had", 588, 1952, 2601},  {"hod", 768, 1333, 2522},
              {"hawed", 652, 997, 2538}, {"hoed", 497, 910, 2459},  {"hood", 469, 1122, 2434},
              {"who'd", 378, 997, 2343}, {"hud", 623, 1200, 2550},  {"heard", 474, 1379, 1710}};
    case Speaker::Woman:
      return {{"heed", 437, 2761, 3372}, {"hid", 483, 2365, 3053},  {"hayed", 536, 2530, 3047},
              {"head", 731, 2058, 2979}, {"had", 669, 2349, 2972},  {"hod", 936, 1551, 2815},
              {"hawed", 781, 1136, 2824}, {"hoed", 555, 1035, 2828}, {"hood", 519, 1225, 2827},
              {"who'd", 459, 1105, 2735}, {"hud", 753, 1426, 2933}, {"heard", 523, 1588, 1929}};
    case Speaker::Child:
      return {{"heed", 452, 3081, 3702}, {"hid", 511, 2552, 3403},  {"hayed", 564, 2656, 3323},
              {"head", 749, 2267, 3310}, {"had", 717, 2501, 3289},  {"hod", 1002, 1688, 2950},
              {"hawed", 803, 1210, 2982}, {"hoed", 597, 1137, 2987}, {"hood", 568, 1490, 3072},
              {"who'd", 494, 1345, 2988}, {"hud", 749, 1546, 3145}, {"heard", 586, 1719, 2143}};
  }
  // Reached only for a speaker outside the three cases.
  return {};
}

std::vector<double> HeldOutPitches(Speaker s) {
  switch (s) {
    case Speaker::Man: return {110.0, 145.0};
    case Speaker::Woman: return {195.0, 260.0};
    case Speaker::Child: return {270.0, 350.0};
  }
  return {};
}

namespace {

constexpr double kSeconds = 0.8;
// The LF voice qualities, taken in turn: none of them is one the analysis was set on.
constexpr double kRds[] = {0.6, 1.2, 1.9, 0.9, 2.4, 1.5};

// The three tables are built once, in the order Man, Woman, Child, and indexed by the speaker's
// integer value. The search assumes the word is in the table, which holds for every word the sung
// list names.
const HeldOutVowel& Vowel(Speaker s, const char* word) {
  static const std::vector<HeldOutVowel> all[] = {AmericanVowels(Speaker::Man), AmericanVowels(Speaker::Woman),
                                                  AmericanVowels(Speaker::Child)};
  const auto& vowels = all[static_cast<int>(s)];
  return *std::find_if(vowels.begin(), vowels.end(), [&](const HeldOutVowel& v) { return std::string(v.word) == word; });
}

// One voice of `family`: the source and tract of the family, the study's F1 to F3, and the imperfections shared
// by spoken and sung voices.
VoiceRecipe Recipe(Family family, Speaker s, const HeldOutVowel& vowel, double f0Start, double f0End, unsigned seed) {
  // The voice quality cycles through the six values by seed: 1001 % 6 = 5 picks 1.5.
  const double rd = kRds[seed % std::size(kRds)];
  VoiceRecipe recipe = VowelRecipe(family, s, {vowel.word, vowel.f1, vowel.f2}, f0Start, f0End, kSeconds, rd, seed);
  // The formants are replaced by the speaker's natural resonances, tuned to the geometric mean of
  // the start and end pitch.
  recipe.formants = NaturalResonances(s, vowel.f1, vowel.f2, vowel.f3, std::sqrt(f0Start * f0End));
  recipe.shimmer = 0.047;  // 0.4 dB
  recipe.breath = 0.0;
  // A breathier LF voice has more aspiration; the Rosenberg voices take their level in turn.
  recipe.aspirationDb = family == Family::Rosenberg ? 20.0 + 2.0 * (seed % 6) : 30.0 - 10.0 * (rd - 0.6) / 1.8;
  return recipe;
}

}  // namespace

std::vector<HeldOutVoice> HeldOutSet(Family family) {
  std::vector<HeldOutVoice> out;
  unsigned seed = 1001;
  for (const Speaker s : {Speaker::Man, Speaker::Woman, Speaker::Child}) {
    for (const double f0 : HeldOutPitches(s)) {
      for (const HeldOutVowel& vowel : AmericanVowels(s)) {
        // The fall is 6 % to 14 % by seed % 5, split evenly about f0. For 110 Hz and a fall of
        // 0.10, the pitch goes from 115.5 to 104.5 Hz.
        const double fall = 0.06 + 0.02 * (seed % 5);
        VoiceRecipe recipe = Recipe(family, s, vowel, f0 * (1.0 + fall / 2), f0 * (1.0 - fall / 2), seed);
        recipe.jitter = 0.01;
        recipe.driftCents = 15.0;
        out.push_back({s, vowel, f0, false, recipe});
        ++seed;
      }
    }
  }
  struct Sung {
    Speaker speaker;
    const char* word;
    double f0;
  };
  const Sung sung[] = {{Speaker::Woman, "hod", 392.0},  {Speaker::Woman, "hoed", 370.0},
                       {Speaker::Woman, "hawed", 349.0}, {Speaker::Woman, "heed", 330.0},
                       {Speaker::Man, "hod", 220.0},    {Speaker::Man, "who'd", 196.0},
                       {Speaker::Man, "hoed", 147.0},   {Speaker::Child, "hod", 330.0}};
  for (const Sung& v : sung) {
    // A sung voice holds one pitch, so start and end are the same.
    VoiceRecipe recipe = Recipe(family, v.speaker, Vowel(v.speaker, v.word), v.f0, v.f0, seed);
    recipe.jitter = 0.005;
    recipe.vibratoCents = 51.0;  // +-3 %
    // 5.0 to 6.0 Hz in 0.25 Hz steps, by seed % 5.
    recipe.vibratoRate = 5.0 + 0.25 * (seed % 5);
    out.push_back({v.speaker, Vowel(v.speaker, v.word), v.f0, true, recipe});
    ++seed;
  }
  return out;
}

}  // namespace vowelscope::testvoices
