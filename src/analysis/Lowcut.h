#pragma once
// Whether a recording has lost its low end to the channel (a telephone line's high-pass at 300 Hz), as a
// man's voice shows it, and the resonance that linear prediction spends on that cut.
//
// A telephone line takes 30 to 40 dB off a man's first harmonic; his own voice keeps it within 20 dB of the
// strongest of the next four, whatever his vowel and voice quality, so the cut is plain at his pitch (a
// woman's is another matter: there the line takes off as much as voices differ by). Linear prediction cannot
// make the cut's zeros and shapes its steep edge with a broad resonance beside F1: a man's /i/ read F2 at
// 500 Hz, his /o/ F1 split into 400 and 500 Hz. So, on a recording that shows the cut, of two resonances
// within an octave at the bottom of the answer, the one broad in itself and more than twice as broad as the
// other is taken out.
//
// The verdict is about the recording, so it rests only on a spectrum whose pitch is the voice's own. A pitch taken a
// half, a third or a quarter of the true one (a child's onset at 240 Hz read at 125 or 83 Hz, a child's /e/ at 400 Hz
// in a room at 101 Hz) has a "first harmonic" that is no harmonic at all but the trough below the voice's first, far
// under the real ones, and would pass for the cut. Such a spectrum gives itself away in the same way at every harmonic
// it names between the voice's own: those lie in the troughs, well under the line from one real harmonic to the next,
// where a voice's harmonics follow its smooth envelope, within a few dB of that line even beside a sharp F1. A spectrum
// whose harmonics between every second, third or fourth lie so far under it is no evidence either way, and the verdict
// stays as it was.
//
// Learn and DropEdge run on the capture thread and allocate nothing.

namespace vowelscope {

class LowCut {
 public:
  // One low voice's spectrum: the log powers (natural logarithm) of its harmonics from the first on, `count`
  // of them (at least six; those up to 2 kHz or so tell a sub-harmonic pitch best). The verdict holds until
  // the next spectrum that is evidence.
  void Learn(const double* harmonicLevels, int count);
  void Reset() { cut = false; }
  bool Cut() const { return cut; }

  // Whether these harmonics are those of a pitch `divisor` times too low: on average the ones between every
  // divisor-th lie far under the line joining those.
  static bool SubHarmonic(const double* harmonicLevels, int count, int divisor);

  // Takes the cut's edge out of a low voice's formants (ascending, `count` of them, 0 after the last).
  static void DropEdge(double* frequencies, double* bandwidths, int count);

 private:
  bool cut = false;
};

}  // namespace vowelscope
