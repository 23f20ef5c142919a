#include "analysis/Pitchvoicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vowelscope {
namespace {

constexpr double kRate = 11025.0;
constexpr double kPi = std::numbers::pi;
constexpr unsigned kFrame = 366;  // the defaults: 60 .. 1000 Hz

// A frame of harmonics k * f0 for the given k with the given amplitudes, and a little noise.
std::vector<double> Harmonics(double f0, const std::vector<std::pair<int, double>>& partials) {
  std::vector<double> x(kFrame, 0.0);
  unsigned seed = 1;
  for (unsigned n = 0; n < kFrame; ++n) {
    for (const auto& [k, a] : partials) x[n] += a * std::sin(2.0 * kPi * k * f0 * n / kRate + 0.3 * k);
    seed = seed * 1103515245u + 12345u;
    x[n] += 20.0 * ((seed >> 16) % 1000 / 1000.0 - 0.5);
  }
  return x;
}

PitchVoicing Prepared() {
  PitchVoicing voicing;
  voicing.Prepare(kRate, kFrame, 11.025, 183.75);
  return voicing;
}

TEST(PitchVoicing, AVoiceWithoutItsFundamental_ItsDoubleIsSuspect_ButAVoiceThatIsThatDoubleIsNot) {
  // 200 Hz through a phone line: no fundamental, the even harmonics strong (F1 near 400 Hz), the odd
  // ones about 10 dB weaker. The candidates: 400 Hz a little ahead of 200 Hz, as the correlation gives.
  std::vector<double> phone = Harmonics(200.0, {{2, 3000}, {3, 900}, {4, 2000}, {5, 600}, {6, 1500}, {7, 400}, {8, 800}});
  PitchCandidate candidates[2] = {{kRate / 400.0, 0.95}, {kRate / 200.0, 0.92}};
  PitchVoicing voicing = Prepared();
  voicing.Assess(phone.data(), nullptr, 0, 70.0, candidates, 2);
  EXPECT_GT(candidates[0].penalty, 0.0) << "400 Hz is the double of the pitch";
  EXPECT_EQ(candidates[1].penalty, 0.0);

  // A 400 Hz voice with the same even harmonics and nothing between them.
  std::vector<double> high = Harmonics(200.0, {{2, 3000}, {4, 2000}, {6, 1500}, {8, 800}});
  PitchCandidate own[2] = {{kRate / 400.0, 0.95}, {kRate / 200.0, 0.92}};
  voicing = Prepared();
  voicing.Assess(high.data(), nullptr, 0, 70.0, own, 2);
  EXPECT_EQ(own[0].penalty, 0.0) << "400 Hz is the pitch";
}

TEST(PitchVoicing, CandidatesAtTheEdgesOfTheRangeAreSuspect_AndQuietFramesLeanUnvoiced) {
  PitchVoicing voicing = Prepared();
  std::vector<double> frame(kFrame, 0.0);
  struct Case {
    double hertz;
    bool suspect;
  } cases[] = {{1000.0, true}, {950.0, true}, {800.0, false}, {200.0, false}, {68.0, false}, {66.0, true}, {60.0, true}};
  for (const Case& c : cases) {
    PitchCandidate candidate{kRate / c.hertz, 0.99};
    voicing.Assess(frame.data(), nullptr, 0, 70.0, &candidate, 1);
    EXPECT_EQ(candidate.penalty > 0.0, c.suspect) << c.hertz << " Hz";
    if (c.suspect) {
      EXPECT_LT(candidate.correlation - candidate.penalty, PitchVoicing::kVoicingThreshold) << c.hertz;
    }
  }

  // Against the take's loudest level of 80 dB: the unvoiced candidate's strength from the voicing
  // threshold at 27 dB below it to out of reach at 33 dB below.
  voicing.SetReference(80.0);
  PitchCandidate candidate{55.0, 0.9};
  EXPECT_DOUBLE_EQ(voicing.Assess(frame.data(), nullptr, 0, 60.0, &candidate, 1), PitchVoicing::kVoicingThreshold);
  EXPECT_DOUBLE_EQ(voicing.Assess(frame.data(), nullptr, 0, 53.0, &candidate, 1), PitchVoicing::kVoicingThreshold);
  EXPECT_GT(voicing.Assess(frame.data(), nullptr, 0, 50.0, &candidate, 1), 1.0 + PitchVoicing::kVoicingThreshold - 1e-9);
  EXPECT_GT(voicing.Assess(frame.data(), nullptr, 0, 40.0, &candidate, 1), 2.0);
}

}  // namespace
}  // namespace vowelscope
