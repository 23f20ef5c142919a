#pragma once
// The closed phase's reading of a block's F1 in place of the spectrum's: when it is asked, and when its answer is
// taken.
//
// What no choice among fits to the spectrum mends is the source's own shape at the lowest harmonics. The fits
// read F1 within a few per cent from a source whose harmonics fall smoothly (6 to 12 dB per octave); a pressed
// voice's weak first harmonic reads F1 high, a breathy voice's strong one reads it low (by 20-40 % for women and
// children above 200 Hz), because two or three harmonics around F1 cannot tell the source's hump from the
// resonance. Every such model reads it so, the peer's as well. The time domain can: each cycle the glottis closes
// with a sharp excitation and, until it opens again, the sound is the tract's free ringing, which the
// closed-phase prediction (Closedphaseprediction.h) reads without the source.
//
// It is asked where the harmonic answer shows the fault: F1 below 2.5 F0 and broader than 80 Hz (the fit spread
// the resonance over the harmonics either side). Once one block of a voice was read from it, every later block of
// that voice is asked (a voice: voiced blocks whose pitch moves by less than 15 % from one to the next; a pause or
// a jump of pitch begins another), lest the trail take turns between the two answers where the width lies on that
// edge, or one block the closed phase refuses (its closures hidden by a burst of noise) hand the rest of a held
// vowel to the fit, whose F1 there is as narrow as a tract's and a few per cent off. Linear prediction shows no
// such width: below the paths' border it lays an F1 that lies among the first harmonics on the nearest strong one
// (a man's /i/ at 160 Hz on H2, a fifth high, where the harmonic fit a few hertz higher reads it right, so the
// trail jumped as the pitch crossed the border), so on the low path every voiced block whose F1 lies below 2.5 F0
// asks it.
//
// A voice that never closes would be read wrong by it (a lax or breathy source, whose return phase and early
// opening fill the closed phase: F1 10-15 % low), so it is asked only where the source's slope from H1 to H2, less
// what the resonances give them, stays below 7 dB (a breathy voice's is 8-19 dB), and where F1 lies so near H1 or
// H2 that the answer's resonances cannot say, the closed phase's own resonances must give no more than the usual
// voice's slope. However much those lift H1 over H2, the lift is taken as they give it: read without the source,
// they are known as well as they are. That is the case of an F1 below the first harmonic (a child's /i/ at
// 400 Hz), which lifts H1 some 20 dB over H2 and which no fit to the harmonics can place: a resonance as far above
// H1 gives H1 the same level, H2 and H3 a dB or two more, which the tilt's pole takes up, so the fits read F1
// about as far above H1 as it lies below (a fifth to a quarter high, from a smooth source as well). Nor is it
// asked in a recording whose band ends early, whose lowpass smears each closure over the samples around it, nor
// in one that has lost its low end (a telephone line), whose high-pass rings on after each closure at its edge
// and is read as F1: there the closed phase's own resonances leave the source a first harmonic far under the
// second (by 20 dB and more), as no glottis gives it, and the block's own answer does not say otherwise.
//
// Only its F1 is taken, and only on that F1 is it judged: where a vowel has it, no wider than a tract gives it, no
// more than a harmonic from the block's (the most the source moves it), and with the block's F2 beside it. The
// rest of its answer is no evidence: a high voice leaves a handful of closed samples per period, too few to place
// F3 or to give F2 its width once noise lies over them, and the whole answer's doubts refused an F1 it had read
// well. The rest of the block's answer stays (the spectrum reads it as well, and in a room the reflections that
// ring on into the closed phase move the closed phase's F2).
//
// Asking every block is not enough where the closed phase itself refuses many of them: on a high voice whose
// glottis opens a little before the end of the closed window (a child's /o/ at 400 Hz has some 10 closed samples a
// period, and the last of them may already carry the opening flow) the reading comes out as broad as no tract
// gives F1, or finds no clear closure, in a third to a half of the blocks, and those fell back to the fit's F1 a
// quarter high. The trail took turns between the two, and the vowel's median landed wherever the share of refusals
// put it (3 to 12 % high from one recording of the same voice to the next). So where the closed phase refuses a
// block of the voice it read the last block of (no clear closure, or an F1 it may not take), the F1 it took last
// is kept, while three things hold: the block's own answer is still the one it mended then (F1 and F2 each within
// 15 %: the same vowel); it moved that answer's F1 (by 5 % or more: where it merely agreed with the fit, nothing was
// mended, and the fit's answer goes on to the steps after this one, which may still mend it, as the first
// harmonics' phases move a breathy woman's /o/ at 225 Hz that both read a harmonic low); and it has taken at least
// as many of the voice's blocks as it refused. Where it refuses most (a child's /e/ at 350 Hz whose fit reads F1
// within 3 % and whose closed phase takes two blocks in twenty, each a fifth low), the few it took are as likely
// its mistakes, and keeping them would carry one over the whole vowel.
//
// A breathy voice keeps the spectrum's answer from this step. But the slope is measured under the answer's F1,
// and a fit that laid F1 a harmonic too high leaves H1's level to the source, so a closing voice can look breathy
// (a child's /o/ or /e/ at 400 Hz). On a high voice the phases of the first harmonics then decide (SourcePhase,
// Sourcephase.h): against such a slope the closed phase is taken when its own resonances leave the source a
// closing voice's slope, a glottal pulse's bend of the phases over H2 to H4, clearly nearer a pulse's than the
// answer's, and a pulse's relative phase of H2 to H1. A lax voice, whose closed phase reads F1 low, has that low
// F1 explain its strong H1 as well, so its own slope looks usual, but not its bend; and where a filter or a tract
// of parallel branches turns the phases, neither reading leaves the source a pulse's, and the spectrum's answer
// stays.
//
// Prepare allocates; NextBlock and Read allocate nothing and run on the capture thread.

#include "analysis/Closedphaseprediction.h"
#include "analysis/Formantcandidates.h"
#include "analysis/Harmoniclevels.h"
#include "analysis/Sourcephase.h"

namespace vowelscope {

class ClosedPhaseReading {
 public:
  // Allocates for frames of N samples; false, with nothing allocated, when that fails.
  bool Prepare(unsigned N);
  // Frees, and forgets the voice followed.
  void Release();

  // A new block, whose pitch is `pitch` Hz (0 for none): keeps the voice read from its closed phase while it
  // goes on (a voiced block whose pitch lies near the last block's), and forgets the last block's answer.
  void NextBlock(double pitch);
  // The recording's noise for the blocks read next (see ClosedPhasePrediction::SetNoise), null for none.
  void SetNoise(const double* lags) { closedPhase.SetNoise(lags); }
  // Whether this block's F1 came from the closed phase.
  bool Took() const { return closedLast; }
  // The recording's rate and the widest resonance that counts as a formant (Hz), for the blocks read next.
  void SetLimits(double sampleRate, double maxBandwidth) {
    rate = sampleRate;
    closedPhase.SetLimits(sampleRate, maxBandwidth);
  }

  // The harmonic path's request: the fit spread F1 over the harmonics either side (broader than a tract's), or
  // some block of this voice was read from its closed phase already. Once one was, every block of it is asked:
  // the width lies on the edge from block to block, and a block the closed phase refuses (a closure hidden by
  // noise, a breath) would otherwise hand the rest of the held vowel to the fit, which no longer looks suspect.
  bool Suspects(const double* bandwidths) const;
  // The low path's request: linear prediction lays an F1 among the first harmonics on the nearest strong one,
  // whatever its width (a man's /i/ at 160 Hz on H2, a fifth high), so there every voiced block is asked.
  static bool NearSource(double pitch, double f1);

  // What the reading needs of a block besides its answer: `phases`, the harmonics' phases where they may judge
  // against a slope that says breathy (a high voice), else null; `bandEnds`, the recording's band ends early.
  struct Block {
    const double* frame;    // Hann-windowed, of the length prepared for
    double pitch;           // Hz
    HarmonicLevels levels;  // its power spectrum
    SourcePhase* phases;
    bool bandEnds;
  };
  // Reads the block's F1 from its closed phases and puts it in place of the answer's in frequencies and
  // bandwidths (count entries, ascending, 0 after the last) where it is asked (`suspect`, or the last block's
  // answer came from it in the same voice) and the gates let it in.
  void Read(const Block& block, double* frequencies, double* bandwidths, int count, bool suspect);

 private:
  static constexpr int kMaxOrder = 14;

  // Puts the closed phase's F1 (and width) in place of the answer's, remembering both for Hold.
  void Take(double f1, double b1, double* frequencies, double* bandwidths);
  // Where the closed phase refuses a block of the voice whose last block's F1 came from it (taken or kept), keeps
  // the F1 it took last in the answer (count entries), on the terms the header gives; counts the refusal.
  void Hold(double* frequencies, double* bandwidths, int count);

  unsigned frameLength = 0;
  double rate = 0.0;         // Hz, the recording's (see SetLimits)
  bool closedLast = false;   // this block's (until the next begins: the last block's) answer came from it
  bool asked = false;        // the last block's answer came from it, in the same voice
  bool closedVoice = false;  // some block of this voice (voicePitch's) was read from its closed phase
  double voicePitch = 0.0;   // the last block's pitch, Hz; 0 after a block without one
  double answerF1 = 0.0, answerF2 = 0.0;  // the answer's F1 and F2 where the closed phase's F1 was last taken
  double takenF1 = 0.0, takenB1 = 0.0;    // and that F1 with its width
  int takenInVoice = 0, refusedInVoice = 0;  // the voice's blocks whose F1 the closed phase gave, and refused
  ClosedPhasePrediction closedPhase;
  FormantCandidates candidates;  // the block's answer and the closed phase's, for the judgement on F1
};

}  // namespace vowelscope
