#pragma once
// The top of the band a recording actually holds, learnt block by block from its spectrum.
//
// A file kept at 8 kHz (a call's recording, a voice memo, a narrow-band headset) and read at a higher rate
// holds nothing above 4 kHz: its converter's filter is flat to about 3.6 kHz and then drops the sound to the
// rounding noise of the samples within a few hundred hertz. No voice does that. A vocal tract's spectrum
// above 3 kHz falls by at most a few dB per 100 Hz however few its formants, and a microphone's own noise
// keeps even a quiet voice's top above the rounding noise. An all-pole model fitted to such a spectrum
// spends its resonances on the cliff (the harmonic fit of a woman's /i/ read F1 a third high), so the fit
// must leave out what the channel removed.
//
// So each block's power spectrum is read from the top down: the lowest bin above which nothing stands
// clear of the samples' rounding noise is where the sound stops, and the recording has a top edge there
// when the 400 Hz just below the drop's 250 Hz hold a harmonic at least 30 dB above that noise. A drop
// seen in three spectra at the same place within 150 Hz, with none between that holds sound up to the
// top, is the recording's band; the top is put where the drop begins, the highest place of the three. A
// drop in the top eighth of the rate's band is the rate's own converter and is not learnt. A block whose
// spectrum has clear sound above the top learnt (a full-band voice after all) forgets it. Blocks that show
// neither (a pause, a quiet consonant, a voice too dark to reach the top) leave what was learnt as it was:
// a channel lasts. A gentle slope, such as a telephone line's filter of 24 dB per octave from 3.4 kHz,
// shows as an edge only where it has brought the voice down to the rounding noise (4.5 to 4.8 kHz): where
// the slope begins cannot be told from the voice's own.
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

 private:
  static constexpr int kAgreeing = 3;  // spectra in a row that must show the drop

  double emptyLevel = 0.0;   // power per bin that is still nothing but the samples' rounding noise
  double strongLevel = 0.0;  // and what stands a drop's depth above that
  double top = 0.0;          // Hz, 0 when none
  double pendingTop = 0.0;   // the drop seen in the last spectra, not yet confirmed
  int seen = 0;              // spectra in a row that showed it
};

}  // namespace vowelscope
