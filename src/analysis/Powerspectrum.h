#pragma once
// The power spectrum of one frame of sound, for pictures of a recording rather than for measurement:
// the frame is weighted by a Hann window, zero-padded to a power of two and transformed by an
// iterative radix-2 FFT; each bin's power is given in dB on the 16-bit sample scale. A sine of amplitude
// A reads 20 log10(A / 2) dB at its peak bin, plus the emphasis's gain at its frequency, whatever the
// window's length, so that wide-band and narrow-band pictures share a scale. The window's weights and the
// FFT's twiddle factors are made once per length, so a picture of many frames pays only the transforms.

#include <complex>
#include <cstddef>
#include <vector>

namespace vowelscope {

class PowerSpectrum {
 public:
  // A frame of `frameLength` samples (at least 2) padded to `fftLength`, a power of two not below it.
  PowerSpectrum(size_t frameLength, size_t fftLength);

  size_t GetFrameLength() const { return window.size(); }
  size_t GetFftLength() const { return fftLength; }
  // Bins 0 ... fftLength / 2: bin k stands for k * sampleRate / fftLength Hz.
  size_t GetBins() const { return fftLength / 2 + 1; }

  // The dB level of every bin of `frame` (GetFrameLength() samples on the 16-bit scale), with the
  // first difference taken first (-6 dB per octave less tilt, so the upper formants show as strongly
  // as the first); silence reads 0 dB, never minus infinity. `levels` is resized to GetBins().
  void Levels(const float* frame, std::vector<float>& levels);

  // The smallest power of two not below `n`.
  static size_t PowerOfTwoAtLeast(size_t n);

 private:
  size_t fftLength;
  std::vector<float> window;
  float windowGain = 1.0f;  // the squared sum of the weights, which scales a bin's power to a level
  std::vector<std::complex<float>> twiddles;
  std::vector<size_t> bitReversed;
  std::vector<std::complex<float>> buffer;
};

}  // namespace vowelscope
