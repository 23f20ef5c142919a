/*
 * Checks each voice condition against numbers that follow from its request: noise RMS at the asked
 * level, exact DC and hum components, pauses without pitch with breath only inside them, creak
 * rates and energy, filter gains at chosen tones, the peak, delay and mix of reverberation, and
 * MP3 alignment. Tone builds a steady voiced input, and ToneThrough measures one pure tone's gain
 * and zero-lag correlation through any condition. The MP3 test fails in CI and is skipped
 * elsewhere when lame is missing.
 */
#include "support/Voiceconditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "support/Cienvironment.h"

namespace vowelscope::testvoices {
namespace {

constexpr double kPi = std::numbers::pi;

// A steady "voice": a 150 Hz tone with its third harmonic, the truth 150 Hz throughout.
Conditioned Tone(double seconds = 1.0, double hertz = 150.0) {
  Conditioned v;
  const size_t count = static_cast<size_t>(seconds * kConditionRate);
  for (size_t n = 0; n < count; ++n) {
    const double t = n / kConditionRate;
    v.samples.push_back(static_cast<int16_t>(
        std::lround(7000.0 * std::sin(2.0 * kPi * hertz * t) + 3000.0 * std::sin(6.0 * kPi * hertz * t))));
  }
  v.f0.assign(count, static_cast<float>(hertz));
  return v;
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

// The amplitude of the component at `hertz` (a whole number of cycles in the sound for the tests' tones).
double AmplitudeAt(const std::vector<double>& x, double hertz) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < x.size(); ++n) sum += x[n] * std::polar(1.0, -2.0 * kPi * hertz * n / kConditionRate);
  // A single DFT bin, where 2/N turns its magnitude into the sinusoid's amplitude. This is exact
  // when the tone fits a whole number of cycles, such as 50 Hz in 1 s.
  return 2.0 * std::abs(sum) / x.size();
}

std::vector<double> Difference(const Conditioned& after, const Conditioned& before) {
  std::vector<double> d(after.samples.size());
  for (size_t n = 0; n < d.size(); ++n) d[n] = static_cast<double>(after.samples[n]) - before.samples[n];
  return d;
}

double Rms(const std::vector<double>& x) {
  double s = 0.0;
  for (double v : x) s += v * v;
  return std::sqrt(s / x.size());
}

// A second of a tone (amplitude 10000) through a condition, measured over 0.4 s in its middle: the gain in dB,
// and how well what passes lines up with the tone (1: in place, no lag).
struct ToneResponse {
  double gainDb, alignment;
};
template <typename Condition>
ToneResponse ToneThrough(double hertz, Condition condition) {
  Conditioned v;
  for (size_t n = 0; n < 11025; ++n) {
    v.samples.push_back(static_cast<int16_t>(std::lround(10000.0 * std::sin(2.0 * kPi * hertz * n / kConditionRate))));
  }
  v.f0.assign(v.samples.size(), 0.0f);
  const Conditioned before = v;
  condition(v);
  EXPECT_EQ(v.samples.size(), before.samples.size());
  // Samples 5512 to 9922, 0.4 s from the middle and away from each filter's start-up.
  const std::vector<double> middle(v.samples.begin() + 5512, v.samples.begin() + 5512 + 4410);
  const std::vector<double> original(before.samples.begin() + 5512, before.samples.begin() + 5512 + 4410);
  double dot = 0.0;
  for (size_t n = 0; n < middle.size(); ++n) dot += middle[n] * original[n];
  // Gain is taken against the input RMS of 10000/√2 ≈ 7071, and the 1e-3 floor keeps silence
  // finite at about −137 dB. For a pure tone, alignment is the cosine of any phase shift.
  return {Db(std::max(Rms(middle), 1e-3) / (10000.0 / std::sqrt(2.0))),
          dot / (std::max(Rms(middle), 1e-3) * Rms(original) * middle.size())};
}

TEST(VoiceConditions, AddedNoiseStandsAtTheLevelAskedFor) {
  const Conditioned clean = Tone();
  const double voicedRms = std::sqrt(VoicedPower(clean.samples, clean.f0));
  const double peak = Peak(clean.samples);
  struct Case {
    const char* name;
    void (*apply)(Conditioned&);
    double expectedRms;
  } cases[] = {
      {"floor 45 dB below the peak", [](Conditioned& v) { AddNoiseFloor(v, 45.0); }, peak * std::pow(10.0, -45.0 / 20)},
      {"white noise at 10 dB SNR", [](Conditioned& v) { AddWhiteNoise(v, 10.0); }, voicedRms / std::sqrt(10.0)},
      {"babble at 20 dB SNR", [](Conditioned& v) { AddBabble(v, 20.0); }, voicedRms / 10.0},
  };
  for (const Case& c : cases) {
    Conditioned v = clean;
    c.apply(v);
    ASSERT_EQ(v.samples.size(), clean.samples.size()) << c.name;
    // The 0.3 dB tolerance covers the random draw and the rounding to 16 bits.
    EXPECT_NEAR(Db(Rms(Difference(v, clean)) / c.expectedRms), 0.0, 0.3) << c.name << ": dB off";
    EXPECT_EQ(v.f0, clean.f0) << c.name << ": the truth stays";
  }
}

TEST(VoiceConditions, DcAndHumAddExactlyTheirComponents) {
  const Conditioned clean = Tone();
  Conditioned dc = clean;
  AddDcOffset(dc, 0.015);
  // Adding 491.52 to whole samples rounds to 492, which lies within 0.51.
  for (double d : Difference(dc, clean)) ASSERT_NEAR(d, 0.015 * 32768.0, 0.51);

  Conditioned hum = clean;
  AddHum(hum, 50.0, 30.0);
  const std::vector<double> added = Difference(hum, clean);
  const double fundamental = Peak(clean.samples) * std::pow(10.0, -30.0 / 20.0);
  EXPECT_NEAR(AmplitudeAt(added, 50.0), fundamental, fundamental * 0.02) << "50 Hz, 30 dB below the peak";
  EXPECT_NEAR(AmplitudeAt(added, 100.0), fundamental / 2.0, fundamental * 0.02) << "second harmonic 6 dB lower";
  // The fifth harmonic at 250 Hz is 0.5^4 = 1/16 of the fundamental.
  EXPECT_NEAR(AmplitudeAt(added, 250.0), fundamental / 16.0, fundamental * 0.02) << "fifth harmonic";
}

TEST(VoiceConditions, PausesCarryNoPitchAndBreathOnlyFillsThem) {
  Conditioned v = Tone(1.0);
  v.extra.push_back(std::vector<float>(v.samples.size(), 700.0f));
  InsertPauses(v, 0.4, 0.2);
  // Three words (0.4, 0.4, 0.2 s) and four pauses of 2205 samples.
  ASSERT_EQ(v.samples.size(), 11025u + 4 * 2205u);
  ASSERT_EQ(v.f0.size(), v.samples.size());
  ASSERT_EQ(v.extra[0].size(), v.samples.size());
  for (size_t n = 0; n < 2205; ++n) {
    ASSERT_EQ(v.samples[n], 0);
    ASSERT_EQ(v.f0[n], 0.0f);
  }
  // Sample 2000 of the first word lies past its 165-sample fade.
  EXPECT_EQ(v.f0[2205 + 2000], 150.0f);
  EXPECT_EQ(v.extra[0][2205 + 2000], 700.0f);
  EXPECT_EQ(v.f0[2205 + 4410], 0.0f) << "the pause after the first word";

  const Conditioned before = v;
  const double peak = Peak(v.samples);
  AddBreath(v, 30.0);
  const std::vector<double> added = Difference(v, before);
  double inPause = 0.0;
  for (size_t n = 0; n < added.size(); ++n) {
    if (before.f0[n] > 0.0f) {
      // Breath goes only where the truth was 0, so voiced samples must come out equal.
      ASSERT_EQ(added[n], 0.0) << "sample " << n << " is voiced";
    }
    inPause = std::max(inPause, std::fabs(added[n]));
  }
  // The peak was measured after the pauses were inserted and before the breath was added, as
  // AddBreath measures it.
  EXPECT_NEAR(Db(inPause / peak), -30.0, 0.5) << "the breath's crest, dB below the voice's peak";
}

TEST(VoiceConditions, CreakReplacesTheEndOfAVoicedStretchWithSlowIrregularPulses) {
  Conditioned v = Tone(1.0, 110.0);
  const Conditioned before = v;
  AddCreak(v, 0.3);
  // This is the same start AddCreak computes for one 11025-sample run: 7718.
  const size_t from = v.samples.size() - static_cast<size_t>(0.3 * v.samples.size());
  for (size_t n = 0; n < from; ++n) ASSERT_EQ(v.f0[n], 110.0f);
  float lowest = 1000.0f, highest = 0.0f;
  for (size_t n = from; n < v.samples.size(); ++n) {
    lowest = std::min(lowest, v.f0[n]);
    highest = std::max(highest, v.f0[n]);
  }
  EXPECT_GE(lowest, 40.0f);
  EXPECT_LE(highest, 90.0f);
  EXPECT_GT(highest - lowest, 10.0f) << "the pulse rate wanders";
  // Between pulses the sound rests: the stretch holds much less energy than the modal voice did.
  std::vector<double> creak(v.samples.begin() + from + 200, v.samples.end());
  std::vector<double> modal(before.samples.begin() + from + 200, before.samples.end());
  EXPECT_LT(Rms(creak), 0.6 * Rms(modal));
  EXPECT_GT(Rms(creak), 0.05 * Rms(modal));
}

TEST(VoiceConditions, PhoneBandPassesSpeechBandAndRemovesTheFundamentalOfAMan) {
  struct Case {
    double hertz;
    double lowestDb, highestDb;
  } cases[] = {{100.0, -100.0, -35.0}, {200.0, -100.0, -12.0}, {1000.0, -0.5, 0.5}, {2500.0, -0.5, 0.5},
               {5000.0, -100.0, -20.0}};
  for (const Case& c : cases) {
    Conditioned v;
    for (size_t n = 0; n < 11025; ++n) {
      v.samples.push_back(static_cast<int16_t>(std::lround(10000.0 * std::sin(2.0 * kPi * c.hertz * n / kConditionRate))));
    }
    v.f0.assign(v.samples.size(), 0.0f);
    PhoneBand(v);
    // The second half, after the filters have settled.
    std::vector<double> tail(v.samples.begin() + 5512, v.samples.begin() + 5512 + 4410);
    const double gain = Db(Rms(tail) / (10000.0 / std::sqrt(2.0)));
    EXPECT_GE(gain, c.lowestDb) << c.hertz << " Hz";
    EXPECT_LE(gain, c.highestDb) << c.hertz << " Hz";
  }
}

TEST(VoiceConditions, EightKilohertzFileKeepsTheLowEndAndNothingAbove4KilohertzInPlace) {
  struct Case {
    double hertz;
    double lowestDb, highestDb;
  } cases[] = {{100.0, -0.5, 0.5}, {1000.0, -0.5, 0.5}, {3400.0, -0.5, 0.5}, {4300.0, -200.0, -60.0},
               {5000.0, -200.0, -60.0}};
  for (const Case& c : cases) {
    const ToneResponse r = ToneThrough(c.hertz, [](Conditioned& v) { EightKilohertzFile(v); });
    EXPECT_GE(r.gainDb, c.lowestDb) << c.hertz << " Hz";
    EXPECT_LE(r.gainDb, c.highestDb) << c.hertz << " Hz";
    // In place: what passes lines up with the original, no lag.
    if (c.hertz < 4000.0) {
      EXPECT_GT(r.alignment, 0.99) << c.hertz << " Hz";
    }
  }
}

TEST(VoiceConditions, AntiAliasLowPassKeepsTheVoiceBandInPlaceAndCutsTheTop) {
  struct Case {
    double hertz;
    double lowestDb, highestDb;
  } cases[] = {{200.0, -0.5, 0.5}, {1000.0, -0.5, 0.5}, {3000.0, -0.5, 0.5}, {5400.0, -200.0, -10.0}};
  for (const Case& c : cases) {
    const ToneResponse r = ToneThrough(c.hertz, [](Conditioned& v) { AntiAliasLowPass(v, 5000.0); });
    EXPECT_GE(r.gainDb, c.lowestDb) << c.hertz << " Hz";
    EXPECT_LE(r.gainDb, c.highestDb) << c.hertz << " Hz";
    if (c.hertz < 4000.0) {
      EXPECT_GT(r.alignment, 0.99) << c.hertz << " Hz";
    }
  }
}

TEST(VoiceConditions, ReverberationKeepsThePeakAndLeavesATailAfterTheVoiceStops) {
  Conditioned v = Tone(0.5);
  // The tone stops at sample 5512, followed by half a second of silence.
  v.samples.resize(11025, 0);
  v.f0.resize(11025, 0.0f);
  const double peak = Peak(v.samples);
  AddReverberation(v, 0.5);
  // AddReverberation rescales to the original peak, so the peak holds within one step.
  EXPECT_NEAR(Peak(v.samples), peak, 1.0);
  std::vector<double> justAfter(v.samples.begin() + 5600, v.samples.begin() + 6600);
  // justAfter starts 88 samples after the voice stops, and later lies about 0.3 s further on.
  std::vector<double> later(v.samples.begin() + 9000, v.samples.begin() + 10000);
  EXPECT_GT(Rms(justAfter), 100.0) << "the room rings on";
  EXPECT_LT(Rms(later), Rms(justAfter) / 3.0) << "and decays";
}

// The room's reverberation arrives after its first reflection, and its energy lies the stated ratio under the
// direct sound's: a click comes out alone for the first 25 ms.
TEST(VoiceConditions, ReverberationIsDelayedAndMixedAtTheStatedRatio) {
  Conditioned v;
  // The peak rescaling multiplies the click and the tail alike, so their ratio can be read
  // afterwards.
  v.samples.assign(11025, 0);
  v.samples[100] = 20000;
  v.f0.assign(v.samples.size(), 0.0f);
  AddReverberation(v, 0.4, 6.0);
  const double direct = v.samples[100];
  ASSERT_GT(direct, 0.0);
  double early = 0.0, tail = 0.0;
  for (size_t n = 101; n < v.samples.size(); ++n) {
    const double x = v.samples[n];
    (n < 100 + 25 * 11 ? early : tail) += x * x;
  }
  EXPECT_LT(std::sqrt(early), 0.01 * direct) << "nothing before the first reflection";
  // With a single nonzero dry sample, the ratio of the RMS values equals the ratio of tail energy
  // to click energy.
  EXPECT_NEAR(Db(std::sqrt(tail) / direct), -6.0, 1.0) << "dB of the reverberation under the direct sound";
}

TEST(VoiceConditions, Mp3ComesBackAlignedWithTheOriginal) {
  if (!HasLame()) {
    // A missing lame is a failure in CI, and elsewhere the test is skipped.
    if (testsupport::InCi()) FAIL() << "lame is missing (scripts/packages.txt lists it)";
    GTEST_SKIP() << "lame is not installed";
  }
  Conditioned v = Tone(1.0);
  const Conditioned before = v;
  ASSERT_TRUE(Mp3(v, 64));
  ASSERT_EQ(v.samples.size(), before.samples.size());
  std::vector<double> middle(v.samples.begin() + 1000, v.samples.begin() + 10000);
  std::vector<double> original(before.samples.begin() + 1000, before.samples.begin() + 10000);
  double dot = 0.0;
  for (size_t n = 0; n < middle.size(); ++n) dot += middle[n] * original[n];
  // A zero-lag correlation above 0.98 shows the coder's delay was taken off.
  EXPECT_GT(dot / (Rms(middle) * Rms(original) * middle.size()), 0.98) << "correlation with the original, no lag";
}

}  // namespace
}  // namespace vowelscope::testvoices
