#include "analysis/Blockpitch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "analysis/Mathutilities.h"
#include "analysis/Windowfunction.h"

namespace vowelscope {

namespace {
constexpr double kMinPitch = 60.0;   // Hz
constexpr double kMaxPitch = 500.0;
constexpr double kPeriodic = 0.6;    // normalised correlation a frame needs to count as periodic
constexpr double kPitchStep = 0.08;  // how far the local search looks from the last period
constexpr int kFullSearchEvery = 4;  // blocks: every fifth searches all lags, to catch a new octave
}  // namespace

bool BlockPitch::Prepare(unsigned N, size_t lags) {
  Release();
  try {
    windowCorrelation.assign(N, 0.0);
    correlation.assign(lags, 0.0);
    window.assign(N, 0.0);
    inverseWindow.assign(N, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  // The window's autocorrelation, by which the frame's is divided so that a long lag is not penalised
  // for the window's taper.
  double energy = 0.0;
  for (unsigned n = 0; n < N; ++n)
    energy += Hann(static_cast<int>(n), static_cast<int>(N)) * Hann(static_cast<int>(n), static_cast<int>(N));
  for (unsigned lag = 0; lag < N; ++lag) {
    double sum = 0.0;
    for (unsigned n = 0; n + lag < N; ++n)
      sum += Hann(static_cast<int>(n), static_cast<int>(N)) * Hann(static_cast<int>(n + lag), static_cast<int>(N));
    windowCorrelation[lag] = energy > 0.0 ? sum / energy : 0.0;
  }
  for (unsigned n = 0; n < N; ++n) {
    const double w = Hann(static_cast<int>(n), static_cast<int>(N));
    window[n] = w;
    inverseWindow[n] = w > 0.0 ? 1.0 / w : 0.0;
  }
  windowEnergy = energy;
  frameLength = N;
  return true;
}

void BlockPitch::Release() {
  windowCorrelation = {};
  correlation = {};
  window = {};
  inverseWindow = {};
  windowEnergy = 0.0;
  lastLag = 0.0;
  lineCut = false;
  sinceFullSearch = 0;
  fresh = true;
  frameLength = 0;
}

int BlockPitch::Shortest(double sampleRate) const { return std::max(2, static_cast<int>(sampleRate / kMaxPitch)); }

int BlockPitch::Longest(double sampleRate) const {
  return std::min(static_cast<int>(frameLength) / 2, static_cast<int>(sampleRate / kMinPitch));
}

bool BlockPitch::Near(const double* frame, double sampleRate, double& pitch) {
  pitch = 0.0;
  passedLag = 0;
  const int N = static_cast<int>(frameLength);
  const int shortest = Shortest(sampleRate);
  const int longest = Longest(sampleRate);
  if (longest <= shortest + 1) return true;
  double* c = correlation.data();
  fresh = !(lastLag > 0.0);
  if (!fresh && sinceFullSearch < kFullSearchEvery) {
    // When this finds no period the frame gets the full search.
    const double r0 = FastDotProduct(frame, frame, N);
    if (!(r0 > 0.0)) return true;
    auto correlate = [&](int from, int to) {
      FastLagProducts(frame, N, from - 1, to + 1, c);
      for (int lag = from - 1; lag <= to + 1; ++lag) c[lag] /= r0 * windowCorrelation[lag];
    };
    const int from = std::max(shortest, static_cast<int>(lastLag * (1.0 - kPitchStep)));
    const int to = std::min(longest, static_cast<int>(lastLag * (1.0 + kPitchStep)) + 1);
    correlate(from, to);
    double best = 0.0;
    int bestLag = BestPeak(from, to, best);
    if (best >= kPeriodic) {
      const int halfFrom = std::max(shortest, bestLag / 2 - 2), halfTo = std::min(from - 2, bestLag / 2 + 2);
      if (halfFrom <= halfTo) {
        correlate(halfFrom, halfTo);
        const int was = bestLag;
        bestLag = ShortestPeak(halfFrom, halfTo, 0.9 * best, bestLag);
        if (bestLag != was) passedLag = was;
      }
      ++sinceFullSearch;
      pitch = sampleRate / (bestLag + PeakShift(bestLag));
      return true;
    }
  }
  sinceFullSearch = 0;
  return false;
}

double BlockPitch::Full(const double* frame, double sampleRate) {
  const int shortest = Shortest(sampleRate);
  const int longest = Longest(sampleRate);
  double* c = correlation.data();
  const double r0 = c[0];
  if (!(r0 > 0.0)) return 0.0;
  for (int lag = shortest - 1; lag <= longest + 1; ++lag) c[lag] /= r0 * windowCorrelation[lag];
  double best = 0.0;
  int bestLag = BestPeak(shortest, longest, best);
  passedLag = 0;
  if (best < kPeriodic) return 0.0;
  // The best peak and then the shortest lag that comes within 10 % of it, so that a frame does not
  // take twice its period.
  const int was = bestLag;
  bestLag = ShortestPeak(shortest, bestLag - 1, 0.9 * best, bestLag);
  // The best lies at a multiple of the lag taken: the spectrum is asked which of the pitches between is the
  // voice's (see HarmonicFormants::Pitch). At three times it may be two periods of a voice whose lag taken is
  // two thirds of its period (a woman through a telephone line, her first harmonic gone): neither the lag taken
  // nor its octave below is the voice's, but the best's second harmonic is.
  const long multiple = std::lround(static_cast<double>(was) / bestLag);
  if (bestLag != was && multiple >= 2 && std::abs(was - multiple * bestLag) <= 1 + was / 50) passedLag = was;
  if (lineCut && passedLag == 0) passedLag = LongestMultiple(bestLag, longest);
  if (passedLag > 0 && (std::lround(static_cast<double>(passedLag) / bestLag) & 1) == 0) {
    // At an even multiple what the spectrum is asked about is the octave below the lag taken.
    double twice = 0.0;
    const int octave = BestPeak(2 * bestLag - 2, std::min(longest, 2 * bestLag + 2), twice);
    passedLag = octave > 0 && twice >= 0.9 * best ? octave : 0;
  }
  if (fresh) {
    const int first = FirstPeriod(frame, shortest, bestLag);
    // Chosen by the coefficients, which the window's division cannot flatter: nothing to look at again.
    if (first != bestLag) passedLag = 0;
    bestLag = first;
  }
  return sampleRate / (bestLag + PeakShift(bestLag));
}

int BlockPitch::LongestMultiple(int lag, int longest) const {
  // On a line that has cut a man's first harmonics off, his F1 rules the frame, and the correlation at the lag
  // of the harmonic nearest it may come above his period's (a third of it for an /i/ at 95 Hz, F1 on his third
  // harmonic): the longest lag at a multiple of the one taken whose correlation comes within 10 % of it, as the
  // search takes a shorter lag, is a pitch the spectrum is asked about. Not elsewhere: a high voice correlates at
  // every multiple of its period, and breath or other talkers between its harmonics would be taken for a lower
  // voice's.
  const double period = lag + PeakShift(lag);
  for (int j = static_cast<int>(longest / period); j >= 2; --j) {
    const int centre = static_cast<int>(std::lround(j * period));
    const int reach = 1 + centre / 50;
    double value = 0.0;
    const int peak = BestPeak(std::max(lag + 1, centre - reach), std::min(longest, centre + reach), value);
    if (peak > 0 && value >= std::max(kPeriodic, 0.9 * correlation[lag])) return peak;
  }
  return 0;
}

double BlockPitch::PassedOver(double sampleRate) const {
  return passedLag > 0 ? sampleRate / (passedLag + PeakShift(passedLag)) : 0.0;
}

int BlockPitch::FirstPeriod(const double* frame, int shortest, int chosen) const {
  // Divided by the window's correlation, a long lag is judged by the few periods where the two tapers
  // overlap, set against the whole frame's energy: when a loud pulse sits there (a short frame holds only
  // a few periods of a high voice) twice or three times the period scores above the period itself, and a
  // child's onset took a half or a third of its pitch, which the search near the last period then
  // followed for blocks. The shorter periodic peaks are judged again by the correlation coefficient of the
  // two overlapping stretches, each weighted by the same product of tapers: bounded by one at every lag,
  // it favours no lag for where the pulses fall. The shortest whose coefficient comes within 10 % of the
  // chosen lag's replaces it. Never a longer one: the fault lies only with the long lags, and an irregular
  // frame (a pressed voice's) may score its double period a little higher by either measure. Only where
  // nothing is known of the voice: once it is followed, the search near the last period checks half of it
  // on every block, and the blocks of a held vowel stay as the window's division reads them.
  const double* c = correlation.data();
  double atLeast = -1.0;  // asked only when there is a shorter periodic peak
  for (int lag = shortest; lag < chosen; ++lag) {
    if (!(c[lag] > c[lag - 1] && c[lag] >= c[lag + 1] && c[lag] >= kPeriodic)) continue;
    if (atLeast < 0.0) atLeast = 0.9 * Coefficient(frame, chosen);
    if (Coefficient(frame, lag) >= atLeast) return lag;
  }
  return chosen;
}

void BlockPitch::TakeOutOffset(const double* frame, double* out) const {
  const int N = static_cast<int>(frameLength);
  double sum = 0.0, weight = 0.0;
  for (int n = 0; n < N; ++n) {
    sum += frame[n];
    weight += window[n];
  }
  const double offset = weight > 0.0 ? sum / weight : 0.0;
  for (int n = 0; n < N; ++n) out[n] = frame[n] - offset * window[n];
}

double BlockPitch::Coefficient(const double* frame, int lag) const {
  // With x = w s the windowed frame: the sum of w(n) w(n + lag) s(n) s(n + lag) over the root of the
  // same weights' sums of s(n)^2 and of s(n + lag)^2.
  const int N = static_cast<int>(frameLength);
  const double* w = window.data();
  const double* inverse = inverseWindow.data();
  double cross = 0.0, early = 0.0, late = 0.0;
  for (int n = 0; n + lag < N; ++n) {
    const double a = frame[n], b = frame[n + lag];
    cross += a * b;
    early += a * a * w[n + lag] * inverse[n];
    late += b * b * w[n] * inverse[n + lag];
  }
  const double energy = early * late;
  return energy > 0.0 ? cross / std::sqrt(energy) : 0.0;
}

int BlockPitch::BestPeak(int from, int to, double& best) const {
  const double* c = correlation.data();
  best = 0.0;
  int bestLag = 0;
  for (int lag = from; lag <= to; ++lag) {
    if (c[lag] > c[lag - 1] && c[lag] >= c[lag + 1] && c[lag] > best) {
      best = c[lag];
      bestLag = lag;
    }
  }
  return bestLag;
}

int BlockPitch::ShortestPeak(int from, int to, double atLeast, int otherwise) const {
  const double* c = correlation.data();
  for (int lag = from; lag <= to; ++lag) {
    if (c[lag] > c[lag - 1] && c[lag] >= c[lag + 1] && c[lag] >= atLeast) return lag;
  }
  return otherwise;
}

double BlockPitch::PeakShift(int lag) const {
  // Between whole lags: the vertex of the parabola through the peak and its neighbours.
  const double left = correlation[lag - 1], middle = correlation[lag], right = correlation[lag + 1];
  const double bend = left - 2.0 * middle + right;
  return bend < 0.0 ? std::clamp(0.5 * (left - right) / bend, -0.5, 0.5) : 0.0;
}

}  // namespace vowelscope
