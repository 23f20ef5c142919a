#include "analysis/Sourcephase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTop = 4000.0;        // Hz: the harmonics above are left out (few voices hold their phase there)
constexpr double kPolarityTop = 3000.0;  // Hz: nor does the polarity use those above (a line's low-pass turns them)
constexpr int kLeast = 6;              // harmonics below the top needed at least
constexpr int kBendTop = 4;            // the bend needs the harmonics up to this one
constexpr int kFirstAbove = 4;         // the harmonics from here up tell the polarity
constexpr int kInstants = 128;         // the closure's instant is searched in steps of this share of a period
constexpr double kReach = 0.5;         // harmonic spacings a resonance read from the levels may lie off
constexpr int kPlaces = 8;             // places tried each side, so an eighth of the reach apart
// Radians: a glottal pulse's relative phase of H2 to H1 (LF pulses from Rd 0.3 to 2.7 and Rosenberg pulses of
// open quotients 0.4 to 0.8 give -1.6 to -2.5).
constexpr double kPulsePhase = -2.0;
// Radians: where a line through the phases of the harmonics above the fourth, less the tract's, meets the
// axis for a recording the right way up (-0.5 to -2.7 for those pulses; half a turn on for one inverted).
constexpr double kClosurePhase = -1.9;
// Radians: a glottal pulse's bend of the phases over H2 to H4 (-0.6 to 0.3 for those pulses).
constexpr double kPulseBend = -0.1;

double Wrap(double x) { return std::remainder(x, 2.0 * kPi); }
}  // namespace

bool SourcePhase::Measure(const double* frame, int N, double sampleRate, double pitch, int upTo) {
  measured = 0;
  if (!(pitch > 0.0) || !(sampleRate > 0.0) || N < 2) return false;
  const int below = std::min(kHarmonics, static_cast<int>(std::min(kTop, 0.5 * sampleRate) / pitch));
  if (below < kLeast) return false;
  const int count = std::clamp(upTo, kBendTop, below);
  step = 2.0 * kPi * pitch / sampleRate;
  rate = sampleRate;
  // Goertzel's recurrence s[n] = x[n] + 2 cos(w) s[n-1] - s[n-2] per harmonic: after the last sample,
  // s[N-1] - e^{-iw} s[N-2] is X(w) e^{iw(N-1)}, and X(w) e^{iwc} the transform about the centre c.
  double c[kHarmonics + 1], s1[kHarmonics + 1] = {}, s2[kHarmonics + 1] = {};
  for (int k = 1; k <= count; ++k) c[k] = 2.0 * std::cos(k * step);
  for (int n = 0; n < N; ++n) {
    const double x = frame[n];
    for (int k = 1; k <= count; ++k) {
      const double next = x + c[k] * s1[k] - s2[k];
      s2[k] = s1[k];
      s1[k] = next;
    }
  }
  for (int k = 1; k <= count; ++k) {
    const double w = k * step;
    const double re = s1[k] - std::cos(w) * s2[k], im = std::sin(w) * s2[k];
    if (!(re != 0.0 || im != 0.0)) return false;
    phase[k] = Wrap(std::atan2(im, re) - 0.5 * w * (N - 1));
  }
  measured = count;
  return true;
}

void SourcePhase::TractPhases(const double* frequencies, const double* bandwidths, int count, double* out,
                              int last) const {
  // -arg of the product over the resonances of (1 - p e^{-ikw})(1 - conj(p) e^{-ikw}), p each one's pole: the
  // sum of their phases up to whole turns, which every use here wraps anyway.
  ComplexNumber poles[4];
  int used = 0;
  for (int i = 0; i < std::min(count, 4) && frequencies[i] > 0.0; ++i, ++used) {
    const double radius = std::exp(-kPi * bandwidths[i] / rate), angle = 2.0 * kPi * frequencies[i] / rate;
    poles[i] = ComplexNumber(radius * std::cos(angle), radius * std::sin(angle));
  }
  const ComplexNumber turn(std::cos(step), -std::sin(step)), one(1.0, 0.0);
  ComplexNumber z = turn;
  for (int k = 1; k <= last; ++k, z = z * turn) {
    ComplexNumber product = one;
    for (int i = 0; i < used; ++i)
      product = product * (one - poles[i] * z) * (one - ComplexNumber(poles[i].re, -poles[i].im) * z);
    out[k] = -std::atan2(product.im, product.re);
  }
}

void SourcePhase::LearnPolarity(const double* frequencies, const double* bandwidths, int count) {
  if (measured < kLeast) return;  // measured up to the fourth only
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  const int top = std::min(measured, static_cast<int>(kPolarityTop / (step * rate / (2.0 * kPi))));
  if (top < kFirstAbove + 2) return;
  // The closure's instant is not known: the line's slope is searched, and the intercept taken where the
  // harmonics agree best.
  ComplexNumber unit[kHarmonics + 1], turn[kHarmonics + 1];
  for (int k = kFirstAbove; k <= top; ++k) {
    const double psi = phase[k] - tract[k];
    unit[k] = ComplexNumber(std::cos(psi), std::sin(psi));
    turn[k] = ComplexNumber(std::cos(2.0 * kPi * k / kInstants), std::sin(2.0 * kPi * k / kInstants));
  }
  double best = -1.0;
  ComplexNumber agreed;
  for (int g = 0; g < kInstants; ++g) {
    ComplexNumber total;
    for (int k = kFirstAbove; k <= top; ++k) {
      total = total + unit[k];
      unit[k] = unit[k] * turn[k];
    }
    const double length = total.re * total.re + total.im * total.im;
    if (length > best) {
      best = length;
      agreed = total;
    }
  }
  const double length = std::sqrt(best);
  if (length > 0.0) agreement = agreement + ComplexNumber(agreed.re / length, agreed.im / length);
}

bool SourcePhase::Inverted() const {
  return std::cos(std::atan2(agreement.im, agreement.re) - kClosurePhase) < 0.0;
}

double SourcePhase::Bend(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  return std::fabs(Wrap(phase[2] - 2.0 * phase[3] + phase[4] - (tract[2] - 2.0 * tract[3] + tract[4]) - kPulseBend));
}

double SourcePhase::LeastBend(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  const double pitch = step * rate / (2.0 * kPi);
  const double source = phase[2] - 2.0 * phase[3] + phase[4] - kPulseBend;
  const double bend = tract[2] - 2.0 * tract[3] + tract[4];
  double least = std::fabs(Wrap(source - bend));
  // A resonance above the fifth harmonic turns the phases of H2 to H4 too slowly for its place to matter.
  for (int i = 1; i < std::min(count, 4) && frequencies[i] > 0.0 && frequencies[i] < (kBendTop + 1) * pitch; ++i) {
    double own[kBendTop + 1];
    TractPhases(&frequencies[i], &bandwidths[i], 1, own, kBendTop);
    const double others = bend - (own[2] - 2.0 * own[3] + own[4]);
    for (int place = -kPlaces; place <= kPlaces; ++place) {
      const double moved = frequencies[i] + kReach * pitch * place / kPlaces;
      TractPhases(&moved, &bandwidths[i], 1, own, kBendTop);
      least = std::min(least, std::fabs(Wrap(source - others - (own[2] - 2.0 * own[3] + own[4]))));
    }
  }
  return least;
}

double SourcePhase::Relative(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  const double relative = phase[2] - 2.0 * phase[1] - (tract[2] - 2.0 * tract[1]);
  return std::fabs(Wrap(relative - kPulsePhase - (Inverted() ? kPi : 0.0)));
}

}  // namespace vowelscope
