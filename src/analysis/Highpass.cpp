/*
 * Filters a mono stream of 16-bit PCM or 32-bit float samples through a second-order high-pass
 * section as it is read. HighPassFilter sets the section's coefficients once from the sample rate
 * and cutoff. HighPassStream reads the source into a scratch buffer of the matching type, passes
 * each sample through the filter into the caller's buffer, and counts frames in position. A seek
 * restarts the filter a short stretch before the target and feeds it those frames, so the first
 * samples read afterwards come from a settled filter.
 */
#include "analysis/Highpass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vowelscope {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWarmSeconds = 0.05;  // the filter runs this long before a sought position

}  // namespace

HighPassFilter::HighPassFilter(double sampleRate, double cutoff) {
  // Out-of-range arguments return before any coefficient is set, so the coefficients keep their
  // initial values; a cutoff at or above Nyquist has no bilinear mapping.
  if (!(sampleRate > 0.0) || !(cutoff > 0.0) || cutoff >= sampleRate / 2.0) return;
  // Butterworth (Q = 1/sqrt 2) by the bilinear transform.
  const double w = 2.0 * kPi * cutoff / sampleRate;
  const double alpha = std::sin(w) / std::sqrt(2.0);
  const double c = std::cos(w);
  // Every coefficient is divided by a0, so the per-sample recurrence needs no leading division.
  const double a0 = 1.0 + alpha;
  b0 = (1.0 + c) / 2.0 / a0;
  b1 = -(1.0 + c) / a0;
  a1 = -2.0 * c / a0;
  a2 = (1.0 - alpha) / a0;
}

HighPassStream::HighPassStream(SoundStream& source)
    : source(source), filter(static_cast<double>(source.GetFormat().GetSampleRate())) {
  format = source.GetFormat();
  length = source.GetLength();
  const bool mono = format.GetChannels() == 1;
  const bool pcm16 = format.GetKind() == PcmSigned && format.GetBitsPerSample() == 16;
  isFloat = format.GetKind() == Float && format.GetBitsPerSample() == 32;
  // Any other layout, such as stereo or 24-bit, leaves the stream unusable, and every Read and
  // Seek then fails.
  usable = mono && (pcm16 || isFloat) && source.CanRead();
  canRead = usable;
}

bool HighPassStream::ReadSource(unsigned frames, unsigned& got) {
  int read = 0;
  got = 0;
  if (isFloat) {
    scratchFloat.resize(frames);
    if (!source.Read(scratchFloat.data(), frames, &read) || read < 0) return false;
  } else {
    scratch16.resize(frames);
    if (!source.Read(scratch16.data(), frames, &read) || read < 0) return false;
  }
  got = static_cast<unsigned>(read);
  return true;
}

bool HighPassStream::Read(void* buffer, unsigned frames, int* framesRead) {
  if (framesRead != nullptr) *framesRead = 0;
  if (!usable) return false;
  unsigned got = 0;
  if (!ReadSource(frames, got)) return false;
  if (isFloat) {
    float* out = static_cast<float*>(buffer);
    for (unsigned i = 0; i < got; ++i) out[i] = static_cast<float>(filter.Process(scratchFloat[i]));
  } else {
    int16_t* out = static_cast<int16_t*>(buffer);
    for (unsigned i = 0; i < got; ++i) out[i] = filter.Process16(scratch16[i]);
  }
  position += got;
  if (framesRead != nullptr) *framesRead = static_cast<int>(got);
  return true;
}

bool HighPassStream::Seek(int offset, int origin) {
  uint32_t target = position;
  if (!usable || !SeekWithin(offset, origin, target)) return false;
  // The warm-up is capped by the target: at 48 kHz it is 2400 frames, but a target of 1000 warms
  // on only 1000 frames, starting from the beginning.
  const unsigned warm = std::min<unsigned>(target, static_cast<unsigned>(kWarmSeconds * format.GetSampleRate()));
  if (!source.Seek(static_cast<int>(target - warm), kSeekBegin)) return false;
  filter.Reset();
  unsigned got = 0;
  if (target == warm) {
    // From the start: primed with the first sample, read again below.
    if (!ReadSource(1, got) || got != 1) return false;
    filter.Prime(isFloat ? scratchFloat[0] : scratch16[0]);
    if (!source.Seek(0, kSeekBegin)) return false;
  }
  if (warm > 0) {
    if (!ReadSource(warm, got) || got != warm) return false;
    // The filtered output is discarded; only the filter's state is kept.
    for (unsigned i = 0; i < got; ++i) filter.Process(isFloat ? scratchFloat[i] : scratch16[i]);
  }
  position = target;
  return true;
}

}  // namespace vowelscope
