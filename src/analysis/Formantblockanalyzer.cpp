/*
 * Turns one block of 16-bit samples into a FormantValue: Analyse clears the frame, Hann-weights
 * the samples, runs the FormantAnalyzer, and keeps F1 and F2 only when the power reaches the
 * threshold. Prepare must come first; its settings reach the analyzer before the analyzer is
 * prepared.
 */
#include "analysis/Formantblockanalyzer.h"

#include <algorithm>
#include <new>

#include "analysis/Windowfunction.h"

namespace vowelscope {

bool FormantBlockAnalyzer::Prepare(const FormantBlockSettings& settings, unsigned sampleRate, unsigned blockFrames) {
  analyzer.SetSampleRate(sampleRate);
  analyzer.SetOrder(settings.order);
  analyzer.SetMaxBandwidth(settings.maxBandwidth);
  analyzer.SetPreEmphasis(settings.preEmphasis);
  analyzer.SetAutoOrder(settings.autoOrder);
  powerThreshold = settings.powerThreshold;
  // The settings are passed before this call because the order and the automatic order must not
  // change between Prepare and Release.
  const bool prepared = analyzer.Prepare(blockFrames);

  // The analyzer fills (order + 1) / 2 formants; F2 is read even when a low order gives only one.
  const size_t order = static_cast<size_t>(std::max(settings.order, 0));
  // For example, order 1 gives (1 + 1) / 2 = 1 slot, raised to 2 so formants[1] exists.
  const size_t formantSlots = std::max<size_t>(2, (order + 1) / 2);
  frame.assign(blockFrames, 0.0);
  window.resize(blockFrames);
  for (unsigned i = 0; i < blockFrames; ++i) window[i] = Hann(static_cast<int>(i), static_cast<int>(blockFrames));
  formants.assign(formantSlots, 0.0);
  bandwidths.assign(formantSlots, 0.0);
  return prepared;
}

void FormantBlockAnalyzer::Release() {
  analyzer.Release();
  frame = {};
  window = {};
  formants = {};
  bandwidths = {};
}

FormantValue FormantBlockAnalyzer::Analyse(const int16_t* samples, unsigned count) {
  // Before Prepare the frame is empty, so count becomes 0 and Analyse reports power 0.
  count = std::min<unsigned>(count, static_cast<unsigned>(frame.size()));
  std::fill(frame.begin(), frame.end(), 0.0);
  if (count == window.size()) {
    for (unsigned i = 0; i < count; ++i) frame[i] = window[i] * samples[i];
  } else {
    for (unsigned i = 0; i < count; ++i) frame[i] = Hann(static_cast<int>(i), static_cast<int>(count)) * samples[i];
  }
  std::fill(formants.begin(), formants.end(), 0.0);
  std::fill(bandwidths.begin(), bandwidths.end(), 0.0);
  double power = 0.0;
  if (!frame.empty()) analyzer.Analyze(frame.data(), power, formants.data(), bandwidths.data());

  FormantValue value{power, 0.0, 0.0};
  // The arrays were zeroed above, so a failed analysis still yields F1 and F2 of 0.
  if (power >= powerThreshold && formants.size() >= 2) {
    value.f1 = formants[0];
    value.f2 = formants[1];
  }
  return value;
}

}  // namespace vowelscope
