#include "analysis/Harmonicformants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Harmonicreadings.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"

// What the recording does to a voice (a telephone line, an 8 kHz file, a noise floor, a cut low end, the take
// before) must not change how the harmonic analysis reads it.

namespace vowelscope {
namespace {

using testblocks::kBlock;
using testblocks::Medians;
using testblocks::MedianFormants;
using testblocks::MediansAfterANoisyLeadIn;
using testblocks::ReadBlocks;

// A telephone line's high-pass rings on after each glottal closure at the edge of its filter, and the closed
// phase of a man's /i/ on it read that ringing as an F1 of 350-370 Hz and a few hertz wide (the vowel's is
// 290 Hz), block after block until the line's lost low end was learnt. On such a line the closed phase gives
// every block the answer the spectrum gives it.
TEST(HarmonicFormants, OnATelephoneLineTheClosedPhaseReadsNoResonanceOfTheLine) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Man)[1];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, testvoices::Speaker::Man, vowel, 130.0,
                                              120.0, 0.6, 0.8, 12);
  testvoices::Conditioned voice{std::vector<int16_t>(3300, 0), {}, {}};  // a take starts with a pause
  const auto sound = testvoices::Synthesize(recipe).samples;
  voice.samples.insert(voice.samples.end(), sound.begin(), sound.end());
  voice.f0.assign(voice.samples.size(), 125.0f);
  testvoices::PhoneBand(voice);
  HarmonicFormants asked, spectral;
  ASSERT_TRUE(asked.Prepare(kBlock));
  ASSERT_TRUE(spectral.Prepare(kBlock));
  spectral.SetClosedPhase(false);
  testblocks::ForEachWindowedBlock(voice.samples, 0, [&](size_t from, const double* frame) {
    double f[8], b[8], g[8], w[8];
    asked.Analyze(frame, kRecordingRate, 0.98, 500.0, f, b, 8);
    spectral.Analyze(frame, kRecordingRate, 0.98, 500.0, g, w, 8);
    EXPECT_NEAR(f[0], g[0], 0.02 * g[0]) << "block " << from / kBlock << ": F1 with and without the closed phase, Hz";
  });
}

// A file kept at 8 kHz holds nothing above 4 kHz. Fitted to up to 5.3 kHz, the harmonic fit spent a resonance
// on that cliff and read a woman's F1 17 to 50 % high; it must read her as it does the full-band voice. In the
// band, a child's /a/ (F1 and F2 close and broad, so doubted) was taken from the wider model, which had
// resonances to spare there and read F1 13 % and F2 10 % low.
TEST(HarmonicFormants, AVoiceKeptInAnEightKilohertzFileReadsAsTheFullBandVoice) {
  using testvoices::Speaker;
  struct {
    testvoices::Family family;
    Speaker speaker;
    int vowel;
    double f0, rd;  // Hz, LF voice quality
    unsigned seed;
  } cases[] = {{testvoices::Family::LfCascade, Speaker::Woman, 2, 300.0, 0.5, 28},
               {testvoices::Family::LfCascade, Speaker::Woman, 1, 225.0, 1.0, 22},
               {testvoices::Family::Rosenberg, Speaker::Woman, 1, 225.0, 1.0, 22},
               {testvoices::Family::Rosenberg, Speaker::Child, 0, 300.0, 1.0, 36}};
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, 1.04 * c.f0, 0.96 * c.f0, 0.8, c.rd,
                                                c.seed);
    testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
    voice.f0.assign(voice.samples.size(), static_cast<float>(c.f0));
    testvoices::EightKilohertzFile(voice);
    const Medians m = MedianFormants(voice.samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 10.0)
        << testvoices::FamilyName(c.family) << " " << testvoices::SpeakerName(c.speaker) << " /" << vowel.name
        << "/ at " << c.f0 << " Hz: F1 error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 5.0)
        << testvoices::FamilyName(c.family) << " " << testvoices::SpeakerName(c.speaker) << " /" << vowel.name
        << "/ at " << c.f0 << " Hz: F2 error in per cent";
  }
}

// A take starts before the voice does, and the room's floor learnt in that silence is taken off before the
// lifts raise it over a breathy voice's weak F2 (a man's /o/ with F2 25 dB under F1: read at F3's place, +175 %
// under a floor 45 dB below the peak) or over the harmonics of a woman's voice in white noise. Under the louder
// floor, taking it off bin by bin left lone bins of noise standing out, and F3 kept F2's place. In white noise
// what is kept of the floor where the voice is hidden, lifted as the voice is, outweighed a man's weak F2 on F1's
// shoulder until F3 took its place again (/o/ +17 %, /u/ +29 %).
TEST(HarmonicFormants, AFloorLearntBeforeTheVoiceIsTakenOff) {
  using testvoices::Family;
  using testvoices::Speaker;
  struct {
    testblocks::VowelCase voice;
    bool white;  // white noise at `db` SNR, else a room's floor `db` under the peak
    double db;
    double f2Tolerance = 10.0;  // per cent
  } cases[] = {
      {{Family::LfParallel, Speaker::Man, 4, 125.0, 2.2, 10}, false, 45.0},  // F2 read +181 %
      {{Family::LfParallel, Speaker::Man, 4, 125.0, 2.2, 10}, false, 35.0},  // +186 %; bin by bin +120 %
      {{Family::Rosenberg, Speaker::Woman, 4, 225.0, 1.0, 24}, true, 15.0},  // F2 read +154 %
      // A man's /i/ about the paths' border, F1 read from the closed phases, which the floor hid: +14 %, +15 %
      {{Family::LfCascade, Speaker::Man, 1, 165.0, 0.8, 12}, false, 45.0},
      {{Family::LfCascade, Speaker::Man, 1, 160.0, 0.8, 12}, false, 45.0},
      // A man's back vowels in white noise, F2 within a few harmonics of F1 and 20 dB under it
      {{Family::LfParallel, Speaker::Man, 4, 125.0, 2.2, 10}, true, 30.0},
      {{Family::LfParallel, Speaker::Man, 2, 95.0, 2.2, 10}, true, 30.0, 15.0},
  };
  for (const auto& c : cases) {
    const auto vowel = c.voice.Target();
    const Medians m = MediansAfterANoisyLeadIn(c.voice.Recipe(0.5), c.voice.f0, c.white, c.db);
    const auto where = [&] {
      return c.voice.Name() + (c.white ? " in white noise " : " over a floor ") + std::to_string(std::lround(c.db)) +
             " dB: error in per cent";
    };
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 10.0) << "F1, " << where();
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), c.f2Tolerance) << "F2, " << where();
  }
}

// Where the floor hides the top of the spectrum, the hidden harmonics lie as a flat top that the fit follows, and
// the F1 it spreads over the harmonics beside it clean (which asks the closed phase) comes out narrow: a woman's
// /i/ at 225 Hz read +3.3 % under a floor or in white noise, where clean the closed phase reads it exactly. The fit
// to the harmonics below the hidden top judges the width instead.
TEST(HarmonicFormants, AFloorOverTheTopStillAsksTheClosedPhase) {
  using testvoices::Family;
  using testvoices::Speaker;
  const testblocks::VowelCase voice{Family::Rosenberg, Speaker::Woman, 1, 225.0, 1.0, 22};
  const auto vowel = voice.Target();
  for (const auto& [white, db] : {std::pair{false, 35.0}, std::pair{true, 30.0}}) {
    const Medians m = MediansAfterANoisyLeadIn(voice.Recipe(0.8), voice.f0, white, db);
    const std::string where = voice.Name() + (white ? " in white noise " : " over a floor ") +
                              std::to_string(std::lround(db)) + " dB: error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 1.5) << "F1, " << where;
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 2.0) << "F2, " << where;
  }
}

// A telephone line takes a man's fundamental away (300 Hz high-pass): linear prediction shaped the cut's edge
// with a broad resonance beside F1 and read his /i/'s F2 at 500 Hz in half the blocks. With the first harmonic
// far below the next ones, that resonance is taken out; the same voice in full band reads as it did.
TEST(HarmonicFormants, AManOnATelephoneLineKeepsF1AndF2) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Man)[1];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Man, vowel,
                                              1.04 * 95.0, 0.96 * 95.0, 0.8, 1.6, 2);
  testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
  voice.f0.assign(voice.samples.size(), 95.0f);
  const std::vector<int16_t> fullBand = voice.samples;
  testvoices::PhoneBand(voice);
  const std::vector<int16_t>& line = voice.samples;
  for (const std::vector<int16_t>* samples : {&fullBand, &line}) {
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    int blocks = 0, f1Off = 0, f2Off = 0;  // more than 10 and 15 % off
    ReadBlocks(analysis, *samples, 0, [&](size_t, const double* f, const double*) {
      ++blocks;
      f1Off += std::fabs(f[0] / vowel.f1 - 1.0) > 0.10;
      f2Off += std::fabs(f[1] / vowel.f2 - 1.0) > 0.15;
    });
    const char* which = samples == &fullBand ? "full band" : "phone line";
    EXPECT_LE(f1Off, 1) << which << ": blocks with F1 more than 10 % off, of " << blocks;
    EXPECT_LE(f2Off, 1) << which << ": blocks with F2 more than 15 % off, of " << blocks;
  }
}

// A child's onset whose pitch is read a half or a third of the voice's (125 or 83 Hz at 240 Hz) names the
// trough below the voice's first harmonic as its first, 30 to 50 dB under the real ones: that spectrum once
// judged the child's recording to have lost its low end, and the verdict held for the rest of the take; so did
// a child's block in a room read at a quarter of its pitch. A man through a telephone line still teaches it,
// and in full band does not.
TEST(HarmonicFormants, ASubHarmonicPitchTeachesNoLowCut) {
  using testvoices::Family;
  using testvoices::Speaker;
  struct {
    testblocks::VowelCase voice;
    bool phone, room;
  } cases[] = {
      {{Family::LfCascade, Speaker::Child, 2, 240.0, 0.8, 33}, false, false},   // /u/, onset once read at 125 Hz
      {{Family::LfParallel, Speaker::Child, 4, 240.0, 0.5, 35}, false, false},  // /o/, onset once read at 83 Hz
      {{Family::LfCascade, Speaker::Child, 4, 240.0, 0.5, 35}, false, false},   // /o/, likewise
      {{Family::LfParallel, Speaker::Child, 4, 400.0, 2.2, 45}, false, true},   // /o/, read at 133 Hz mid-vowel
      {{Family::LfCascade, Speaker::Child, 2, 240.0, 0.5, 35}, false, false},   // /u/, onset at 84 Hz
      {{Family::LfParallel, Speaker::Child, 3, 400.0, 0.5, 45}, false, true},   // /e/, at 101 Hz mid-vowel
      {{Family::Rosenberg, Speaker::Man, 1, 95.0, 1.6, 2}, true, false},
      {{Family::LfParallel, Speaker::Man, 0, 125.0, 1.3, 6}, true, false},
      {{Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4}, true, false},
      {{Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4}, false, false},
  };
  int misread = 0;  // child voices whose pitch some block took below 165 Hz: the fault this guards against
  for (const auto& c : cases) {
    const auto recipe = c.voice.Recipe(c.room ? 0.8 : 0.5);
    testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
    voice.f0.assign(voice.samples.size(), static_cast<float>(c.voice.f0));
    if (c.phone) testvoices::PhoneBand(voice);
    if (c.room) testvoices::AddReverberation(voice, 0.4);
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    int cutBlocks = 0, blocks = 0;
    bool low = false;
    ReadBlocks(analysis, voice.samples, 0, [&](size_t, const double*, const double*) {
      low |= analysis.LastPitch() > 0.0 && analysis.LastPitch() < 165.0;
      cutBlocks += analysis.LowEndCut();
      ++blocks;
    });
    const std::string which = c.voice.Name() + (c.phone ? " on the phone" : "") + (c.room ? " in a room" : "");
    if (c.voice.speaker == Speaker::Child) {
      misread += low;
      EXPECT_EQ(cutBlocks, 0) << which << ": blocks judged to have lost the low end, of " << blocks;
    } else {
      EXPECT_EQ(analysis.LowEndCut(), c.phone) << which;
    }
  }
  EXPECT_GT(misread, 0) << "no child voice here has its pitch read low any more: the test needs another";
}

// The band is learnt from the recording alone: an 8 kHz file's top within a few blocks, and none for voices
// whose spectrum falls steeply or sinks into the rounding noise of their samples on its own (dark, quiet,
// pressed, breathy, random formant levels). A pause keeps what was learnt (a channel lasts); sound above
// it again, a full-band voice, forgets it.
TEST(HarmonicFormants, LearnsTheTopOfANarrowBandAndOfNoFullBandVoice) {
  auto vowel = [](testvoices::Family family, testvoices::Speaker speaker, int index, double f0, double rd,
                  unsigned seed, double gain = 1.0) {
    const auto target = testvoices::JapaneseVowels(speaker)[index];
    auto samples = testvoices::Synthesize(
        testvoices::VowelRecipe(family, speaker, target, 1.04 * f0, 0.96 * f0, 0.5, rd, seed)).samples;
    for (int16_t& x : samples) x = static_cast<int16_t>(std::lround(x * gain));
    return samples;
  };
  using testvoices::Family;
  using testvoices::Speaker;
  const std::vector<int16_t> fullBand[] = {
      vowel(Family::Rosenberg, Speaker::Man, 4, 95.0, 1.0, 5),        // a dark /o/: gone by 4.5 kHz
      vowel(Family::LfCascade, Speaker::Man, 4, 95.0, 2.7, 5),        // breathy
      vowel(Family::LfCascade, Speaker::Child, 0, 400.0, 0.3, 41),    // pressed
      vowel(Family::LfParallel, Speaker::Child, 3, 240.0, 1.3, 34),   // steep above its top resonance
      vowel(Family::LfCascade, Speaker::Woman, 1, 225.0, 1.0, 22, 0.01),  // 40 dB down
  };
  for (size_t k = 0; k < std::size(fullBand); ++k) {
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    ReadBlocks(analysis, fullBand[k], 0, [&](size_t from, const double*, const double*) {
      ASSERT_EQ(analysis.BandTop(), 0.0) << "full-band voice " << k << ", block " << from / kBlock;
    });
  }
  // An 8 kHz file of a woman's /a/, a pause, then a full-band voice in the same recording; the file as it
  // is, and as a converter that dithers leaves it (a floor of +-2 steps of noise above 4 kHz).
  for (const bool dithered : {false, true}) {
    testvoices::Conditioned narrow{vowel(Family::LfCascade, Speaker::Woman, 0, 225.0, 1.0, 21), {}, {}};
    const size_t pauseFrom = narrow.samples.size();
    narrow.samples.resize(pauseFrom + 8 * kBlock, 0);
    narrow.f0.assign(narrow.samples.size(), 225.0f);
    testvoices::EightKilohertzFile(narrow);
    std::vector<int16_t> take = narrow.samples;
    const size_t fullFrom = take.size();
    take.insert(take.end(), fullBand[1].begin(), fullBand[1].end());
    if (dithered) {
      std::mt19937 random(7);
      std::uniform_real_distribution<double> step(-1.0, 1.0);
      for (int16_t& x : take) {
        x = static_cast<int16_t>(std::clamp(std::lround(x + step(random) + step(random)), -32768L, 32767L));
      }
    }
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    ReadBlocks(analysis, take, 0, [&](size_t from, const double*, const double*) {
      const size_t block = from / kBlock;
      const char* what = dithered ? " of the dithered file" : " of the file";
      if (from >= 5 * kBlock && from + kBlock <= fullFrom) {
        EXPECT_GE(analysis.BandTop(), 3400.0) << "block " << block << what << (from >= pauseFrom ? " (pause)" : "");
        EXPECT_LE(analysis.BandTop(), 3900.0) << "block " << block << what << (from >= pauseFrom ? " (pause)" : "");
      }
      if (from >= fullFrom + 5 * kBlock) {
        EXPECT_EQ(analysis.BandTop(), 0.0) << "block " << block << what << " (full band after it)";
      }
    });
  }
}

// The recorder prepares its analysis again for every take: the new take must read exactly as on a fresh analysis,
// whatever the last one taught it (a voice read from its closed phases, the slope the low path follows, the top of
// a narrow band, a low cut, a floor, the polarity its phases learnt), even where the new take begins with the
// pitch the last one ended on.
TEST(HarmonicFormants, PreparedAgainItReadsANewTakeAsAFreshOne) {
  using testvoices::Family;
  using testvoices::Speaker;
  auto voice = [](Family family, Speaker speaker, int vowel, double from, double to, double rd, unsigned seed) {
    const auto recipe = testvoices::VowelRecipe(family, speaker, testvoices::JapaneseVowels(speaker)[vowel], from,
                                                to, 0.4, rd, seed);
    testvoices::Conditioned conditioned{testvoices::Synthesize(recipe).samples, {}, {}};
    conditioned.f0.assign(conditioned.samples.size(), static_cast<float>(0.5 * (from + to)));
    return conditioned;
  };
  auto read = [](HarmonicFormants& analysis, const std::vector<int16_t>& samples) {
    std::vector<double> answers;
    ReadBlocks(analysis, samples, 0, [&](size_t, const double* f, const double* b) {
      answers.insert(answers.end(), f, f + 8);
      answers.insert(answers.end(), b, b + 8);
      answers.push_back(analysis.LastPitch());
    });
    return answers;
  };
  // The new takes: a woman's /u/ that her closed phases read, from 234 Hz; a bright man's /a/, on the low path; a
  // breathy woman's /o/ whose first harmonic the phases judge; a breathy child's /i/, whose F1 between the first
  // two harmonics a learnt lift of the first would move.
  const std::vector<int16_t> takes[] = {voice(Family::Rosenberg, Speaker::Woman, 2, 234.0, 216.0, 1.0, 1).samples,
                                        voice(Family::LfCascade, Speaker::Man, 0, 110.0, 105.0, 0.5, 3).samples,
                                        voice(Family::LfCascade, Speaker::Woman, 4, 230.0, 220.0, 2.7, 5).samples,
                                        voice(Family::LfCascade, Speaker::Child, 1, 250.0, 230.0, 2.7, 7).samples};
  // The takes before them, each teaching one thing: the same woman's voice ending at 216 Hz; a voice in an 8 kHz
  // file; a man on a telephone line; a lax voice after a noisy pause; a dark man; the woman's voice on a line
  // that turns it upside down (the polarity the phases learn); a breathy child's /a/ (her source's lift of the
  // first harmonic).
  auto closing = voice(Family::Rosenberg, Speaker::Woman, 2, 234.0, 216.0, 1.0, 2);
  auto narrow = voice(Family::LfCascade, Speaker::Woman, 1, 225.0, 216.0, 1.0, 22);
  testvoices::EightKilohertzFile(narrow);
  auto phone = voice(Family::LfCascade, Speaker::Man, 4, 110.0, 105.0, 1.0, 5);
  testvoices::PhoneBand(phone);
  auto noisy = voice(Family::LfCascade, Speaker::Woman, 4, 300.0, 290.0, 1.6, 16);
  testvoices::AddLeadIn(noisy, (12 * kBlock + 0.5) / testvoices::kConditionRate);
  testvoices::AddNoiseFloor(noisy, 45.0);
  auto dark = voice(Family::LfCascade, Speaker::Man, 0, 110.0, 105.0, 2.7, 4);
  auto inverted = voice(Family::LfCascade, Speaker::Woman, 4, 230.0, 220.0, 2.7, 6);
  for (int16_t& x : inverted.samples) x = static_cast<int16_t>(-std::max<int>(x, -32767));
  auto breathy = voice(Family::LfCascade, Speaker::Child, 0, 250.0, 230.0, 2.7, 8);
  const std::pair<const char*, const testvoices::Conditioned*> before[] = {{"closed phase", &closing},
                                                                          {"8 kHz file", &narrow},
                                                                          {"telephone line", &phone},
                                                                          {"noise floor", &noisy},
                                                                          {"dark voice", &dark},
                                                                          {"upside-down voice", &inverted},
                                                                          {"breathy voice", &breathy}};
  for (const auto& take : takes) {
    HarmonicFormants fresh;
    ASSERT_TRUE(fresh.Prepare(kBlock));
    const std::vector<double> expected = read(fresh, take);
    for (const auto& [name, last] : before) {
      HarmonicFormants analysis;
      ASSERT_TRUE(analysis.Prepare(kBlock));
      read(analysis, last->samples);
      ASSERT_TRUE(analysis.Prepare(kBlock));
      const std::vector<double> again = read(analysis, take);
      ASSERT_EQ(again.size(), expected.size());
      size_t differ = 0;
      while (differ < again.size() && again[differ] == expected[differ]) ++differ;
      EXPECT_EQ(differ, again.size()) << "after a take of " << name << ": block " << differ / 17 << " reads "
                                      << again[differ] << " where a fresh analysis reads " << expected[differ];
    }
  }
}

}  // namespace
}  // namespace vowelscope
