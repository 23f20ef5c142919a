#pragma once
// What a real recording adds to a voice: the room's noise floor, a DC offset, mains hum, breath between
// words, a creaky end of a word, background noise at a given SNR (white, or the babble of other
// talkers), reverberation, a telephone line, a narrow-band file and lossy coding. Each condition works on a voice's 16-bit
// samples at 11025 Hz with its truth beside them: `f0` holds the F0 of every sample (0 where nobody
// speaks), kept aligned with the sound and changed where the condition changes what a listener would
// call the pitch (a pause has none, a creak has the rate of its pulses). The sources of the voices are
// elsewhere; every condition takes its own seed, so a sound is the same in every run.

#include <cstdint>
#include <vector>

namespace vowelscope::testvoices {

constexpr double kConditionRate = 11025.0;

// A voice's sound and its per-sample F0 truth; other truths (formants) may ride along in `extra` and are
// cut and padded with the sound where a condition changes its length.
struct Conditioned {
  std::vector<int16_t> samples;
  std::vector<float> f0;
  std::vector<std::vector<float>> extra;
};

// Largest magnitude of the samples.
double Peak(const std::vector<int16_t>& samples);

// Mean square of the samples where the truth has a pitch (all samples when it has none anywhere).
double VoicedPower(const std::vector<int16_t>& samples, const std::vector<float>& f0);

// The voice cut into words of `wordSeconds` with `pauseSeconds` of silence before, between and after
// them; each word fades in and out over 15 ms, as speech starts and stops. The truth is 0 in the pauses.
void InsertPauses(Conditioned& voice, double wordSeconds, double pauseSeconds);

// `seconds` of silence before the voice, as a recording starts before the speaker does; the voice itself is
// left as it was (no fade). The truth is 0 there. Conditions added afterwards fill it as they fill a pause.
void AddLeadIn(Conditioned& voice, double seconds);

// Breath noise in the pauses (where the truth is 0): an airy, broad hiss round 1.5 kHz that swells and
// fades over each pause, its peak `dbBelowPeak` below the voice's peak.
void AddBreath(Conditioned& voice, double dbBelowPeak, unsigned seed = 21);

// The room's noise floor: a steady hiss tilted toward the low frequencies as rooms are, its RMS
// `dbBelowPeak` below the voice's peak (35 to 55 dB in ordinary recordings).
void AddNoiseFloor(Conditioned& voice, double dbBelowPeak, unsigned seed = 22);

// A constant offset of `fractionOfFullScale` (0.015: 1.5 % of full scale), as a cheap converter gives.
void AddDcOffset(Conditioned& voice, double fractionOfFullScale);

// Mains hum at `mainsHz` (50 or 60) with its odd and even harmonics up to the fifth falling 6 dB each,
// the fundamental's amplitude `dbBelowPeak` below the voice's peak.
void AddHum(Conditioned& voice, double mainsHz, double dbBelowPeak);

// The last `share` of every voiced stretch turns creaky: irregular glottal pulses at 40 to 90 Hz, each
// ringing the voice's own vocal tract (the response of one period taken where the creak begins) and
// fading; the truth there is the rate of the pulses.
void AddCreak(Conditioned& voice, double share, unsigned seed = 23);

// White noise at `snrDb` below the voiced stretches' power.
void AddWhiteNoise(Conditioned& voice, double snrDb, unsigned seed = 24);

// Babble: six other talkers (the voice itself, shifted in time by random amounts, some reversed, so that
// their pitches and vowels differ from the voice's at every moment) at `snrDb` below its voiced power.
void AddBabble(Conditioned& voice, double snrDb, unsigned seed = 25);

// A room: early reflections from 30 ms on and an exponentially decaying diffuse tail (Schroeder's combs and
// all-passes) with a reverberation time of about `rt60Seconds`, mixed so that the tail's energy is
// `directToReverberantDb` below the direct sound's. The truth is left as it was: the pitch is the
// direct sound's.
void AddReverberation(Conditioned& voice, double rt60Seconds, double directToReverberantDb = 6.0);

// A telephone line: 300 to 3400 Hz (fourth-order Butterworth high- and low-pass), so a man's
// fundamental and often his second harmonic are gone.
void PhoneBand(Conditioned& voice);

// Kept in a file of 8000 Hz (a call's recording, a voice memo, an answering machine) and read back at this
// rate: converted down and up again at high quality, so the sound is flat to about 3.6 kHz and holds nothing
// above 4 kHz, the low end untouched. A call recorded so is PhoneBand first, then this.
void EightKilohertzFile(Conditioned& voice);

// Through the linear-phase low-pass of a converter or resampler whose band ends at `hertz` (a recording
// made at a higher rate and brought to this one): flat well below it, and, its impulse response symmetric,
// each sharp event (a glottal closure) rings before it as well as after.
void AntiAliasLowPass(Conditioned& voice, double hertz = 5000.0);

// Encoded as MP3 at `kilobits` per second by the lame program and decoded again, aligned with the
// original sound (the coder's delay taken off) and of its length. False, with the voice unchanged, when
// lame is missing (see HasLame) or fails.
bool Mp3(Conditioned& voice, int kilobits = 64);
bool HasLame();

}  // namespace vowelscope::testvoices
