#pragma once
// The top of the band a recording actually holds, learnt block by block from its spectrum.
//
// A file kept at 8 kHz (a call's recording, a voice memo, a narrow-band headset) and read at a higher rate
// holds nothing above 4 kHz: its converter's filter is flat to about 3.6 kHz and then drops the sound to the
// noise floor the converter leaves (the rounding of the samples, or its dither) within a few hundred hertz.
// No voice does that. A vocal tract's spectrum above 3 kHz falls by at most a few dB per 100 Hz however few
// its formants, and a microphone's own noise keeps even a quiet voice's top above that floor. An all-pole
// model fitted to such a spectrum spends its resonances on the cliff (the harmonic fit of a woman's /i/ read
// F1 a third high), so the fit must leave out what the channel removed.
//
// So each block's power spectrum is read from the top down. Nothing is what stands no more than 15 dB above the mean
// of the bins at the rate's top (where no narrower band reaches: a floor, or a voice's harmonics there) or no more
// than 12 dB above the samples' rounding noise, whichever is more. The lowest bin above which there is nothing is
// where the sound stops, and the recording has a top edge there when the 400 Hz just below the drop's 250 Hz hold a
// harmonic at least 30 dB above nothing. A drop seen in three spectra at the same place within 150 Hz, with none
// between that holds sound up to the top, is the recording's band; the top is put where the drop begins, the highest
// place of the three. A drop in the top eighth of the rate's band is the rate's own converter and is not learnt.
// Sound above the top learnt, judged against the floor the band left there (that floor risen by 10 dB, as a breathy
// voice's noise raises it, or a harmonic 30 dB clear of it), forgets it. Blocks that show neither (a pause, a quiet
// consonant, a voice too dark to reach the top) leave what was learnt as it was: a channel lasts. A gentle slope,
// such as a telephone line's filter of 24 dB per octave from 3.4 kHz, shows as an edge only where it has brought the
// voice down to the floor (4.5 to 4.8 kHz): where the slope begins cannot be told from the voice's own.
//
// Learn runs on the capture thread and allocates nothing.

#include <cstddef>

namespace vowelscope {

class RecordingBand {
 public:
  // For frames on the 16-bit integer scale weighted by a window whose squares sum to `windowEnergy`.
  void Prepare(double windowEnergy);
  // Forgets what was learnt (a new recording).
  void Reset();

  // One block's power spectrum, bins 0 .. bins - 1 of `binHz` each.
  void Learn(const double* power, size_t bins, double binHz);

  // Hz: the top of the band the recording holds, 0 while it shows none of its own.
  double Top() const { return top; }
  // Whether the recording's band stops short of its rate (a call, a narrowband file): the harmonics above the
  // top are missing and those just below it are held down, so the level fits cannot be trusted near it.
  bool EndsEarly() const { return top > 0.0; }

 private:
  static constexpr int kAgreeing = 3;  // spectra in a row that must show the drop

  double roundingLevel = 0.0;  // power per bin that is still nothing but the samples' rounding noise
  double aboveFloor = 1.0;     // the power ratios of kAboveFloor, kDrop and kRisen
  double dropDepth = 1.0;
  double risen = 1.0;
  double learntFloor = 0.0;    // the floor at the rate's top when the band was learnt
  double top = 0.0;          // Hz, 0 when none
  double pendingTop = 0.0;   // the drop seen in the last spectra, not yet confirmed
  int seen = 0;              // spectra in a row that showed it
};

}  // namespace vowelscope
