#pragma once
// The harmonic analysis read as the recorder runs it (each windowed block at the recording's rate, pre-emphasis
// 0.98, resonances up to 500 Hz wide), and the medians of a vowel's F1 and F2 that most of its tests judge.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/Harmonicformants.h"
#include "analysis/Windowedblocks.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"

namespace vowelscope::testblocks {

// Reads `samples` through `analysis` from `start` on and calls each(from, f, b) with every block's answer
// (eight formants and their bandwidths); the analysis's own readouts (LastPitch and the rest) are that block's
// while each runs.
template <typename Samples, typename Each>
void ReadBlocks(HarmonicFormants& analysis, const Samples& samples, size_t start, Each&& each) {
  ForEachWindowedBlock(samples, start, [&](size_t from, const double* frame) {
    double f[8], b[8];
    analysis.Analyze(frame, kRecordingRate, 0.98, 500.0, f, b, 8);
    each(from, static_cast<const double*>(f), static_cast<const double*>(b));
  });
}

// One of the library's vowels as a test case names it: the source, the speaker, which of the speaker's five
// vowels, the pitch it falls through (4 % either side of f0) and the voice quality.
struct VowelCase {
  testvoices::Family family;
  testvoices::Speaker speaker;
  int vowel;
  double f0, rd;
  unsigned seed;

  testvoices::VowelTarget Target() const {
    return testvoices::JapaneseVowels(speaker)[static_cast<size_t>(vowel)];
  }
  testvoices::VoiceRecipe Recipe(double seconds) const {
    return testvoices::VowelRecipe(family, speaker, Target(), 1.04 * f0, 0.96 * f0, seconds, rd, seed);
  }
  // "LF cascade child /u/ at 240 Hz"
  std::string Name() const {
    return std::string(testvoices::FamilyName(family)) + " " + testvoices::SpeakerName(speaker) + " /" +
           Target().name + "/ at " + std::to_string(static_cast<int>(f0)) + " Hz";
  }
};

struct Medians {
  double f1, f2;
};

// Median F1 and F2 of a vowel, from its second block on, on a fresh analysis with the given checks.
inline Medians MedianFormants(const std::vector<int16_t>& samples, bool followTilt, bool closedPhase = true,
                              bool sourcePhase = true) {
  HarmonicFormants analysis;
  EXPECT_TRUE(analysis.Prepare(kBlock));
  analysis.SetFollowTilt(followTilt);
  analysis.SetClosedPhase(closedPhase);
  analysis.SetSourcePhase(sourcePhase);
  std::vector<double> f1s, f2s;
  ReadBlocks(analysis, samples, kBlock, [&](size_t, const double* f, const double*) {
    f1s.push_back(f[0]);
    f2s.push_back(f[1]);
  });
  return {Median(f1s), Median(f2s)};
}

// Median F1 and F2 of a voice that starts after twelve blocks of its own noise (white at `db` SNR, else a room's
// floor `db` under the peak), as a take does: the lead-in runs through the analysis, which learns the floor from
// it, and neither it nor the voice's first block is counted.
inline Medians MediansAfterANoisyLeadIn(const testvoices::VoiceRecipe& recipe, double f0, bool white, double db) {
  testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
  voice.f0.assign(voice.samples.size(), static_cast<float>(f0));
  testvoices::AddLeadIn(voice, (12 * kBlock + 0.5) / testvoices::kConditionRate);
  if (white) {
    testvoices::AddWhiteNoise(voice, db);
  } else {
    testvoices::AddNoiseFloor(voice, db);
  }
  HarmonicFormants analysis;
  EXPECT_TRUE(analysis.Prepare(kBlock));
  std::vector<double> f1s, f2s;
  ReadBlocks(analysis, voice.samples, 0, [&](size_t from, const double* f, const double*) {
    if (from < 13 * kBlock) return;
    f1s.push_back(f[0]);
    f2s.push_back(f[1]);
  });
  return {Median(f1s), Median(f2s)};
}

}  // namespace vowelscope::testblocks
