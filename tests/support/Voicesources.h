#pragma once
// The sources of the test voices: synthetic vowels with known truth, as 16-bit samples at 11025 Hz, from
// more than one model of the glottis and the vocal tract, so that an analysis is judged on voices it was not
// tuned on.
//
// Glottal sources, both sampled at their true continuous phase (periods are not whole samples, as in a
// recording) and differentiated, which includes the lip radiation:
// - a Rosenberg pulse (raised cosine opening, quarter cosine closing) with a fixed open quotient;
// - the Liljencrants-Fant (LF) model set by one figure, Rd, from a pressed voice (0.3: short, sharp
//   closing, strong harmonics high up) to a breathy one (2.7: long, soft return, a steep slope), with
//   aspiration noise that follows the glottal flow.
// The pitch glides linearly in semitones, wanders slowly about that line and trembles with a sinusoidal
// vibrato, with cycle-to-cycle jitter and shimmer. Aspiration may be set by its level under the voice.
// Vocal tracts:
// - cascade: second-order resonators in series, each with unit gain at 0 Hz, so the formants' levels
//   follow from their frequencies and bandwidths as in a real tract;
// - parallel: the same resonators side by side, each scaled to the cascade's level at its own frequency
//   and then by a random factor of a few dB, signs alternating, so a picker cannot rely on one spectral
//   shape between the formants.
// Formant sets: the four resonances the project's tests have always used (VowelResonances), and five with
// the bandwidths measured on real speakers (NaturalResonances).
// The truth of every sample (the smooth F0, F1 and F2 before jitter) is kept beside the sound so that tests
// and benches can state errors in cents and per cent.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace vowelscope::testvoices {

constexpr double kRate = 11025.0;
constexpr double kPi = std::numbers::pi;

// A value on the 16-bit scale as a sample: rounded, and limited to the range.
inline int16_t ToSample(double v) { return static_cast<int16_t>(std::clamp(std::round(v), -32768.0, 32767.0)); }

struct Resonance {
  double frequency;  // Hz
  double bandwidth;  // Hz
};

enum class Source { Rosenberg, Lf };
enum class Tract { Cascade, Parallel };

struct VoiceRecipe {
  double seconds = 1.0;
  double f0Start = 120.0;       // Hz at the start
  double f0End = 120.0;         // Hz at the end; the glide is linear in semitones
  double vibratoCents = 0.0;    // peak deviation of a sinusoidal vibrato
  double vibratoRate = 5.5;     // Hz
  double jitter = 0.01;         // standard deviation of each period, relative
  double shimmer = 0.04;        // standard deviation of each pulse's amplitude, relative
  Source source = Source::Rosenberg;
  double openQuotient = 0.6;    // Rosenberg: share of the period the glottis is open
  double rd = 1.0;              // LF: voice quality, 0.3 (pressed) .. 2.7 (breathy)
  double breath = 0.0;          // aspiration noise, relative to the pulse
  // Aspiration noise while the glottis is open, its power after the tract this many dB under the voice's
  // (0: none); it adds to `breath` and draws its own random numbers, so the pulses stay as they were.
  double aspirationDb = 0.0;
  // A slow wander of the pitch about the glide (two slow sinusoids of random phase), its RMS in cents.
  double driftCents = 0.0;
  double tilt = 0.0;            // extra spectral slope, dB per octave (-6 darker ... +6 brighter), see Tilt
  Tract tract = Tract::Cascade;
  double amplitudeSpread = 6.0; // parallel: each formant's level drawn within +- this many dB
  std::vector<Resonance> formants;     // at the start
  std::vector<Resonance> formantsEnd;  // at the end (empty: no glide)
  double peak = 12000.0;        // largest sample
  unsigned seed = 1;
};

struct Voice {
  std::vector<int16_t> samples;
  std::vector<float> f0;  // smooth F0 at every sample, Hz
  std::vector<float> f1;  // first resonance at every sample, Hz
  std::vector<float> f2;

  // Truth at a sample position (clamped to the sound), such as the centre of an analysis frame.
  double F0At(double centre) const { return At(f0, centre); }
  double F1At(double centre) const { return At(f1, centre); }
  double F2At(double centre) const { return At(f2, centre); }

 private:
  static double At(const std::vector<float>& v, double centre);
};

// Glottal flow of the Rosenberg pulse at phase p in [0, 1): a raised cosine while opening, a quarter
// cosine while closing, closed for the rest.
double RosenbergFlow(double p, double openQuotient);

// The LF model's glottal flow over one period, its peak scaled to 1, for one Rd.
class LfPulse {
 public:
  explicit LfPulse(double rd);
  // Flow at phase p in [0, 1]: 0 at both ends.
  double Flow(double p) const;
  // The instants of the model as shares of the period: peak flow, main excitation, return time constant.
  double Tp() const { return tp; }
  double Te() const { return te; }
  double Ta() const { return ta; }

 private:
  double RawFlow(double p) const;
  double tp = 0.0, te = 0.0, ta = 0.0;
  double omega = 0.0, alpha = 0.0, epsilon = 0.0, e0 = 0.0;
  double flowAtTe = 0.0, scale = 1.0;
};

// Recordings differ in spectral slope: one first-order section, a zero for a brighter sound, a pole for a
// darker one, changing the gain from 200 to 2000 Hz by `tilt` dB per octave (capped at c = 0.99).
void Tilt(std::vector<double>& signal, double tilt);

Voice Synthesize(const VoiceRecipe& recipe);

// Speakers and the five Japanese vowels (F1, F2 in Hz; averages of published measurements).
enum class Speaker { Man, Woman, Child };

struct VowelTarget {
  const char* name;
  double f1;
  double f2;
};

const char* SpeakerName(Speaker s);
std::vector<VowelTarget> JapaneseVowels(Speaker s);
double TypicalF0(Speaker s);

// The resonances of a vowel for a speaker: F1, F2 as given, F3 and F4 typical of the speaker above them,
// bandwidths that widen with frequency.
std::vector<Resonance> VowelResonances(Speaker s, double f1, double f2);

// A formant's bandwidth as measured on real speakers (a smooth fit of bandwidth against frequency, wider
// at a higher F0), Hz.
double NaturalBandwidth(double frequency, double f0);

// F1 and F2 as given, F3 to F5 typical of the speaker (those below 5200 Hz), natural bandwidths at `f0`.
std::vector<Resonance> NaturalResonances(Speaker s, double f1, double f2, double f0);
// The same with F3 as given (a vowel such as an r-coloured one puts it far below the typical place).
std::vector<Resonance> NaturalResonances(Speaker s, double f1, double f2, double f3, double f0);

// The families of voices the accuracy benches and tests judge an analysis on: the Rosenberg pulse through
// the four resonances; the LF source (Rd and aspiration given by the recipe) through a cascade of five
// natural resonances; the same source through the parallel tract with random levels.
enum class Family { Rosenberg, LfCascade, LfParallel };
const char* FamilyName(Family f);
// One vowel of `family` for a speaker: `seconds` long, the pitch from f0Start to f0End; for the LF families
// Rd as given, with aspiration that grows with it.
VoiceRecipe VowelRecipe(Family family, Speaker s, const VowelTarget& vowel, double f0Start, double f0End,
                        double seconds, double rd, unsigned seed);

// A speaker gliding from one vowel to another over `seconds`, the pitch rising from the speaker's typical
// one by a tenth.
VoiceRecipe VowelGlide(Speaker s, const VowelTarget& from, const VowelTarget& to, double seconds);
// The same glide from the LF source of voice quality `rd` through five resonances with natural widths.
VoiceRecipe NaturalVowelGlide(Speaker s, const VowelTarget& from, const VowelTarget& to, double seconds, double rd);

// A take of the five vowels each held for `seconds` at the speaker's typical pitch with a light vibrato,
// 200 ms of silence before, between and after: what a speaker records to make a guide set.
std::vector<int16_t> HeldVowels(Speaker s, double seconds);

// The five vowels of a speaker from `family` one after another, each `seconds` long, its pitch rising from
// f0Start to f0End with a 30-cent vibrato and 0.5 % jitter (Rd 1 for the LF families): the pitch trackers'
// test voice. Only the sound and its F0 truth are kept; the seeds run on from `seed`.
Voice RisingVowels(Family family, Speaker s, double f0Start, double f0End, double seconds, unsigned seed);

// The same from the Rosenberg family, the pitch rising from `f0` by four semitones, spoken by the speaker
// whose pitch that is: voices from 70 to 500 Hz.
Voice RisingVowels(double f0, double seconds, unsigned seed);

// The resonances sampled at the harmonics alone: harmonics of a pitch gliding from f0Start to f0End, each at
// the cascade's gain at its frequency times a smooth source slope of `slope` dB per octave of harmonic
// number, with no glottal pulse shape, no noise and no jitter. What an envelope fit reads from it is what the
// harmonics say about the resonances when the source has no shape of its own.
std::vector<int16_t> HarmonicVowel(const std::vector<Resonance>& formants, double f0Start, double f0End,
                                   double seconds, double slope);

// A vowel at 113 Hz that fades over its last 20 ms into a pause of faint breath through a narrow first
// formant of 753 Hz (70 Hz wide), as a formant synthesiser that keeps running makes it: impulses through a
// glottal low-pass and four resonators (F1 and F2 as given in the vowel, 2500 and 3500 Hz), then a first
// difference; `leadSeconds` of breath before the 0.4 s vowel and 0.25 s after it, the peak at 14000. As
// the vowel ends, the last pulses ring on in the resonators above the breath.
struct FadingVowel {
  std::vector<int16_t> samples;
  size_t voiceFrom = 0;  // sample where the pulses begin
  size_t lastPulse = 0;  // sample of the last pulse
};
FadingVowel MakeFadingVowel(double f1, double f2, double leadSeconds);

// Sounds without a pitch.
std::vector<int16_t> WhiteNoise(double seconds, double amplitude, unsigned seed = 7);
// Noise through one broad resonance high in the spectrum, like /s/ or /ʃ/, swelling and fading.
std::vector<int16_t> FricativeBurst(double seconds, double amplitude, double centre = 4200.0, unsigned seed = 11);

}  // namespace vowelscope::testvoices
