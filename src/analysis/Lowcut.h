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
// Learn and DropEdge run on the capture thread and allocate nothing.

namespace vowelscope {

class LowCut {
 public:
  // One low voice's spectrum: the log powers (natural logarithm) of its first harmonic and of the strongest
  // of the next four but one (the third to the sixth). The verdict holds until the next.
  void Learn(double firstHarmonic, double strongestAbove);
  void Reset() { cut = false; }
  bool Cut() const { return cut; }

  // Takes the cut's edge out of a low voice's formants (ascending, `count` of them, 0 after the last).
  static void DropEdge(double* frequencies, double* bandwidths, int count);

 private:
  bool cut = false;
};

}  // namespace vowelscope
