// The Engine's block records on a virtual input: one per recorded block, heard by its listeners on the
// capture thread, each with the block's formants as the track keeps them, its live pitch and its peak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Enginetestsupport.h"
#include "config/Settings.h"
#include "analysis/Livepitch.h"
#include "engine/Engine.h"
#include "platform/Virtualwavein.h"
#include "support/Testfolder.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

using enginetest::CeilDiv;
using enginetest::Listener;
using enginetest::MakeEngine;

// Hears the blocks on the capture thread; read only after StopRecord has joined it.
struct BlockListener {
  std::vector<BlockResult> heard;
  void OnBlock(BlockResult& block) { heard.push_back(block); }
};

TEST(EngineLivePitch, EveryRecordedBlockIsHeardAsOneRecord_WithItsFormantsLivePitchAndPeak) {
  Settings settings((testsupport::TestFolder("engine") / "Settings.ini").string());
  std::shared_ptr<VirtualWaveIn> input;
  const auto engine = MakeEngine(settings, &input);
  Listener listener(*engine);
  BlockListener blocks;
  engine->AddBlockCallback(CallbackMethod<BlockListener, BlockResult>(&blocks, &BlockListener::OnBlock));
  testvoices::VoiceRecipe recipe;
  recipe.seconds = 0.5;
  recipe.f0Start = recipe.f0End = 220.0;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Woman, 850, 1400);
  std::vector<int16_t> source(kRecordingBlockFrames * 4, 0);  // silence first: unvoiced
  const auto voice = testvoices::Synthesize(recipe).samples;
  source.insert(source.end(), voice.begin(), voice.end());
  source.back() = -32768;  // a clipped sample in the last, short block: its peak is 32768
  input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Silence);
  engine->SetRecordLimitOverride(static_cast<uint32_t>(source.size()));
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener.WaitCaptureEnd());
  engine->StopRecord(false);
  ASSERT_TRUE(listener.WaitAnalyses(1));

  const std::vector<FormantValue>& formants = *engine->GetFormantTrack();
  const std::vector<BlockResult>& track = blocks.heard;
  ASSERT_EQ(track.size(), CeilDiv(source.size(), kRecordingBlockFrames));
  ASSERT_EQ(formants.size(), track.size());
  for (size_t k = 0; k < track.size(); ++k) {
    EXPECT_EQ(track[k].formant.power, formants[k].power) << "block " << k;
    EXPECT_EQ(track[k].formant.f1, formants[k].f1) << "block " << k;
    EXPECT_EQ(track[k].formant.f2, formants[k].f2) << "block " << k;
    int peak = 0;
    const size_t end = std::min<size_t>(source.size(), (k + 1) * kRecordingBlockFrames);
    for (size_t i = k * kRecordingBlockFrames; i < end; ++i) peak = std::max(peak, std::abs(int{source[i]}));
    EXPECT_EQ(track[k].peak, peak) << "block " << k;
    // Voiced exactly when the F0 chart draws the dot.
    EXPECT_EQ(track[k].Voiced(), static_cast<double>(track[k].pitch.score) >= kVoicedScore) << "block " << k;
    if (k < 4) {
      EXPECT_EQ(track[k].pitch.frequency, 0.0f) << "silent block " << k;
    }
    // Once the frame of two blocks lies wholly in the voice (and not in its last, short block).
    if (k >= 6 && k + 1 < track.size()) {
      EXPECT_NEAR(1200.0 * std::log2(track[k].pitch.frequency / 220.0), 0.0, 20.0) << "cents, block " << k;
    }
  }
  EXPECT_EQ(track.back().peak, 32768);
}

}  // namespace
}  // namespace vowelscope
