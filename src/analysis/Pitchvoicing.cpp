#include "analysis/Pitchvoicing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Goertzelbank.h"
#include "analysis/Pitchpath.h"

namespace vowelscope {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSilenceRamp = 3.0;         // dB over which the silence bonus reaches one
constexpr double kSilenceBonusMax = 2.0;     // far below the reference nothing is voiced
constexpr double kEdgeLags = 1.0;            // a refined lag this near the shortest is at the top edge
constexpr double kEdgeBottom = 1.12;         // a period within two semitones of the longest is at the bottom edge
// An edge candidate is believed only when nothing else is: the penalty takes even a perfect correlation
// below the voicing threshold (a 60 Hz hum at the bottom of the default range correlates perfectly).
constexpr double kEdgePenalty = 0.6;
constexpr double kProminence = 0.3;          // a peak must stand this far above the curve before it
constexpr double kMultipleReach = 0.05;      // relative distance of a period from m times another
constexpr double kMultipleMargin = 0.06;     // only candidates this near in correlation are compared
constexpr double kOwnHarmonics = 0.15;        // amplitude share above which the longer period is the pitch
constexpr double kMultiplePenalty = 0.3;
constexpr unsigned kJudgedFrames = 8;          // frames a sub-harmonic verdict is kept for the same pitch
constexpr double kHighestHarmonic = 3500.0;  // Hz: the harmonics compared, a phone line's band

}  // namespace

void PitchVoicing::Prepare(double sampleRate, unsigned frameLength, double shortestLag, double longestLag) {
  rate = sampleRate;
  shortest = shortestLag;
  longest = longestLag;
  windowed.assign(frameLength, 0.0);
  Reset();
}

void PitchVoicing::Reset() {
  for (Verdict& verdict : verdicts) verdict = Verdict{};
}

double PitchVoicing::OwnHarmonicShare(const double* frame, double frequency, unsigned multiple) {
  // The amplitudes at the harmonics k * frequency and, as the level of what lies between them, at
  // (k + 1/2) * frequency, from Goertzel filters run side by side over the middle of the frame, Hann
  // windowed: four periods of the frequency tell a harmonic from its neighbour half a harmonic away.
  const double top = std::min(kHighestHarmonic, 0.45 * rate);
  const unsigned harmonics = std::min<unsigned>(kHarmonics, static_cast<unsigned>(top / frequency));
  if (harmonics < multiple + 1) return 0.0;
  const unsigned filters = 2 * harmonics;
  const size_t frameLength = windowed.size();
  const size_t length = std::min(frameLength, static_cast<size_t>(std::ceil(4.0 * rate / frequency)));
  const size_t from = (frameLength - length) / 2;
  // The window's cosine by rotation, one complex product per sample.
  const double angle = 2.0 * kPi / length;
  const double rotateCos = std::cos(angle), rotateSin = std::sin(angle);
  double re = std::cos(0.5 * angle), im = std::sin(0.5 * angle);
  for (size_t n = 0; n < length; ++n) {
    windowed[n] = frame[from + n] * (0.5 - 0.5 * re);
    const double r = re * rotateCos - im * rotateSin;
    im = re * rotateSin + im * rotateCos;
    re = r;
  }
  // 2 cos of every half harmonic's angle by the recurrence of the cosines of multiples.
  static_assert(2 * kHarmonics <= kGoertzelMaxFilters, "a filter for every harmonic and every gap");
  double c[2 * kHarmonics];
  const double step = 2.0 * std::cos(kPi * frequency / rate);
  double previous = 2.0, current = step;  // 2 cos(0), 2 cos(theta)
  for (unsigned j = 1; j <= filters + 1; ++j) {
    if (j >= 2) c[j - 2] = current;
    const double next = step * current - previous;
    previous = current;
    current = next;
  }
  // c[f] belongs to the half harmonic f + 2: even f the harmonics 1, 2, ..., odd f what lies between.
  double amplitudes[2 * kHarmonics];
  GoertzelBank(windowed.data(), length, c, filters, amplitudes);
  double own = 0.0, shared = 0.0, between = 0.0;
  unsigned ownCount = 0, sharedCount = 0;
  for (unsigned f = 0; f < filters; ++f) {
    const unsigned k = f / 2 + 1;
    if (f & 1) {
      between += amplitudes[f];
    } else if (k % multiple == 0) {
      shared += amplitudes[f];
      ++sharedCount;
    } else {
      own += amplitudes[f];
      ++ownCount;
    }
  }
  // Above what lies between the harmonics, the longer period's own harmonics against the shared ones.
  const double floor = between / harmonics;
  const double sharedAbove = shared / sharedCount - floor;
  if (ownCount == 0 || sharedAbove <= 0.0) return 0.0;
  return std::max(0.0, own / ownCount - floor) / sharedAbove;
}

double PitchVoicing::Assess(const double* frame, const double* curve, unsigned curveFrom, double powerDb,
                            PitchCandidate* candidates, unsigned count) {
  for (Verdict& verdict : verdicts) ++verdict.frames;
  // The lowest correlation from the curve's start up to each candidate's peak, the candidates taken from
  // the shortest lag on so that the curve is scanned once; only where the curve reaches back to half the
  // candidate's period.
  unsigned order[PitchCandidateFinder::kMaxCandidates];
  for (unsigned i = 0; i < count; ++i) order[i] = i;
  std::sort(order, order + count, [&](unsigned a, unsigned b) { return candidates[a].lag < candidates[b].lag; });
  double lowest = 2.0;
  unsigned scanned = curveFrom;
  for (unsigned o = 0; o < count; ++o) {
    PitchCandidate& c = candidates[order[o]];
    c.penalty = 0.0;
    if (c.lag < shortest + kEdgeLags || c.lag * kEdgeBottom > longest) {
      c.penalty += kEdgePenalty;
      continue;
    }
    const unsigned peak = static_cast<unsigned>(c.lag);
    if (curve == nullptr || peak < 2 * curveFrom) continue;
    for (; scanned < peak; ++scanned) lowest = std::min(lowest, curve[scanned - curveFrom]);
    if (c.correlation - lowest < kProminence) c.penalty += kEdgePenalty;
  }
  // Only the strongest candidate (with the path's premiums for higher frequencies) is checked against
  // the periods two and three times as long: an octave error needs it to win.
  auto strength = [this](const PitchCandidate& c) {
    const double f = rate / c.lag;
    return c.correlation + PitchPath::kHighFrequencyBias * f + PitchPath::kOctavePremium * std::log2(f) - c.penalty;
  };
  unsigned top = 0;
  for (unsigned i = 1; i < count; ++i) {
    if (strength(candidates[i]) > strength(candidates[top])) top = i;
  }
  // The periods two and three times as long with a near-equal candidate are judged: either showing its
  // own harmonics makes the strongest candidate a multiple of the pitch.
  PitchCandidate& c = candidates[top];
  for (unsigned m = 2; m <= 3 && count > 1 && c.penalty == 0.0; ++m) {
    for (unsigned j = 0; j < count; ++j) {
      const PitchCandidate& longer = candidates[j];
      if (std::fabs(longer.lag / (m * c.lag) - 1.0) > kMultipleReach) continue;
      if (longer.correlation < c.correlation - kMultipleMargin) continue;
      // The verdict holds for a few frames while the pitch stays: the spectrum's pattern changes slowly.
      Verdict& verdict = verdicts[m - 2];
      const double frequency = rate / longer.lag;
      if (verdict.frames >= kJudgedFrames || std::fabs(frequency / verdict.frequency - 1.0) > kMultipleReach) {
        verdict.ownHarmonics = OwnHarmonicShare(frame, frequency, m) > kOwnHarmonics;
        verdict.frequency = frequency;
        verdict.frames = 0;
      }
      if (verdict.ownHarmonics) c.penalty += kMultiplePenalty;
      break;
    }
  }
  double unvoiced = kVoicingThreshold;
  if (hasReference) {
    const double below = (reference + kSilenceDb) - powerDb;
    unvoiced += std::clamp(below / kSilenceRamp + 1.0, 0.0, kSilenceBonusMax);
  }
  return unvoiced;
}

}  // namespace vowelscope
