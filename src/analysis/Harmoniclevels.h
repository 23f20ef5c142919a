#pragma once
// The levels of a block's harmonics, read from its power spectrum, and the glottal source's slope they show.
//
// A harmonic's level is the strongest bin within a quarter of F0 of where it should be, refined by the parabola
// through the log powers of it and its neighbours: the pitch is known better than any one peak's place, but a
// window's main lobe leaves the peak between bins. The source's slope over an octave is the difference of two
// harmonics' levels less what the block's resonances give them, taken as a cascade's (unit gain at 0 Hz): what is
// left is the source's own fall, about 2.4 dB from H1 to H2 for the usual voice, more for a breathy one, less
// for a pressed one. Where a resonance lies so near either harmonic that it moves their difference by more than
// its estimate can be trusted for, the block says little about the source.
//
// A view: it keeps a pointer to the caller's spectrum, copies and allocates nothing, and runs on the capture
// thread.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vowelscope {

class HarmonicLevels {
 public:
  // dB from H1 to H2 of the usual voice's source, and the spread either side of it that voices of the usual
  // slope span.
  static constexpr double kUsualSlope = 2.4;
  static constexpr double kUsualSpread = 2.0;

  // The power spectrum's bins 0 .. size / 2 of a transform of `size` points of a sound at `sampleRate` Hz.
  HarmonicLevels(const double* power, size_t size, double sampleRate)
      : power(power), size(size), sampleRate(sampleRate) {}

  // The log power of the harmonic at `hz` whose pitch is `pitch`, with the bins weighted by `gain` when it is
  // given.
  double Level(double hz, double pitch, const double* gain = nullptr) const;
  // The source's level difference from the `harmonic`-th harmonic to the one an octave above, dB: the block's
  // difference less what the resonances given (Hz, `count` of them, ascending, 0 after the last; the first four
  // are used) give the two; NaN when a resonance lies so near either that the difference says little, unless
  // the resonances are `sourceFree` (read without the source, as the closed phase's are).
  double SourceSlope(double pitch, const double* frequencies, const double* bandwidths, int count, int harmonic = 1,
                     bool sourceFree = false) const;

 private:
  const double* power;
  size_t size;
  double sampleRate;
};

// Inline: the harmonic fit reads every harmonic's level on every block.
inline double HarmonicLevels::Level(double hz, double pitch, const double* gain) const {
  const double binHz = sampleRate / static_cast<double>(size);
  auto binPower = [&](long b) {
    return power[static_cast<size_t>(b)] * (gain ? gain[static_cast<size_t>(b)] : 1.0);
  };
  const double centre = hz / binHz;
  const long from = std::max(1L, std::lround(centre - 0.25 * pitch / binHz));
  const long to = std::min(static_cast<long>(size / 2) - 2, std::lround(centre + 0.25 * pitch / binHz));
  long bin = from;
  double strongest = -1.0;
  for (long b = from; b <= to; ++b) {
    const double p = binPower(b);
    if (p > strongest) {
      strongest = p;
      bin = b;
    }
  }
  const double left = std::log(binPower(bin - 1) + 1e-30), middle = std::log(binPower(bin) + 1e-30),
               right = std::log(binPower(bin + 1) + 1e-30);
  const double bend = left - 2.0 * middle + right;
  const double shift = bend < 0.0 ? std::clamp(0.5 * (left - right) / bend, -0.5, 0.5) : 0.0;
  return middle - 0.25 * (left - right) * shift;
}

}  // namespace vowelscope
