#include "analysis/Closedphaseprediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "analysis/Windowfunction.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

constexpr unsigned kBlock = kRecordingBlockFrames;

// The blocks of a sound windowed as the analysis gets them, each read at the sound's true pitch: the median F1
// and F2 of the blocks the model answered, and how many it answered.
struct Reading {
  double f1 = 0.0, f2 = 0.0;
  int answered = 0, blocks = 0;
};
Reading Read(const testvoices::Voice& voice, const std::vector<testvoices::Resonance>& guide,
             const double* noise = nullptr) {
  std::vector<double> formants, widths;
  for (const auto& r : guide) {
    formants.push_back(r.frequency);
    widths.push_back(r.bandwidth);
  }
  ClosedPhasePrediction model;
  EXPECT_TRUE(model.Prepare(kBlock));
  model.SetLimits(testvoices::kRate, 500.0);
  model.SetNoise(noise);
  std::vector<double> frame(kBlock), f1s, f2s;
  Reading out;
  for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock, ++out.blocks) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
    double f[6], b[6];
    if (!model.Analyze(frame.data(), voice.F0At(from + kBlock / 2.0),
                       {formants.data(), widths.data(), static_cast<int>(formants.size())}, f, b, 6)) {
      EXPECT_TRUE(std::all_of(f, f + 6, [](double x) { return x == 0.0; }));
      continue;
    }
    f1s.push_back(f[0]);
    f2s.push_back(f[1]);
  }
  out.answered = static_cast<int>(f1s.size());
  if (!f1s.empty()) {
    std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
    std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
    out.f1 = f1s[f1s.size() / 2];
    out.f2 = f2s[f2s.size() / 2];
  }
  return out;
}

// A vowel that closes sharply (Rd 0.5), falling 3 % over 0.3 s from f0, and the guide the closures are found
// with: her own resonances but F1 a quarter high, as a spectral fit may read it.
struct ClosingVowel {
  testvoices::Family family;
  testvoices::Speaker speaker;
  int vowel;  // index into the speaker's five vowels
  double f0;

  testvoices::VowelTarget Target() const { return testvoices::JapaneseVowels(speaker)[vowel]; }
  testvoices::Voice Voice() const {
    return testvoices::Synthesize(testvoices::VowelRecipe(family, speaker, Target(), f0, f0 * 0.97, 0.3, 0.5, 5));
  }
  std::vector<testvoices::Resonance> Guide() const {
    return testvoices::VowelResonances(speaker, 1.25 * Target().f1, Target().f2);
  }
  std::string Name() const {
    return std::string(testvoices::FamilyName(family)) + " " + testvoices::SpeakerName(speaker) + " /" +
           Target().name + "/ at " + std::to_string(static_cast<int>(f0)) + " Hz";
  }
};

// Where the glottis closes sharply, the closed phases give the tract's own F1 and F2 at any pitch, from both
// glottal sources, however far the harmonics lie from F1 (a spectral fit reads these 20-30 % high); the closures
// are found with formants read as wrong as that.
TEST(ClosedPhasePrediction, ReadsTheTractOfAVoiceThatCloses) {
  const ClosingVowel cases[] = {
      {testvoices::Family::LfCascade, testvoices::Speaker::Child, 2, 300.0},   // /u/, F1 420
      {testvoices::Family::LfCascade, testvoices::Speaker::Child, 3, 400.0},   // /e/, F1 600
      {testvoices::Family::LfParallel, testvoices::Speaker::Woman, 4, 300.0},  // /o/, F1 520
      {testvoices::Family::Rosenberg, testvoices::Speaker::Child, 1, 400.0},   // /i/, F1 360
  };
  for (const auto& c : cases) {
    const auto vowel = c.Target();
    const Reading r = Read(c.Voice(), c.Guide());
    SCOPED_TRACE(c.Name());
    EXPECT_GE(r.answered, r.blocks / 3);
    EXPECT_NEAR(r.f1 / vowel.f1, 1.0, 0.04);
    EXPECT_NEAR(r.f2 / vowel.f2, 1.0, 0.03);
  }
}

// A recording made at a higher rate and brought to this one has been through a linear-phase low-pass, so each
// closure's pulse is led by a lobe of the other sign. With a guide whose F1 is a quarter high the residual keeps
// enough of F1's ringing to tip its skew toward that lobe; the closures must still be the pulses, or the
// closed phase starts on the excitation and reads the guide's F1 back.
TEST(ClosedPhasePrediction, FindsThePulsesBehindAConvertersLowPass) {
  const ClosingVowel o{testvoices::Family::LfParallel, testvoices::Speaker::Child, 4, 400.0};  // /o/, F1 580
  const auto vowel = o.Target();
  testvoices::Voice voice = o.Voice();
  testvoices::Conditioned conditioned{voice.samples, voice.f0, {}};
  testvoices::AntiAliasLowPass(conditioned, 5000.0);
  voice.samples = conditioned.samples;
  const Reading r = Read(voice, o.Guide());
  EXPECT_GE(r.answered, r.blocks / 2);
  EXPECT_NEAR(r.f1 / vowel.f1, 1.0, 0.04);
  EXPECT_NEAR(r.f2 / vowel.f2, 1.0, 0.03);
}

// A guide whose F1 is two fifths high leaves so much of F1's ringing in the residual that the closures hold too
// little of its energy to count as clear; the frame is judged again on the residual of the resonances its
// closed phases gave, and read.
TEST(ClosedPhasePrediction, AGuideFarFromTheTractDoesNotHideTheClosures) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Woman)[3];  // /e/, F1 520
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::Rosenberg, testvoices::Speaker::Woman, vowel, 300.0,
                                              291.0, 0.3, 0.5, 5);
  const Reading r = Read(testvoices::Synthesize(recipe),
                         testvoices::VowelResonances(testvoices::Speaker::Woman, 1.4 * vowel.f1, vowel.f2));
  EXPECT_GE(r.answered, r.blocks / 2);
  EXPECT_NEAR(r.f1 / vowel.f1, 1.0, 0.04);
  EXPECT_NEAR(r.f2 / vowel.f2, 1.0, 0.03);
}

// Under a room's floor or white noise the pre-emphasis and the inverse filter lift the noise most where the voice is
// weakest, until it makes up most of the residual and the closures' share of the whole looks like no closure's. Known
// from the silence before the voice (its correlation read here from the samples, not from a spectrum), it is taken
// off, and the closed phases are read as in a clean recording.
TEST(ClosedPhasePrediction, AKnownNoiseDoesNotHideTheClosures) {
  const struct {
    ClosingVowel voice;
    bool white;  // white noise `db` under the voice, else a floor `db` under its peak
    double db;
  } cases[] = {
      {{testvoices::Family::LfCascade, testvoices::Speaker::Man, 1, 165.0}, false, 45.0},   // /i/, F1 290: 4 of 12
      {{testvoices::Family::Rosenberg, testvoices::Speaker::Woman, 1, 225.0}, true, 30.0},  // /i/, F1 330: 5 of 12
      {{testvoices::Family::LfCascade, testvoices::Speaker::Woman, 2, 225.0}, true, 30.0},  // /u/, F1 380: 9 of 12
  };
  for (const auto& c : cases) {
    const auto vowel = c.voice.Target();
    testvoices::Voice voice = c.voice.Voice();
    testvoices::Conditioned noisy{voice.samples, voice.f0, {}};
    const size_t lead = 4 * kBlock;
    testvoices::AddLeadIn(noisy, lead / testvoices::kRate);
    if (c.white) {
      testvoices::AddWhiteNoise(noisy, c.db);
    } else {
      testvoices::AddNoiseFloor(noisy, c.db);
    }
    double lags[ClosedPhasePrediction::kNoiseLags];
    for (size_t l = 0; l < std::size(lags); ++l) {
      double sum = 0.0;
      for (size_t n = 0; n + l < lead; ++n) sum += static_cast<double>(noisy.samples[n]) * noisy.samples[n + l];
      lags[l] = sum / static_cast<double>(lead - l);
    }
    voice.samples.assign(noisy.samples.begin() + static_cast<long>(lead), noisy.samples.end());
    const auto guide = c.voice.Guide();
    SCOPED_TRACE(testing::Message() << c.voice.Name() << ", " << c.db << " dB");
    const Reading unknown = Read(voice, guide);
    EXPECT_LT(unknown.answered, unknown.blocks);
    const Reading known = Read(voice, guide, lags);
    EXPECT_EQ(known.answered, known.blocks);
    EXPECT_NEAR(known.f1 / vowel.f1, 1.0, 0.04);
    EXPECT_NEAR(known.f2 / vowel.f2, 1.0, 0.03);
  }
}

// A frame with no closure to find gives no answer, with the outputs cleared: digital silence, a call before
// Prepare, no pitch; and white noise, whatever pitch is claimed, next to never (its strongest samples, taken
// one per period, can by chance hold enough of a block's energy).
TEST(ClosedPhasePrediction, AFrameWithoutClosuresHasNoAnswer) {
  ClosedPhasePrediction model;
  model.SetLimits(testvoices::kRate, 500.0);
  std::vector<double> frame(kBlock, 0.0);
  double f[4] = {1, 1, 1, 1}, b[4] = {1, 1, 1, 1};
  const double formants[] = {500.0, 1500.0, 2500.0}, widths[] = {80.0, 100.0, 150.0};
  auto analyze = [&](double pitch) { return model.Analyze(frame.data(), pitch, {formants, widths, 3}, f, b, 4); };
  EXPECT_FALSE(analyze(250.0));
  EXPECT_EQ(f[0], 0.0);
  ASSERT_TRUE(model.Prepare(kBlock));
  EXPECT_FALSE(analyze(250.0));
  const auto noise = testvoices::WhiteNoise(1.0, 3000.0);
  int answered = 0;
  for (size_t from = 0; from + kBlock <= noise.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * noise[from + i];
    answered += analyze(250.0);
  }
  EXPECT_LE(answered, 2);
  EXPECT_FALSE(analyze(0.0));
}

}  // namespace
}  // namespace vowelscope
