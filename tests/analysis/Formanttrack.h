#pragma once
// Formant measurements for tests: the block analysis as the recording runs it by default, and normal
// clouds of (F1, F2) points with a known spread and axis.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "analysis/Ellipsefit.h"
#include "analysis/Formantanalyzer.h"
#include "analysis/Formantvalue.h"
#include "analysis/Takeanalysis.h"
#include "sound/Recordingformat.h"

namespace vowelscope::formanttest {

constexpr unsigned kBlock = kRecordingBlockFrames;

// The settings' defaults: automatic order (or the fixed order 16), 500 Hz bandwidth, pre-emphasis 0.98,
// formants kept from 35 dB.
inline FormantBlockSettings DefaultBlockSettings(bool autoOrder = true) {
  FormantBlockSettings settings;
  settings.order = 16;
  settings.autoOrder = autoOrder;
  settings.maxBandwidth = 500.0;
  settings.preEmphasis = 0.98;
  settings.powerThreshold = 35.0;
  return settings;
}

// A bare analyzer with those settings for a recording's block at 11025 Hz.
inline bool PrepareAsRecording(FormantAnalyzer& analyzer, bool autoOrder = true) {
  const FormantBlockSettings settings = DefaultBlockSettings(autoOrder);
  analyzer.SetSampleRate(kRecordingRate);
  analyzer.SetOrder(settings.order);
  analyzer.SetMaxBandwidth(settings.maxBandwidth);
  analyzer.SetPreEmphasis(settings.preEmphasis);
  analyzer.SetAutoOrder(settings.autoOrder);
  return analyzer.Prepare(kBlock);
}

// The formant track a recording of the samples stores under the default settings.
inline std::vector<FormantValue> BlockTrack(const std::vector<int16_t>& samples) {
  TakeAnalysisSettings settings;
  settings.formant = DefaultBlockSettings();
  std::optional<TakeAnalysis> analysis = AnalyseTake(samples, settings);
  return analysis ? std::move(analysis->formantTrack) : std::vector<FormantValue>();
}

// The median F1 and F2 over the middle 60 % of a track: what a held vowel reads once its start and end are
// left out.
inline std::pair<double, double> MiddleMedians(const std::vector<FormantValue>& track) {
  std::vector<double> f1s, f2s;
  for (size_t k = track.size() / 5; k < track.size() - track.size() / 5; ++k) {
    f1s.push_back(track[k].f1);
    f2s.push_back(track[k].f2);
  }
  if (f1s.empty()) return {0.0, 0.0};
  std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
  std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
  return {f1s[f1s.size() / 2], f2s[f2s.size() / 2]};
}

// 20000 points of a normal cloud centred on (f1, f2) with standard deviations `along` its axis and
// `across` it, the axis turned `degrees` from +F1 toward +F2.
inline std::vector<FormantPoint> NormalCloud(double f1, double f2, double along, double across, double degrees,
                                             unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double c = std::cos(degrees * std::numbers::pi / 180.0), s = std::sin(degrees * std::numbers::pi / 180.0);
  std::vector<FormantPoint> points(20000);
  for (FormantPoint& p : points) {
    const double u = along * gauss(random), v = across * gauss(random);
    p = {f1 + u * c - v * s, f2 + u * s + v * c};
  }
  return points;
}

}  // namespace vowelscope::formanttest
