#include "analysis/Harmoniczero.h"

#include <cmath>
#include <numbers>

namespace vowelscope {

namespace {

// The ratio of peak m's level to the model 1 / A (order p): P_m |A(w_m)|^2, from the fit's phasors.
double Ratio(const HarmonicZero::Peaks& peaks, const double* a, int p, int m) {
  const double* re = peaks.phasorRe + m * peaks.row;
  const double* im = peaks.phasorIm + m * peaks.row;
  double Are = 0.0, Aim = 0.0;
  for (int k = 0; k <= p; ++k) {
    Are += a[k] * re[k];
    Aim += a[k] * im[k];
  }
  return peaks.power[m] * (Are * Are + Aim * Aim);
}

// The log of each ratio into `out`; their mean, or NaN where a level or the model is not positive.
double LogRatios(const HarmonicZero::Peaks& peaks, const double* a, int p, double* out) {
  double sum = 0.0;
  for (int m = 0; m < peaks.count; ++m) {
    const double x = Ratio(peaks, a, p, m);
    if (!(x > 0.0)) return NAN;
    out[m] = std::log(x);
    sum += out[m];
  }
  return peaks.count > 0 ? sum / peaks.count : NAN;
}

constexpr int kMostPeaks = HarmonicZero::kMostPeaks;

}  // namespace

int HarmonicZero::Notch(const Peaks& peaks, const double* a, int p, double f1) {
  // Every high-voiced block asks this, so the geometric mean of the ratios x_m = P_m |A(w_m)|^2 comes from one log
  // of their product, kept as a mantissa and a power of two, not from a log of each.
  if (peaks.count <= 0 || peaks.count > kMostPeaks) return -1;
  double ratios[kMostPeaks];
  double mantissa = 1.0;
  long exponent = 0;
  for (int m = 0; m < peaks.count; ++m) {
    ratios[m] = Ratio(peaks, a, p, m);
    if (!(ratios[m] > 0.0) || !std::isfinite(ratios[m])) return -1;
    int e = 0;
    mantissa *= std::frexp(ratios[m], &e);
    exponent += e;
    if ((m & 7) == 7) {  // eight mantissas of at least a half stay far above the smallest double
      mantissa = std::frexp(mantissa, &e);
      exponent += e;
    }
  }
  const double meanLog = (std::log(mantissa) + static_cast<double>(exponent) * std::numbers::ln2) / peaks.count;
  const double deep = std::exp(meanLog - kNotch * std::numbers::ln10 / 10.0);
  int notch = -1;
  for (int m = 0; m < peaks.count && peaks.angle[m] < f1; ++m) {
    if (ratios[m] < deep && (notch < 0 || ratios[m] < ratios[notch])) notch = m;
  }
  return notch;
}

double HarmonicZero::Misfit(const Peaks& peaks, const double* a, int p) {
  double ratios[kMostPeaks];
  if (peaks.count > kMostPeaks) return 1e300;
  const double mean = LogRatios(peaks, a, p, ratios);
  if (!std::isfinite(mean)) return 1e300;
  double spread = 0.0;
  for (int m = 0; m < peaks.count; ++m) spread += (ratios[m] - mean) * (ratios[m] - mean);
  return spread / peaks.count;
}

double HarmonicZero::Gain(double w, Zero zero) {
  // |1 - 2 r cos(t) e^{-iw} + r^2 e^{-2iw}|^2 = |1 - r e^{i(t - w)}|^2 |1 - r e^{-i(t + w)}|^2.
  const double r = zero.radius;
  return (1.0 + r * r - 2.0 * r * std::cos(zero.angle - w)) * (1.0 + r * r - 2.0 * r * std::cos(zero.angle + w));
}

void HarmonicZero::Divide(const Peaks& peaks, Zero zero, double* divided) {
  for (int m = 0; m < peaks.count; ++m) divided[m] = peaks.power[m] / Gain(peaks.angle[m], zero);
}

bool HarmonicZero::Takes(double f1, double allPoleF1, double f2, Zero zero, double sampleRate, double pitch) {
  const double zeroHz = zero.angle * sampleRate / (2.0 * std::numbers::pi);
  return f1 > zeroHz + 0.5 * pitch && f1 < f2 && std::fabs(f1 / allPoleF1 - 1.0) < kMostMove;
}

}  // namespace vowelscope
