#include "analysis/Closedphaseprediction.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <numbers>

#include "analysis/Cholesky.h"
#include "analysis/Lpc.h"
#include "analysis/Mathutilities.h"
#include "analysis/Windowfunction.h"

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kPreEmphasis = 0.98;
constexpr double kLeastWindow = 0.1;     // samples where the Hann window is below this are not used
constexpr double kStrongest = 0.25;      // a closure's peak is at least this share of the strongest one
constexpr double kNearest = 0.6;         // periods: the next closure lies 0.6 to 1.4 periods on
constexpr double kFarthest = 1.4;
constexpr double kExcitation = 0.04;     // periods after a closure that still hold its excitation
constexpr double kClosedPhase = 0.40;    // periods after a closure that are taken as closed
constexpr double kClearClosure = 0.35;   // share of the residual's energy at the closures a frame needs
constexpr double kRidge = 1e-9;          // of the mean diagonal: keeps a near-singular system solvable
}  // namespace

bool ClosedPhasePrediction::Prepare(unsigned N) {
  Release();
  if (N < 4 * kOrder) return false;
  constexpr size_t size = kOrder + 1;
  try {
    unwindow.assign(N, 0.0);
    y.assign(N, 0.0);
    residual.assign(N, 0.0);
    closures.assign(N, 0);
    covariance.assign(size * size, 0.0);
    normal.assign(kOrder * kOrder, 0.0);
    a.assign(size, 0.0);
    best.assign(size, 0.0);
    roots.assign(kOrder, {});
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  if (!rootFinder.Prepare(kOrder)) {
    Release();
    return false;
  }
  const int n = static_cast<int>(N);
  int lo = 0;
  while (lo < n / 2 && Hann(lo, n) < kLeastWindow) ++lo;
  for (int i = lo; i < n - lo; ++i) unwindow[static_cast<size_t>(i)] = 1.0 / Hann(i, n);
  // The first sample is not pre-emphasised (it has no predecessor), and each predicted one needs kOrder
  // before it.
  first = lo + 1 + kOrder;
  last = n - lo;
  frameLength = N;
  return true;
}

void ClosedPhasePrediction::Release() {
  for (std::vector<double>* v : {&unwindow, &y, &residual, &covariance, &normal, &a, &best}) *v = {};
  closures = {};
  roots = {};
  rootFinder.Release();
  closureShare = 0.0;
  frameLength = 0;
}

double ClosedPhasePrediction::Residual(const Guide& guide) {
  // The frame inverse-filtered by the resonances read so far: what is left is the excitation, near zero but
  // at the closures. The resonances need not be right for that, only near.
  std::fill(std::begin(inverse), std::end(inverse), 0.0);
  inverse[0] = 1.0;
  int order = 0;
  for (int i = 0; i < std::min(guide.count, kGuideFormants) && guide.frequencies[i] > 0.0; ++i) {
    const double radius = std::exp(-kPi * guide.bandwidths[i] / rate);
    const double c1 = -2.0 * radius * std::cos(2.0 * kPi * guide.frequencies[i] / rate), c2 = radius * radius;
    for (int k = order + 2; k >= 2; --k) inverse[k] += c1 * inverse[k - 1] + c2 * inverse[k - 2];
    inverse[1] += c1 * inverse[0];
    order += 2;
  }
  inverseOrder = order;
  if (order == 0) return 0.0;
  // Lag by lag over all samples, so that the samples' sums run side by side.
  double* e = residual.data();
  std::copy(y.begin() + first, y.begin() + last, residual.begin() + first);
  for (int k = 1; k <= order; ++k) {
    const double c = inverse[k];
    const double* lagged = y.data() - k;
    for (int n = first; n < last; ++n) e[n] += c * lagged[n];
  }
  double skew = 0.0;
  for (int n = first; n < last; ++n) skew += e[n] * e[n] * e[n];
  return skew < 0.0 ? -1.0 : 1.0;
}

void ClosedPhasePrediction::SetNoise(const double* lags) {
  std::fill(std::begin(noise), std::end(noise), 0.0);
  if (!lags || !(lags[0] > 0.0)) return;
  // Through the same pre-emphasis as the samples: (1 + c^2) R(l) - c (R(l - 1) + R(l + 1)).
  for (int l = 0; l < static_cast<int>(std::size(noise)); ++l) {
    const double below = lags[l == 0 ? 1 : l - 1];
    noise[l] = (1.0 + kPreEmphasis * kPreEmphasis) * lags[l] - kPreEmphasis * (below + lags[l + 1]);
  }
}

double ClosedPhasePrediction::ResidualNoise() const {
  if (!(noise[0] > 0.0)) return 0.0;
  double power = 0.0;
  for (int i = 0; i <= inverseOrder; ++i) {
    for (int j = 0; j <= inverseOrder; ++j) power += inverse[i] * inverse[j] * noise[std::abs(i - j)];
  }
  return std::max(power, 0.0);
}

int ClosedPhasePrediction::Closures(double period, double sign) {
  // The strongest excitation, then one per period either side of it.
  int strongest = first;
  for (int n = first; n < last; ++n) {
    if (sign * residual[n] > sign * residual[strongest]) strongest = n;
  }
  const double peak = sign * residual[strongest];
  if (!(peak > 0.0)) return 0;
  auto next = [&](int from, int step) {
    const int near = from + step * static_cast<int>(std::ceil(kNearest * period));
    const int far = from + step * static_cast<int>(std::floor(kFarthest * period));
    int best = -1;
    for (int n = std::max(first, std::min(near, far)); n <= std::min(last - 1, std::max(near, far)); ++n) {
      if (best < 0 || sign * residual[n] > sign * residual[best]) best = n;
    }
    return best >= 0 && sign * residual[best] >= kStrongest * peak ? best : -1;
  };
  int count = 0;
  for (int g = next(strongest, -1); g >= 0; g = next(g, -1)) closures[count++] = g;
  std::reverse(closures.begin(), closures.begin() + count);
  closures[count++] = strongest;
  for (int g = next(strongest, 1); g >= 0; g = next(g, 1)) closures[count++] = g;
  return count;
}

void ClosedPhasePrediction::AddSegment(int from, int to) {
  constexpr int p = kOrder, size = kOrder + 1;
  if (to - from < 1) return;
  // Over one run of samples the covariance of lags i + 1, j + 1 is that of i, j shifted by one sample:
  // one row by sums, the rest by the two samples that enter and leave.
  double local[size * size];
  int j = 0;
  for (; j + 1 <= p; j += 2) {
    FastDotProductPair(&y[from], &y[from - j], to - from, &y[from - j - 1], to - from, local[j], local[j + 1]);
  }
  if (j <= p) local[j] = FastDotProduct(&y[from], &y[from - j], to - from);
  for (int i = 0; i < p; ++i) {
    for (int j = i; j < p; ++j) {
      local[(i + 1) * size + j + 1] =
          local[i * size + j] + y[from - 1 - i] * y[from - 1 - j] - y[to - 1 - i] * y[to - 1 - j];
    }
  }
  for (int i = 0; i <= p; ++i) {
    for (int j = i; j <= p; ++j) covariance[i * size + j] += local[i * size + j];
  }
}

double ClosedPhasePrediction::Solve() {
  constexpr int p = kOrder, size = kOrder + 1;
  double trace = 0.0;
  const double* sum = covariance.data();
  for (int i = 1; i <= p; ++i) trace += sum[i * size + i];
  for (int i = 0; i < p; ++i) {
    for (int j = 0; j < p; ++j) {
      const int lo = std::min(i, j) + 1, hi = std::max(i, j) + 1;
      normal[i * p + j] = sum[lo * size + hi];
    }
    normal[i * p + i] += kRidge * trace / p;
    a[i + 1] = -sum[i + 1];  // row 0: the covariance of lag 0 with lag i + 1
  }
  a[0] = 1.0;
  if (!(sum[0] > 0.0) || !CholeskyFactor(p, normal.data())) return std::nan("");
  CholeskySolve(p, normal.data(), a.data() + 1);
  // The prediction error left over the chosen samples, a' C a, as a share of their energy: at the solution
  // it is the first row's product with a.
  double error = 0.0;
  for (int j = 0; j <= p; ++j) error += sum[j] * a[j];
  return error / sum[0];
}

int ClosedPhasePrediction::Resonances(Resonance* kept) {
  constexpr int p = kOrder;
  if (!rootFinder.Find(p, a.data(), roots.data())) return 0;
  int found = 0;
  for (int k = 0; k < p; ++k) {
    ComplexNumber z = roots[k];
    if (!(z.im > 0.0)) continue;
    // The covariance form may put a root outside the unit circle: its mirror has the same frequency.
    const double m = z.re * z.re + z.im * z.im;
    if (m >= 1.0) z = ComplexNumber(z.re / m, z.im / m);
    const Resonance res = RootToResonance(rate, z);
    if (res.frequency > 1.0 && res.bandwidth > 1.0 && res.bandwidth < widest) kept[found++] = res;
  }
  for (int i = 1; i < found; ++i) {  // five at most: insertion sort
    for (int j = i; j > 0 && kept[j - 1].frequency > kept[j].frequency; --j) std::swap(kept[j - 1], kept[j]);
  }
  return found;
}

bool ClosedPhasePrediction::Attempt(double period, const Guide& guide) {
  guided = 0;
  const double skewSign = Residual(guide);
  if (skewSign == 0.0) return false;
  double all = 0.0;
  for (int n = first; n < last; ++n) all += residual[n] * residual[n];
  if (!(all > 0.0)) return false;
  // A recording's noise lies evenly over the residual, and the pre-emphasis and the inverse filter lift it most
  // where the voice is weakest, at the top of the band: under a floor 45 dB below the peak it makes up three
  // quarters of the residual and more, and the closures' share of it falls under what a clear closure gives. The
  // share is of the voice's part: the noise known from the pauses is taken off both sums. A frame whose voice
  // part does not stand above the spread the noise's own energy has over the frame cannot be judged.
  const double noisePower = ResidualNoise();
  if (noisePower > 0.0) {
    const double samples = static_cast<double>(last - first);
    all -= noisePower * samples;
    if (!(all > noisePower * std::sqrt(2.0 * samples))) {
      closureShare = 0.0;
      return false;
    }
  }
  // The peaks of either sign may be the closing pulses (see the header): the closures are those whose closed
  // phases leave the smaller share of error, since the model cannot predict an excitation inside a window.
  const int after = 1 + static_cast<int>(std::ceil(kExcitation * period));
  const int closed = static_cast<int>(std::floor(kClosedPhase * period));
  double bestError = std::nan("");
  double shares[2] = {0.0, 0.0};
  for (int polarity = 0; polarity < 2; ++polarity) {
    const double sign = polarity == 0 ? skewSign : -skewSign;
    const int found = Closures(period, sign);
    if (found < 2) continue;
    double near = 0.0;
    for (int k = 0; k < found; ++k) {
      for (int n = std::max(first, closures[k] - 1); n <= std::min(last - 1, closures[k] + 1); ++n)
        near += residual[n] * residual[n] - noisePower;
    }
    shares[polarity] = std::clamp(near / all, 0.0, 1.0);
    // The closed phase after each closure, and after the one a period before the first.
    std::fill(covariance.begin(), covariance.end(), 0.0);
    int samples = 0;
    for (int k = -1; k < found; ++k) {
      const int g = k < 0 ? closures[0] - static_cast<int>(std::lround(period)) : closures[k];
      const int from = std::max(first, g + after), to = std::min(last, g + closed);
      if (to > from) {
        AddSegment(from, to);
        samples += to - from;
      }
    }
    if (samples < 3 * kOrder) continue;
    const double error = Solve();
    if (std::isnan(error) || error >= bestError) continue;
    bestError = error;
    std::copy(a.begin(), a.end(), best.begin());
  }
  closureShare = std::max(shares[0], shares[1]);
  if (std::isnan(bestError)) return false;
  std::copy(best.begin(), best.end(), a.begin());
  if (closureShare < kClearClosure) {
    guided = Resonances(retry);
    return false;
  }
  return true;
}

bool ClosedPhasePrediction::Analyze(const double* frame, double pitch, const Guide& guide, double* frequencies,
                                    double* bandwidths, int count) {
  closureShare = 0.0;
  for (int i = 0; i < count; ++i) frequencies[i] = bandwidths[i] = 0.0;
  if (!IsPrepared() || !(pitch > 0.0) || !(rate > 0.0)) return false;
  const int N = static_cast<int>(frameLength);
  const double period = rate / pitch;
  if (last - first < 2.0 * period) return false;
  for (int n = 0; n < N; ++n) y[n] = frame[n] * unwindow[n];
  PreEmphasis(y.data(), y.data(), kPreEmphasis, N);
  if (!Attempt(period, guide)) {
    // Refused with a model to hand: judged again on the residual of its own resonances (see the header).
    if (!guided) return false;
    double f[kGuideFormants], w[kGuideFormants];
    const int n = std::min(guided, kGuideFormants);
    for (int i = 0; i < n; ++i) {
      f[i] = retry[i].frequency;
      w[i] = retry[i].bandwidth;
    }
    if (!Attempt(period, {f, w, n})) return false;
  }
  Resonance kept[kOrder];
  const int keptCount = Resonances(kept);
  if (keptCount == 0) return false;
  for (int i = 0; i < std::min(keptCount, count); ++i) {
    frequencies[i] = kept[i].frequency;
    bandwidths[i] = kept[i].bandwidth;
  }
  return true;
}

}  // namespace vowelscope
