#pragma once
// The recording's own noise floor, learnt where the voice pauses.
//
// A room's hiss, a preamplifier's, a fan's, lies under the whole take at one level and one shape. Under a
// voice it cannot be told from the voice's own aspiration, or from the echo that fills the gaps between the
// harmonics; in a pause it is all there is. Every take has pauses (the silence before the speaker starts,
// between words, after the end), and echo and breath fade in them, so the floor is what the quietest of them
// keep: the spectra of blocks without a pitch, averaged over the blocks that stay within 3 dB of each other.
// A quieter block than that starts the floor afresh (the breath or the echo of a word faded into the floor
// proper); a louder one (breath, a consonant, speech the pitch search missed) is left out. A floor is given
// only once four such blocks (0.1 s) agree, so the fading tail of a word, which falls faster than that, is
// never one, nor is a clean recording's digital silence (it has no spectrum to learn). Nor is voice: blocks the
// pitch search missed within a vowel, or at its edges, are as loud as the voice, and so is a take that starts on
// a consonant. So a floor is given only while it lies 10 dB under the loudest voiced block heard (forgotten by
// 1 dB a second); a quieter pause replaces it.
//
// What it is used for: the lifts the formant analysis applies to the spectrum raise a floor that is white or
// nearly so by 40 dB and more at the top, where it outweighs the weaker formants of a breathy voice; knowing the
// floor, the analysis takes it off first (HarmonicFormants).
//
// Nothing here allocates after Prepare: it runs on the capture thread.

#include <cstddef>
#include <vector>

namespace vowelscope {

class NoiseFloor {
 public:
  // For power spectra of `bins` values; false, with nothing allocated, when that fails.
  bool Prepare(size_t bins);
  void Release();
  // Forget the floor (a new take).
  void Reset();

  // The power spectrum of a block with no pitch (and not digital silence) and its energy (the sum of the
  // frame's squares): a pause, or not.
  void Learn(const double* power, double energy);
  // The energy of a block with a pitch: the voice's level, which a pause lies well under.
  void Voiced(double energy);
  // The floor per bin on the scale of the power spectra learnt from, or nullptr while no floor is settled.
  const double* Floor() const {
    return agreed >= kSettled && level * kUnderVoice <= voice ? floor.data() : nullptr;
  }

 private:
  static constexpr int kSettled = 4;  // pause blocks that must agree before there is a floor
  static constexpr int kMemory = 16;  // the most blocks averaged: a floor that drifts is followed

  static constexpr double kUnderVoice = 10.0;     // a pause's energy at most this share of the voice's (-10 dB)
  static constexpr double kForget = 0.99426;      // of the voice's level per 25 ms block: 1 dB a second

  std::vector<double> floor;
  double level = 0.0;  // the floor's energy, as the blocks' frame energies
  double voice = 0.0;  // the loudest voiced block's energy, slowly forgotten; 0 before the voice begins
  int agreed = 0;      // pause blocks averaged into it
};

}  // namespace vowelscope
