/*
 * Turns one frame of sound into dB levels per bin. Levels pre-emphasises the frame, windows it,
 * zero-pads it and transforms it with an in-place radix-2 FFT. It uses a window, twiddle factors
 * and a bit-reversed index table that the constructor builds once for the chosen lengths. Each
 * bin's power is divided by the squared sum of the window's weights. The transform runs in a
 * buffer owned by the object, so every call overwrites it.
 */
#include "analysis/Powerspectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Mathutilities.h"
#include "analysis/Windowfunction.h"

namespace vowelscope {

namespace {

// The first difference's weight: the usual pre-emphasis of a speech picture.
constexpr float kPreEmphasis = 0.97f;

}  // namespace

size_t PowerSpectrum::PowerOfTwoAtLeast(size_t n) {
  // Example: 400 gives 512; 0 and 1 give 1.
  size_t power = 1;
  while (power < n) power *= 2;
  return power;
}

PowerSpectrum::PowerSpectrum(size_t frameLength, size_t fftLength)
    : fftLength(PowerOfTwoAtLeast(std::max({fftLength, frameLength, size_t{2}}))) {
  const size_t length = std::max<size_t>(frameLength, 2);
  window.resize(length);
  double sum = 0.0;
  for (size_t n = 0; n < length; ++n) {
    window[n] = static_cast<float>(Hann(static_cast<int>(n), static_cast<int>(length)));
    sum += window[n];
  }
  // A sine of amplitude A peaks at |X| = A * sum / 2, so dividing by sum squared leaves A^2 / 4,
  // that is 20 log10(A / 2) dB.
  windowGain = static_cast<float>(std::max(sum * sum, 1e-9));

  const size_t N = this->fftLength;
  // The butterflies read only k * step with k below span / 2, which stays below N / 2.
  twiddles.resize(N / 2);
  for (size_t k = 0; k < N / 2; ++k) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(N);
    twiddles[k] = std::complex<float>(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  }
  bitReversed.resize(N);
  BitReversedOrder(bitReversed.data(), N);
  buffer.resize(N);
}

void PowerSpectrum::Levels(const float* frame, std::vector<float>& levels) {
  const size_t N = fftLength;
  const size_t length = window.size();
  // Clearing the buffer makes the padding beyond the frame zero.
  std::fill(buffer.begin(), buffer.end(), std::complex<float>{});
  for (size_t n = 0; n < length; ++n) {
    // The first sample is differenced against itself, leaving 0.03 of its value.
    const float previous = n > 0 ? frame[n - 1] : frame[0];
    buffer[bitReversed[n]] = std::complex<float>((frame[n] - kPreEmphasis * previous) * window[n], 0.0f);
  }
  for (size_t span = 2; span <= N; span *= 2) {
    const size_t half = span / 2;
    const size_t step = N / span;
    for (size_t start = 0; start < N; start += span) {
      for (size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = twiddles[k * step] * buffer[start + k + half];
        const std::complex<float> even = buffer[start + k];
        buffer[start + k] = even + odd;
        buffer[start + k + half] = even - odd;
      }
    }
  }
  levels.resize(GetBins());
  for (size_t k = 0; k < levels.size(); ++k) {
    // Below 1 (a level of 0 dB) is silence on the 16-bit scale.
    const float power = std::norm(buffer[k]) / windowGain;
    // A power at or below 1 reads 0 dB, so log10 is never taken of zero.
    levels[k] = power > 1.0f ? 10.0f * std::log10(power) : 0.0f;
  }
}

}  // namespace vowelscope
