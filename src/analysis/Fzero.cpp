#include "analysis/Fzero.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/Highpass.h"
#include "analysis/Lagcorrelation.h"
#include "analysis/Mathutilities.h"
#include "analysis/Pitchcandidates.h"
#include "analysis/Pitchpath.h"
#include "analysis/Pitchvoicing.h"
#include "analysis/Soundstreamwindowing.h"
#include "sound/Soundstream.h"

namespace vowelscope {

namespace {

constexpr double kPeakFloor = 0.2;              // lowest correlation a peak must reach to be a candidate
constexpr double kUnvoicedScore = 0.5;          // highest score of a frame judged unvoiced
constexpr unsigned kLongestRun = 1000;          // frames the path holds before it decides (10 s at 10 ms)

FZeroValue MakeValue(double frequency, double correlation, double power) {
  return {static_cast<float>(frequency), static_cast<float>(correlation + PitchPath::kHighFrequencyBias * frequency),
          static_cast<float>(power)};
}

FZeroValue MakeUnvoiced(double frequency, double score, double power) {
  return {static_cast<float>(frequency), static_cast<float>(std::min(score, kUnvoicedScore)),
          static_cast<float>(power)};
}

}  // namespace

std::unique_ptr<FZeroResult> FZeroAnalyzer::Analyze(SoundStream& source, unsigned start, unsigned count) {
  if (minFrequency <= 0 || maxFrequency <= 0 || maxFrequency < minFrequency) return nullptr;

  const SoundFormat& format = source.GetFormat();
  const unsigned fs = format.GetSampleRate();
  const unsigned hop = SecondsToFramesClamped(format, frameShift);
  if (hop == 0) return nullptr;
  unsigned lagMin = fs / static_cast<unsigned>(maxFrequency);
  const unsigned lagMax = fs / static_cast<unsigned>(minFrequency);
  if (lagMax > 0x3fffffffu) return nullptr;  // the frame of 2 * lagMax samples must stay countable
  if (lagMin == 0) lagMin = 1;               // a lag of 0 compares the frame with itself
  if (lagMin >= lagMax) return nullptr;
  const unsigned N = 2 * lagMax;

  HighPassStream filtered(source);
  if (!filtered.IsUsable()) return nullptr;
  SoundStreamWindowing windowing(filtered);
  windowing.SetShift(hop);
  windowing.SetWindowLength(N);
  windowing.SetWindowType(0);
  unsigned frames = 0;
  if (!windowing.Begin(start, count, frames) || frames == 0) return nullptr;

  const double rate = static_cast<double>(fs);
  // Refined lags stay within the frequencies asked for and the whole lags searched.
  const double shortest = std::max(static_cast<double>(lagMin), rate / maxFrequency);
  const double longest = std::max(shortest, std::min(rate / minFrequency, N - 3.0));
  // The curve reaches a few lags below the searched ones, so that the narrow peaks of high voices are
  // interpolated too, and at the long end up to a whole block of eight lags, which keeps its computation
  // in the vector path.
  const unsigned curveFrom = lagMin > PitchCandidateFinder::kHalfWidth ? lagMin - PitchCandidateFinder::kHalfWidth : 1;
  unsigned curveTo = std::min(std::max(lagMax - 1, static_cast<unsigned>(std::ceil(longest)) + 1), N - 2);
  while ((curveTo + 1 - curveFrom) % 8 != 0 && curveTo + 2 < N) ++curveTo;
  std::unique_ptr<FZeroResult> result;
  std::unique_ptr<LagCorrelation> lagCorrelation;
  std::vector<double> curve;
  std::vector<double> powers;              // of the frames of the current run
  std::vector<PitchCandidate> strongest;   // of each frame of the run, its value should it be unvoiced
  std::vector<PitchCandidate> chosen;
  PitchCandidateFinder finder(curveFrom, curveTo - curveFrom + 1, shortest, longest);
  PitchPath path(rate, frameShift);
  PitchVoicing voicing;
  voicing.Prepare(rate, N, shortest, longest);
  if (hasReference) voicing.SetReference(referenceLevel);
  try {
    result = std::make_unique<FZeroResult>(frameShift, frames);
    lagCorrelation = std::make_unique<LagCorrelation>(N, curveFrom, curveTo + 1);
    curve.resize(curveTo - curveFrom + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const double* correlation = curve.data() + (lagMin - curveFrom);  // from lagMin
  const unsigned centreFrom = (N - lagMax) / 2;                     // the longest period round the centre

  // The frames of a run get their values when the run ends.
  unsigned runStart = 0;
  auto finishRun = [&]() {
    path.Finish(chosen);
    for (size_t k = 0; k < chosen.size(); ++k) {
      const PitchCandidate& c = chosen[k].lag > 0.0 ? chosen[k] : strongest[k];
      const FZeroValue value = MakeValue(rate / c.lag, c.correlation, powers[k]);
      result->values[runStart + k] =
          chosen[k].lag > 0.0 ? value : MakeUnvoiced(value.frequency, value.score, powers[k]);
    }
    powers.clear();
    strongest.clear();
  };

  ProgressCallbackParams report;
  report.minimum = 0;
  report.maximum = static_cast<int32_t>(frames);
  PitchCandidateFinder::Candidates candidates;
  try {
    for (unsigned i = 0; i < frames; ++i) {
      report.position = static_cast<int32_t>(i);
      progress.Notify(report);

      const double* x = nullptr;
      if (!windowing.Next(x)) return nullptr;
      const double energy = lagCorrelation->Compute(x, curve.data());
      const double power = energy > 0.0 ? 10.0 * std::log10(energy / N) : 0.0;

      const unsigned found = finder.Find(curve.data(), kPeakFloor, candidates);
      if (found > 0) {
        // The relative level check judges the frame at its centre, over the longest period (see
        // PitchVoicing); the value keeps the whole frame's power.
        const double centre = lagCorrelation->SquaresBetween(centreFrom, centreFrom + lagMax);
        const double level = centre > 0.0 ? 10.0 * std::log10(centre / lagMax) : 0.0;
        const double unvoiced = voicing.Assess(x, curve.data(), curveFrom, level, candidates.data(), found);
        if (path.Frames() == 0) runStart = i;
        path.Add(candidates.data(), found, unvoiced);
        powers.push_back(power);
        unsigned best = 0;
        for (unsigned k = 1; k < found; ++k) {
          if (path.Strength(candidates[k]) > path.Strength(candidates[best])) best = k;
        }
        strongest.push_back(candidates[best]);
        if (path.Frames() >= kLongestRun) finishRun();
        continue;
      }
      if (path.Frames() > 0) finishRun();
      // No peak at all (silence, a constant, a curve rising or falling all the way, as low-frequency
      // content gives): unvoiced, with the best whole lag, of equal scores the shortest, its frequency
      // within the range asked for.
      double bestScore = -10.0;
      double f0 = 0.0;
      for (unsigned j = 0; j < lagMax - lagMin; ++j) {
        const double frequency = std::clamp(rate / (lagMin + j), static_cast<double>(minFrequency),
                                            static_cast<double>(maxFrequency));
        const double score = correlation[j] + PitchPath::kHighFrequencyBias * frequency;
        if (score > bestScore) {
          bestScore = score;
          f0 = frequency;
        }
      }
      result->values[i] = MakeUnvoiced(f0, bestScore, power);
    }
    if (path.Frames() > 0) finishRun();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }

  report.position = static_cast<int32_t>(frames);
  progress.Notify(report);
  windowing.End();
  return result;
}

}  // namespace vowelscope
