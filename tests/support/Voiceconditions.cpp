/*
 * Carries out the conditions declared in the header on a Conditioned voice. Most turn the int16
 * samples into doubles, add or filter in double precision and store them back through ToSample; f0
 * is left alone unless the condition changes the length or the pitch. Levels are taken from the
 * voice as it stands at the call (Peak or VoicedPower), so the order in which conditions are
 * applied changes the levels. Noise comes from an std::mt19937 seeded on each call, so the same
 * voice and seed give the same sound. Biquad, Resonate and Runs are shared by several conditions,
 * and Mp3 calls the lame program through the shell.
 */
#include "support/Voiceconditions.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/Resampler.h"
#include "support/Voicesources.h"

namespace vowelscope::testvoices {

namespace {

std::vector<double> ToDouble(const std::vector<int16_t>& samples) { return {samples.begin(), samples.end()}; }

// Resizes samples to the signal's length first, so the result always matches the signal.
void Store(const std::vector<double>& signal, std::vector<int16_t>& samples) {
  samples.resize(signal.size());
  for (size_t n = 0; n < signal.size(); ++n) samples[n] = ToSample(signal[n]);
}

// Returns the amplitude dbBelow decibels under peak: a peak of 10000 and 20 dB give 10000·10^-1 =
// 1000.
double Amplitude(double peak, double dbBelow) { return peak * std::pow(10.0, -dbBelow / 20.0); }

double Rms(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x * x;
  // An empty vector gives 0 instead of dividing by zero, and AddScaled treats an RMS of 0 as
  // nothing to scale.
  return v.empty() ? 0.0 : std::sqrt(sum / v.size());
}

// Draws count values in order from the shared generator, so the order of the calls decides which
// noise each pause or condition gets.
std::vector<double> Gauss(size_t count, std::mt19937& random) {
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::vector<double> out(count);
  for (double& x : out) x = gauss(random);
  return out;
}

// One second-order section (the usual cookbook forms), run in place.
struct Biquad {
  double b0, b1, b2, a1, a2;

  // Every coefficient is divided by a0, so a0 is not stored. The high-pass puts its zeros at DC
  // and the low-pass puts them at Nyquist. For example, 300 Hz gives w ≈ 0.171 rad.
  static Biquad Make(bool highPass, double hertz, double q) {
    const double w = 2.0 * kPi * hertz / kConditionRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double side = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    const double middle = highPass ? -(1.0 + c) : 1.0 - c;
    return {side / a0, middle / a0, side / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
  }

  void Run(std::vector<double>& x) const {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
};

// A resonance of the given centre and bandwidth with unit peak gain, run in place.
void Resonate(std::vector<double>& x, double centre, double bandwidth) {
  // The pole radius comes from the bandwidth: 2500 Hz gives r = exp(-π·2500/11025) ≈ 0.49, and b
  // and c place the poles at r·e^(±jω).
  const double r = std::exp(-kPi * bandwidth / kConditionRate);
  const double b = 2.0 * r * std::cos(2.0 * kPi * centre / kConditionRate);
  const double c = -r * r;
  double y1 = 0.0, y2 = 0.0;
  for (double& v : x) {
    const double y = (1.0 - r) * v + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

// Runs of samples whose truth is (voiced) or is not (unvoiced) a pitch, as [begin, end) pairs.
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<float>& f0, bool voiced) {
  std::vector<std::pair<size_t, size_t>> runs;
  size_t n = 0;
  while (n < f0.size()) {
    // Truth {0,0,150,150,0} gives the voiced runs {(2,4)} and the unvoiced runs {(0,2),(4,5)}.
    if ((f0[n] > 0.0f) != voiced) {
      ++n;
      continue;
    }
    const size_t begin = n;
    while (n < f0.size() && (f0[n] > 0.0f) == voiced) ++n;
    runs.emplace_back(begin, n);
  }
  return runs;
}

// Scales the noise to exactly rms before adding it. The noise must be at least as long as the
// samples, and noise with an RMS of zero leaves the voice as it was.
void AddScaled(Conditioned& voice, std::vector<double> noise, double rms) {
  const double have = Rms(noise);
  if (have <= 0.0) return;
  std::vector<double> signal = ToDouble(voice.samples);
  for (size_t n = 0; n < signal.size(); ++n) signal[n] += noise[n] * rms / have;
  Store(signal, voice.samples);
}

}  // namespace

double Peak(const std::vector<int16_t>& samples) {
  double peak = 0.0;
  for (int16_t s : samples) peak = std::max(peak, std::fabs(static_cast<double>(s)));
  return peak;
}

// Samples past the end of f0 count only toward the fallback mean.
double VoicedPower(const std::vector<int16_t>& samples, const std::vector<float>& f0) {
  double sum = 0.0, all = 0.0;
  size_t count = 0;
  for (size_t n = 0; n < samples.size(); ++n) {
    const double s = samples[n];
    all += s * s;
    if (n < f0.size() && f0[n] > 0.0f) {
      sum += s * s;
      ++count;
    }
  }
  if (count == 0) return samples.empty() ? 0.0 : all / samples.size();
  return sum / count;
}

void AddLeadIn(Conditioned& voice, double seconds) {
  // The count is truncated, so 0.5 s gives 5512 samples, and every extra truth grows by the same
  // count.
  const size_t lead = static_cast<size_t>(seconds * kConditionRate);
  voice.samples.insert(voice.samples.begin(), lead, 0);
  voice.f0.insert(voice.f0.begin(), lead, 0.0f);
  for (auto& e : voice.extra) e.insert(e.begin(), lead, 0.0f);
}

void InsertPauses(Conditioned& voice, double wordSeconds, double pauseSeconds) {
  // At least one sample per word keeps the loop advancing when wordSeconds is 0. With 0.4 s words
  // and 0.2 s pauses this gives 4410 and 2205 samples, and the fade is 165 samples.
  const size_t word = std::max<size_t>(1, static_cast<size_t>(wordSeconds * kConditionRate));
  const size_t pause = static_cast<size_t>(pauseSeconds * kConditionRate);
  const size_t fade = static_cast<size_t>(0.015 * kConditionRate);
  Conditioned out;
  out.extra.resize(voice.extra.size());
  auto addPause = [&]() {
    out.samples.insert(out.samples.end(), pause, 0);
    out.f0.insert(out.f0.end(), pause, 0.0f);
    for (auto& e : out.extra) e.insert(e.end(), pause, 0.0f);
  };
  // Adds one pause before the first word and one after each word, so a 1 s voice gives three words
  // (4410, 4410, 2205 samples) and four pauses.
  addPause();
  for (size_t from = 0; from < voice.samples.size(); from += word) {
    const size_t to = std::min(voice.samples.size(), from + word);
    for (size_t n = from; n < to; ++n) {
      // Distance to the nearer end of the word. The gain is a raised cosine from 0 at the edge to
      // 1 at 165 samples in, so a word shorter than 330 samples never reaches full gain.
      const size_t edge = std::min(n - from, to - 1 - n);
      const double gain = edge < fade ? 0.5 - 0.5 * std::cos(kPi * edge / fade) : 1.0;
      out.samples.push_back(static_cast<int16_t>(std::lround(voice.samples[n] * gain)));
      // Truths shorter than the sound are padded with 0 to keep every vector aligned.
      out.f0.push_back(n < voice.f0.size() ? voice.f0[n] : 0.0f);
      for (size_t k = 0; k < voice.extra.size(); ++k) {
        out.extra[k].push_back(n < voice.extra[k].size() ? voice.extra[k][n] : 0.0f);
      }
    }
    addPause();
  }
  voice = std::move(out);
}

void AddBreath(Conditioned& voice, double dbBelowPeak, unsigned seed) {
  std::mt19937 random(seed);
  const double level = Amplitude(Peak(voice.samples), dbBelowPeak);
  std::vector<double> signal = ToDouble(voice.samples);
  // The generator keeps running from one pause to the next, so each pause gets different hiss.
  for (const auto& [begin, end] : Runs(voice.f0, false)) {
    const size_t length = end - begin;
    // Pauses shorter than 551 samples (0.05 s) get no breath.
    if (length < static_cast<size_t>(0.05 * kConditionRate)) continue;
    std::vector<double> hiss = Gauss(length, random);
    Resonate(hiss, 1500.0, 2500.0);
    Biquad::Make(true, 400.0, 0.707).Run(hiss);
    double crest = 0.0;
    for (size_t n = 0; n < length; ++n) {
      // A sin² envelope that is zero at both ends, so the hiss adds no step at the edges of the
      // voice.
      hiss[n] *= std::pow(std::sin(kPi * (n + 0.5) / length), 2.0);
      crest = std::max(crest, std::fabs(hiss[n]));
    }
    // The swell's crest stands where asked.
    if (crest <= 0.0) continue;
    // The largest added value equals level before rounding: a peak of 10000 and 30 dB put it at
    // about 316.
    for (size_t n = 0; n < length; ++n) signal[begin + n] += hiss[n] / crest * level;
  }
  Store(signal, voice.samples);
}

void AddNoiseFloor(Conditioned& voice, double dbBelowPeak, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<double> noise = Gauss(voice.samples.size(), random);
  // Half white, half a leaky sum of it: more energy below a few hundred hertz, as in a room.
  double low = 0.0;
  for (double& x : noise) {
    // The leaky sum has pole 0.97 and DC gain 0.24/0.03 = 8, with its corner near 0.03·11025/2π ≈
    // 53 Hz. The absolute level is unimportant because AddScaled rescales the whole noise.
    low = 0.97 * low + 0.03 * x * 8.0;
    x = 0.5 * x + low;
  }
  // The RMS of the noise, not its peak, is set dbBelowPeak under the voice's peak.
  AddScaled(voice, std::move(noise), Amplitude(Peak(voice.samples), dbBelowPeak));
}

void AddDcOffset(Conditioned& voice, double fractionOfFullScale) {
  std::vector<double> signal = ToDouble(voice.samples);
  // 0.015 of full scale adds 491.52 to every sample before rounding.
  for (double& x : signal) x += fractionOfFullScale * 32768.0;
  Store(signal, voice.samples);
}

void AddHum(Conditioned& voice, double mainsHz, double dbBelowPeak) {
  const double amplitude = Amplitude(Peak(voice.samples), dbBelowPeak);
  std::vector<double> signal = ToDouble(voice.samples);
  for (size_t n = 0; n < signal.size(); ++n) {
    const double t = n / kConditionRate;
    double hum = 0.0;
    // Harmonic h has amplitude 0.5^(h-1) of the fundamental (1, 0.5, 0.25, 0.125, 0.0625) and a
    // phase of 0.7·h rad.
    for (int h = 1; h <= 5; ++h) hum += std::pow(0.5, h - 1) * std::sin(2.0 * kPi * mainsHz * h * t + 0.7 * h);
    signal[n] += amplitude * hum;
  }
  Store(signal, voice.samples);
}

void AddCreak(Conditioned& voice, double share, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> signal = ToDouble(voice.samples);
  const size_t fade = static_cast<size_t>(0.01 * kConditionRate);
  for (const auto& [begin, end] : Runs(voice.f0, true)) {
    const size_t length = end - begin;
    // A whole 11025-sample run with share 0.3 gives from = 11025 − 3307 = 7718.
    const size_t from = end - static_cast<size_t>(share * length);
    const double f0 = voice.f0[from];
    // The period is truncated: 110 Hz gives 100 samples.
    const size_t period = static_cast<size_t>(kConditionRate / f0);
    // A stretch needs two periods before the creak to take the pulse from; shorter stretches are
    // left untouched.
    if (from < begin + 2 * period || from >= end) continue;
    // One period of the voice from its strongest sample (near where the glottis closes) before the creak
    // begins: the vocal tract's ringing, which every creaky pulse excites anew.
    size_t strongest = from - period;
    for (size_t n = from - period; n < from; ++n) {
      if (std::fabs(signal[n]) > std::fabs(signal[strongest])) strongest = n;
    }
    std::vector<double> pulse(period);
    for (size_t n = 0; n < period; ++n) {
      // The copied period decays by e^-3, to about 5 % at its end.
      pulse[n] = signal[strongest + n] * std::exp(-3.0 * static_cast<double>(n) / period);
    }
    // The modal voice fades out as the creak takes over.
    for (size_t n = from; n < end; ++n) {
      const size_t into = n - from;
      // The fade is 110 samples. After it, the modal voice is zero to the end of the stretch, so
      // only the pulses remain.
      signal[n] *= into < fade ? 1.0 - static_cast<double>(into) / fade : 0.0;
    }
    // Pulses slowing from about 85 to 45 Hz, 15 % jitter, 30 % shimmer, weakening toward the end.
    double t = static_cast<double>(from);
    while (t < end) {
      const double progress = (t - from) / std::max<double>(1.0, end - from);
      // The base rate falls from 85 to 45 Hz across the creak, is jittered by up to ±15 % and is
      // clamped to 40–90 Hz. For example, 60 Hz gives an interval of 183.75 samples.
      const double rate = std::clamp((85.0 - 40.0 * progress) * (1.0 + 0.15 * uniform(random)), 40.0, 90.0);
      const double interval = kConditionRate / rate;
      const double gain = (0.9 - 0.5 * progress) * (1.0 + 0.3 * uniform(random));
      const size_t at = static_cast<size_t>(t);
      // Pulses are cut at the end of the stretch and overlap when the interval is shorter than the
      // period.
      for (size_t n = 0; n < period && at + n < end; ++n) signal[at + n] += gain * pulse[n];
      for (size_t n = at; n < std::min<size_t>(end, static_cast<size_t>(t + interval)); ++n) {
        // The truth over each interval is the rate that set it.
        voice.f0[n] = static_cast<float>(rate);
      }
      t += interval;
    }
  }
  Store(signal, voice.samples);
}

void AddWhiteNoise(Conditioned& voice, double snrDb, unsigned seed) {
  std::mt19937 random(seed);
  // 10 dB SNR puts the noise RMS at the voiced RMS divided by √10 ≈ 3.16.
  const double rms = std::sqrt(VoicedPower(voice.samples, voice.f0)) * std::pow(10.0, -snrDb / 20.0);
  AddScaled(voice, Gauss(voice.samples.size(), random), rms);
}

void AddBabble(Conditioned& voice, double snrDb, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const size_t count = voice.samples.size();
  std::vector<double> babble(count, 0.0);
  for (int talker = 0; talker < 6; ++talker) {
    // Each talker is the voice shifted circularly by 10 % to 90 % of its length, read backwards
    // for the odd talkers. Each talker draws its shift and then its gain, so the seed fixes both.
    const size_t shift = static_cast<size_t>((0.1 + 0.8 * uniform(random)) * count);
    const bool reversed = talker % 2 == 1;
    const double gain = 0.7 + 0.3 * uniform(random);
    for (size_t n = 0; n < count; ++n) {
      const size_t k = (n + shift) % count;
      babble[n] += gain * voice.samples[reversed ? count - 1 - k : k];
    }
  }
  // The gains only shape the mix, because AddScaled sets the level of the summed babble.
  const double rms = std::sqrt(VoicedPower(voice.samples, voice.f0)) * std::pow(10.0, -snrDb / 20.0);
  AddScaled(voice, std::move(babble), rms);
}

void AddReverberation(Conditioned& voice, double rt60Seconds, double directToReverberantDb) {
  const std::vector<double> dry = ToDouble(voice.samples);
  const size_t count = dry.size();
  std::vector<double> wet(count, 0.0);
  for (double ms : {29.7, 37.1, 41.1, 43.7}) {
    // At 11025 Hz the comb delays are 327, 409, 453 and 481 samples.
    const size_t delay = static_cast<size_t>(ms * 0.001 * kConditionRate);
    // After rt60/d passes an echo is down 60 dB (10^-3). For rt60 0.5 s and 29.7 ms the gain is
    // 10^(-0.178) ≈ 0.66.
    const double gain = std::pow(10.0, -3.0 * ms * 0.001 / rt60Seconds);
    // Each comb's first echo comes one delay after the sound: a comb fed the sound at once would put it into the
    // tail with no delay, the all-passes would turn that into a train of echoes 1.7 ms apart, and half the "tail"
    // would lie within 5 ms of the direct sound, a colouring of it rather than a room.
    std::vector<double> comb(count, 0.0);
    for (size_t n = delay; n < count; ++n) comb[n] = dry[n - delay] + gain * comb[n - delay];
    for (size_t n = 0; n < count; ++n) wet[n] += comb[n];
  }
  for (double ms : {5.0, 1.7}) {
    const size_t delay = static_cast<size_t>(ms * 0.001 * kConditionRate);
    const double g = 0.7;
    // A copy is needed because wet is overwritten while the all-pass runs. The delays are 55 and
    // 18 samples.
    std::vector<double> in = wet;
    for (size_t n = 0; n < count; ++n) {
      wet[n] = -g * in[n] + (n >= delay ? in[n - delay] + g * wet[n - delay] : 0.0);
    }
  }
  const double dryRms = Rms(dry);
  const double wetRms = Rms(wet);
  // A silent sound, or one shorter than 327 samples, gets no tail and is returned unchanged.
  if (wetRms <= 0.0) return;
  // Scales the tail's RMS to directToReverberantDb under the dry RMS, so 6 dB gives about half.
  const double scale = dryRms / wetRms * std::pow(10.0, -directToReverberantDb / 20.0);
  std::vector<double> signal(count);
  double peak = 0.0;
  for (size_t n = 0; n < count; ++n) {
    signal[n] = dry[n] + scale * wet[n];
    peak = std::max(peak, std::fabs(signal[n]));
  }
  // The room adds energy; the recording level is set so that the loudest moment stays where it was.
  const double keep = Peak(voice.samples);
  if (peak > 0.0) {
    // This multiplies dry and wet alike, so the ratio set above survives.
    for (double& x : signal) x *= keep / peak;
  }
  Store(signal, voice.samples);
}

void PhoneBand(Conditioned& voice) {
  std::vector<double> signal = ToDouble(voice.samples);
  // Fourth-order Butterworth: two sections with Q 0.5412 and 1.3066 at each edge.
  for (double q : {0.5412, 1.3066}) {
    Biquad::Make(true, 300.0, q).Run(signal);
    Biquad::Make(false, 3400.0, q).Run(signal);
  }
  Store(signal, voice.samples);
}

void AntiAliasLowPass(Conditioned& voice, double hertz) {
  // A windowed sinc of 33 taps centred on each sample: no delay, the same ringing either side.
  constexpr int kHalf = 16;
  double taps[2 * kHalf + 1];
  double sum = 0.0;
  // 5000 Hz gives about 0.907 of the Nyquist frequency, and sinc is the ideal low-pass sampled at
  // lag k.
  const double cut = 2.0 * hertz / kConditionRate;
  for (int k = -kHalf; k <= kHalf; ++k) {
    const double sinc = k == 0 ? cut : std::sin(kPi * cut * k) / (kPi * k);
    // A Hann window spanning kHalf+1 on each side, so the outer taps are small but not zero.
    // Dividing by sum later makes the DC gain 1.
    taps[k + kHalf] = sinc * (0.5 + 0.5 * std::cos(kPi * k / (kHalf + 1)));
    sum += taps[k + kHalf];
  }
  const std::vector<double> in = ToDouble(voice.samples);
  std::vector<double> out(in.size(), 0.0);
  const long count = static_cast<long>(in.size());
  for (long n = 0; n < count; ++n) {
    double acc = 0.0;
    for (int k = -kHalf; k <= kHalf; ++k) {
      // Taps outside the sound are skipped but the divisor stays the full sum, so the first and
      // last 16 samples are not renormalised.
      if (n - k >= 0 && n - k < count) acc += taps[k + kHalf] * in[static_cast<size_t>(n - k)];
    }
    out[static_cast<size_t>(n)] = acc / sum;
  }
  Store(out, voice.samples);
}

void EightKilohertzFile(Conditioned& voice) {
  constexpr double kFileRate = 8000.0;
  auto convert = [](const std::vector<float>& in, double from, double to) {
    platform::Resampler resampler(from, to);
    std::vector<float> out;
    // An invalid resampler or a failed Process or Flush gives an empty vector.
    if (!resampler.IsValid() || !resampler.Process(in.data(), in.size(), out) || !resampler.Flush(out)) return std::vector<float>();
    return out;
  };
  std::vector<float> down = convert(std::vector<float>(voice.samples.begin(), voice.samples.end()), kConditionRate, kFileRate);
  // The file holds 16-bit samples.
  for (float& x : down) x = static_cast<float>(ToSample(x));
  const std::vector<float> back = convert(down, kFileRate, kConditionRate);
  std::vector<double> signal(voice.samples.size(), 0.0);
  // Cuts or zero-pads the result to the original length. If a conversion fails, back is empty and
  // the voice comes out silent.
  for (size_t n = 0; n < signal.size() && n < back.size(); ++n) signal[n] = back[n];
  Store(signal, voice.samples);
}

// command -v exits with 0 only when lame is on the path.
bool HasLame() { return std::system("command -v lame >/dev/null 2>&1") == 0; }

bool Mp3(Conditioned& voice, int kilobits) {
  if (voice.samples.empty() || !HasLame()) return false;
  std::string folder = (std::filesystem::temp_directory_path() / "vowelscope-mp3-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, which is why a writable buffer is passed.
  if (mkdtemp(folder.data()) == nullptr) return false;
  const std::string raw = folder + "/in.raw", mp3 = folder + "/coded.mp3", back = folder + "/out.raw";
  {
    // The inner scope closes the stream, so the samples are written before lame reads them.
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(voice.samples.data()),
              static_cast<std::streamsize>(voice.samples.size() * sizeof(int16_t)));
  }
  // The input is raw 16-bit signed mono at 11.025 kHz, kept at that rate and coded at kilobits.
  // With -t the decoder writes raw samples without a header.
  const std::string encode = "lame --quiet -r -s 11.025 --bitwidth 16 --signed --little-endian -m m --resample 11.025 -b " +
                             std::to_string(kilobits) + " '" + raw + "' '" + mp3 + "' >/dev/null 2>&1";
  const std::string decode = "lame --quiet --decode -t '" + mp3 + "' '" + back + "' >/dev/null 2>&1";
  std::vector<int16_t> decoded;
  if (std::system(encode.c_str()) == 0 && std::system(decode.c_str()) == 0) {
    std::ifstream in(back, std::ios::binary);
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) decoded.push_back(s);
  }
  // The folder is removed whether or not lame succeeded, and an empty decode leaves the voice
  // unchanged.
  std::filesystem::remove_all(folder);
  if (decoded.empty()) return false;

  // The coder's delay: the shift (up to a few thousand samples) at which the decoded sound matches best.
  const size_t span = std::min<size_t>(voice.samples.size(), 11025);
  size_t best = 0;
  double bestMatch = -1.0;
  for (size_t lag = 0; lag < 4000 && lag < decoded.size(); ++lag) {
    double dot = 0.0, energy = 0.0;
    for (size_t n = 0; n < span && n + lag < decoded.size(); ++n) {
      dot += static_cast<double>(voice.samples[n]) * decoded[n + lag];
      energy += static_cast<double>(decoded[n + lag]) * decoded[n + lag];
    }
    // Only the decoded energy is normalised, since the original's energy is the same at every lag.
    // Because of the strict >, the first best lag wins.
    const double match = energy > 0.0 ? dot / std::sqrt(energy) : 0.0;
    if (match > bestMatch) {
      bestMatch = match;
      best = lag;
    }
  }
  for (size_t n = 0; n < voice.samples.size(); ++n) {
    // The decoded sound is shifted back by the lag and zero-filled past its end. f0 and extra are
    // not touched.
    voice.samples[n] = n + best < decoded.size() ? decoded[n + best] : 0;
  }
  return true;
}

}  // namespace vowelscope::testvoices
