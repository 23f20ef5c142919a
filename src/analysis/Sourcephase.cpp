#include "analysis/Sourcephase.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTop = 4000.0;        // Hz: the harmonics above are left out (few voices hold their phase there)
constexpr double kPolarityTop = 3000.0;  // Hz: nor does the polarity use those above (a line's low-pass turns them)
constexpr int kLeast = 6;              // harmonics measured at least
constexpr int kFirstAbove = 4;         // the harmonics from here up tell the polarity
constexpr int kInstants = 128;         // the closure's instant is searched in steps of this share of a period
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

bool SourcePhase::Measure(const double* frame, int N, double sampleRate, double pitch) {
  measured = 0;
  if (!(pitch > 0.0) || !(sampleRate > 0.0) || N < 2) return false;
  const int count = std::min(kHarmonics, static_cast<int>(std::min(kTop, 0.5 * sampleRate) / pitch));
  if (count < kLeast) return false;
  step = 2.0 * kPi * pitch / sampleRate;
  rate = sampleRate;
  // X_k = sum x[n] e^{-i k w (n - c)}, c the frame's centre: each harmonic's phasor turned sample by sample.
  const double centre = 0.5 * (N - 1);
  ComplexNumber turn[kHarmonics + 1], z[kHarmonics + 1], sum[kHarmonics + 1];
  for (int k = 1; k <= count; ++k) {
    turn[k] = ComplexNumber(std::cos(k * step), -std::sin(k * step));
    z[k] = ComplexNumber(std::cos(k * step * centre), std::sin(k * step * centre));
  }
  for (int n = 0; n < N; ++n) {
    const double x = frame[n];
    for (int k = 1; k <= count; ++k) {
      sum[k].re += x * z[k].re;
      sum[k].im += x * z[k].im;
      z[k] = z[k] * turn[k];
    }
  }
  for (int k = 1; k <= count; ++k) {
    if (!(sum[k].re != 0.0 || sum[k].im != 0.0)) return false;
    phase[k] = std::atan2(sum[k].im, sum[k].re);
  }
  measured = count;
  return true;
}

double SourcePhase::TractPhase(const double* frequencies, const double* bandwidths, int count, int k) const {
  // -arg of (1 - p e^{-iw})(1 - conj(p) e^{-iw}) for each resonance's pole p.
  double total = 0.0;
  const ComplexNumber z(std::cos(k * step), -std::sin(k * step));
  const ComplexNumber one(1.0, 0.0);
  for (int i = 0; i < std::min(count, 4) && frequencies[i] > 0.0; ++i) {
    const double radius = std::exp(-kPi * bandwidths[i] / rate), angle = 2.0 * kPi * frequencies[i] / rate;
    const ComplexNumber pole(radius * std::cos(angle), radius * std::sin(angle));
    const ComplexNumber d = (one - pole * z) * (one - ComplexNumber(pole.re, -pole.im) * z);
    total -= std::atan2(d.im, d.re);
  }
  return total;
}

void SourcePhase::LearnPolarity(const double* frequencies, const double* bandwidths, int count) {
  const int top = std::min(measured, static_cast<int>(kPolarityTop / (step * rate / (2.0 * kPi))));
  if (top < kFirstAbove + 2) return;
  // The closure's instant is not known: the line's slope is searched, and the intercept taken where the
  // harmonics agree best.
  ComplexNumber unit[kHarmonics + 1], turn[kHarmonics + 1];
  for (int k = kFirstAbove; k <= top; ++k) {
    const double psi = phase[k] - TractPhase(frequencies, bandwidths, count, k);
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

double SourcePhase::Mismatch(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kLeast) return kPi;
  const double tract = TractPhase(frequencies, bandwidths, count, 2) - 2.0 * TractPhase(frequencies, bandwidths, count, 1);
  const double source = Wrap(phase[2] - 2.0 * phase[1] - tract);
  return std::fabs(Wrap(source - kPulsePhase - (Inverted() ? kPi : 0.0)));
}

double SourcePhase::BendMismatch(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kLeast) return kPi;
  const double tract = TractPhase(frequencies, bandwidths, count, 2) -
                       2.0 * TractPhase(frequencies, bandwidths, count, 3) + TractPhase(frequencies, bandwidths, count, 4);
  return std::fabs(Wrap(phase[2] - 2.0 * phase[3] + phase[4] - tract - kPulseBend));
}

}  // namespace vowelscope
