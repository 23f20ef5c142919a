#pragma once
// Formants that are right for low and high voices alike, from one 25 ms frame.
//
// Linear prediction from the autocorrelation fits the all-pole model to the whole short-time spectrum. For a
// man's voice, with harmonics about 100 Hz apart, that spectrum is close to the vocal tract's envelope and a
// model of order 14 (seven resonances below 5.5 kHz: four or five formants, the glottal slope and spare)
// finds F1 and F2 within a few per cent. For a woman's or a child's voice the harmonics lie 200-350 Hz
// apart, so the spectrum is a comb: the autocorrelation is the envelope's aliased by the period, the model
// lays its poles on single harmonics, and F1 comes out 10-25 % off (the /i/, /u/ and /o/ of women), or two
// poles take the F1 and F2 places at once (a child's /a/ at order 16). No order fixes that.
//
// So each frame first gets a pitch, from its autocorrelation divided by the window's own (BlockPitch; a voice's
// first periodic frame also by the correlation coefficient, which a loud pulse at a long lag cannot flatter,
// or a child's onset is read at a half or a third of its pitch and taken to the low path). Where the search
// takes a shorter lag than its best peak, the higher pitch stands only if the spectrum the block has holds
// next to no power at the lower pitch's harmonics between every second, third or fifth (HarmonicSpacing): a
// voice with F1 on its second harmonic and a weak first correlates at half its period nearly as well as at its
// period, and read an octave high it fits only its even harmonics and takes F3 for F2; a man on a telephone
// line, his first harmonics gone and F1 ruling what is left, correlates at the lag of the harmonic nearest F1
// as well, and read at three or five times his pitch the fit had that one harmonic about F1. On a recording
// known to have lost its low end (LowCut) the search also passes over a longer lag at a multiple of the one it
// takes when that comes within 10 % of it, for the spectrum to judge. A frame that is
// clearly periodic with F0 above about 165 Hz is modelled by discrete all-pole modelling: the all-pole
// model is fitted only to the spectrum at the harmonics, the only places where a periodic sound says
// anything about its envelope, by minimising the Itakura-Saito distance between the model and those
// samples (DiscreteAllPole, Discreteallpole.h, which keeps the block's peaks for every fit made to them).
// Its order is 9: four resonances and one real pole for the tilt that is left of the glottal pulse, which an
// even order would spend a resonance on. Every other frame, low voices, unvoiced and doubtful ones, is analysed by
// linear prediction of order 14 of the frame lifted once more than the user's pre-emphasis (by 0.8): what
// is left of the glottal pulse's low hump otherwise pulls F1 onto the harmonic below it. Resonances are
// taken from the upper half of the z-plane, so a root without its conjugate cannot shift the pairs, and
// the formants are the resonances narrower than the maximum bandwidth, in ascending order.
//
// Four resonances are one model of one spectral shape, and a voice of another making breaks it (merging F1
// and F2, or F2 and F3, or reading a breathy voice's F1 low); each such fault leaves a mark in the answer
// itself, and FormantCandidates (Formantcandidates.h) counts those marks and chooses among the answers. A
// block without a mark keeps the four resonances. A doubtful one gets more models of the same frame: linear
// prediction as on the low path while the harmonics are still dense enough for it (below 220 Hz), and, when
// that answer is doubtful too, the harmonic fit with five resonances (order 11), less any pole pair broader than
// its own frequency: that has no peak, and is the fit's spare resonance spent on a breathy voice's strong first
// harmonic, which counted as F1 made the four's F1 look like half of a split formant. The five spend it under a
// sharp F1 too where the four merged a weak F2 with a strong F3 beside it (formant levels that are not a cascade's,
// with the zero a parallel sum puts between them): a broad resonance well under the four's F1 beside a broad one at
// it looked like a split F1 and tied the five with the four, whose F2 was F3. So where the four's only doubt is a
// resonance missing above such an F1, far under their F2, and the five find more resonances above it than the four
// do, that broad one is left out of the five as well; the F1 the five read beside it is pulled up by it, so the
// four's F1 is kept with the five's F2 and F3. Formants side by side also fill the valley between F1 and F2 (their
// branches add there), and the five may spend a resonance on it, as broad as no tract's F2 and far under it, with
// the four's F1 and F2 either side: taken for F2, it read a child's /u/ F2 at 700 Hz, so it is left out too
// (FormantCandidates::LeaveOutSpareBetween), and as beside the spare below, the four's F1 is kept: with that broad
// resonance over its upper flank the five read that /u/'s F1 a fifth low, the four a tenth. A block whose answer is
// sure is remembered and the next one follows it: a broad answer that moves F1 or F2 more than 15 % from it
// asks the wider model too. So does a high voice's answer that may have merged F1 and F2 although it shows no
// doubt: where F1 and F2 lie between the first three harmonics (a soprano's /o/), the four put one pole between
// them and F3 in the F2 place, and the answer, fewer than three resonances below 3.5 kHz with F2 within four
// times F1, looks like a front vowel's, which it cannot be (a front vowel's F2 lies far above its low F1); the
// wider model finds the two, and its evidence of the merge decides. Nor does the low path follow (its further
// lift stays its answer). An F1 near or below the first harmonic (a child's /i/ or /u/ at 300-400 Hz, pressed
// or breathy) can slip between the harmonics so that no model of them has an F1 at all and F2 takes its place
// (seven times the true F1); linear prediction of the frame still sees it, so such a block asks it at any pitch.
//
// What no choice among fits to the spectrum mends is the source's own shape at the lowest harmonics: a pressed
// voice's weak first harmonic reads F1 high, a breathy voice's strong one reads it low, because two or three
// harmonics around F1 cannot tell the source's hump from the resonance. The time domain can: between a glottal
// closure and the next opening the sound is the tract's free ringing. So where the answer shows the source's hand
// (on the harmonic path an F1 below 2.5 F0 broader than a tract's, on the low path any F1 there), F1 is read again
// from the closed phases, and taken where the voice has one and the reading passes its gates
// (ClosedPhaseReading, Closedphasereading.h, says when it is asked and when its answer is taken, and why).
//
// What the levels of a breathy voice's harmonics hide, their phases show. Such a source lifts its first harmonic
// alone, 10 to 15 dB above the second with only a gentle slope after it; no low-order model of the source makes
// that step, so the fit lays F1 between H1 and H2 to make it, while the same fit without H1 reads it between H2
// and H3. The levels cannot choose (a resonance between H1 and H2 lifts H1 as well); the phases can, because the
// tract is minimum-phase and turns by half a turn across each resonance, while a glottal pulse keeps the
// relative phase of H2 to H1 and the bend of the phases over H2 to H4 close to fixed values (SourcePhase,
// Sourcephase.h). So where the answer lays F1 between H1 and H2 (clear of H1, whose phase a resonance on it turns as
// one above H2 would) and its resonances leave the source no pulse's bend (a breathy voice's wrong F1 may leave it a
// pulse's relative phase all the same), the fit without H1 is made (whether or not H1 stands above H2: a laxer voice's
// fit may lay F1 there too, with F2 half a harmonic low beside it); its F1 is taken when its resonances leave the
// source a pulse's relative phase of H2 to H1, clearly better than the answer's do (or, where both leave it near a
// pulse's, as a broad F1 between H1 and H2 does, a pulse's bend where the answer's is clearly not, F1 let be narrower
// than either fit read it: the fit places an F1 among the first harmonics but holds its width no better, and a breathy
// woman's /o/ read without H1 in its place but several times as wide bent the phases as far as the wrong F1 did, so
// that the vowel read a fifth low; where her F2 by H4 was read a few per cent off as well, no width of F1 gave a
// pulse's bend, so both readings are then judged with F2 let lie within the half spacing the fit cannot place it
// closer than, where the wrong F1 still bends the phases far from a pulse's), and bend H2 to H4 no further from a
// pulse's (a telephone line's filter turns H1's phase and fools the first test alone). The polarity the relative
// phase needs is learnt over the recording from the harmonics above the fourth. A resonance narrower than the
// harmonics' spacing turns the phase of a harmonic beside it by up to half a turn within its own width, and the fit
// places it no closer than half a spacing: a woman's /o/ at 225 Hz has F2 by H4, and an F2 read a few per cent off
// bent H2 to H4 as far as a wrong F1 does. So the bend that may veto the reading without H1 is the least its
// resonances after F1 leave within that half spacing (SourcePhase::LeastBend), and the reading passes where that can
// be a pulse's or is no further from one than the answer's least; the answer's doubt is judged on its bend as read,
// since within that half spacing a narrow F2 beside a harmonic can bend the phases almost any way and would excuse its
// wrong F1 as well. Only F1 is taken: the rest of the answer does not hang on H1. A recording whose band ends early is
// left alone, as it is by the closed phase.
//
// Where F1 truly lies between H1 and H2 (a breathy child's /i/ or /u/), no reading of one block's harmonics has
// it: the fit lays F1 towards the strong H1, lower the more H1 stands out, and nothing in the block tells the
// source's lift of H1 from the resonance's. A speaker's voice quality changes slowly, though, and her vowels with
// F1 well above H2 (an /a/, an /e/) show that lift plainly: there H1 - H2 less what the block's resonances give
// them is the source's (and the recording's) own. So the analysis learns it over the take (SourceLift,
// Sourcelift.h), and a block whose answer lays F1 between H1 and H2 is fitted again with H1 lowered by as much as
// the learnt difference stands above the one at which such an F1 reads right; its F1 is taken where it moves up
// and stays below where a teaching vowel's F1 lies (F1 that high would have shown itself in the first fit). A
// take that has not yet shown such a vowel, a pressed or bright voice, and a recording whose band ends early read
// as before; a long pause, or seconds without a vowel that teaches, forget what was learnt, and a voice far from
// the pitch it was learnt at (another speaker) is not corrected by it.
//
// That half spacing is an error of its own where F2 is that narrow: a woman's /o/ read F2 by H4, as often on H4's
// far side as on its own (6 to 9 % low), a child's /o/ at 400 Hz by H3. The phases say which side: where the
// answer's F2 is narrower than the spacing and lies by a harmonic (within three tenths of a spacing; midway between
// two, both their levels hold it), the phases of the harmonics about it are measured (those of the pair of triples
// that an F1 or F3 read a little off does not bend, and with F2's width free as well where it lies by H4 or above),
// and F2 moves, within half a spacing, to where the source keeps a pulse's bends over those harmonics, if it then
// does and clearly did not as read, and the place is not at the end of that half spacing (there the phases ask for
// more than the levels can be off: an F1 read off beside the harmonics used bends them too, as a child's /o/ with
// F1 read 15 % high showed; SourcePhase::PlaceNarrow). Only F2 moves, and only in what the block gives: the next
// block's choice among fits to the levels follows the levels' own answer. Not where the band ends early.
// An F2 the levels read as wide as the spacing or wider they have not resolved at all: a child's /u/ at 400 Hz through
// a parallel tract has F2 1800 Hz 97 Hz wide between H4 and H5, about 10 dB lower against F1 than a cascade gives it,
// with the zero the parallel sum puts just above it; the harmonics show only a shoulder, and the fit read one
// resonance 1600 Hz and 430 Hz wide in every block (9.5 % low). No refit of the levels places it better (with F2 held
// narrow at each place the phases allow, the best fit lay 2 to 4 % low, and the refits cost the live block more than
// it can spare). Held at a tract's width, though, such an F2 turns the phases of the harmonics about it as the narrow
// one does, so where the place read leaves the source no pulse's bends at either width, F2 moves within half a
// spacing (short of its ends) to where held narrow it leaves a pulse's (SourcePhase::PlaceHeld): 1 % low for that /u/.
//
// A recording may hold less than this rate's band: a file kept at 8 kHz (a call, a voice memo) has nothing
// above 4 kHz. Fitted up to 5.3 kHz, the four resonances spent one on that cliff (a pole 15 Hz wide on the
// edge) and read a woman's F1 a fifth to a half high. So the analysis learns the top of the band the
// recording holds from the blocks' spectra (RecordingBand: a drop to the converter's noise floor far steeper
// than any voice's, seen in three spectra), and the harmonic fit leaves out the harmonics above
// it. Four resonances are then more than such a band holds (it ends below F3's range, at 3.6-3.7 kHz for an
// 8 kHz file), so the wider model is asked there only when the four leave one of F1 to F3 out of the band or
// read no F1: otherwise it has nothing to find, and it spends its spare resonances on a pole a few tens of
// hertz wide on the band's top harmonics, pulling F1 and F2 a tenth low (a child's /a/), where the narrower
// F2 that results escapes the split mark. A full-band voice shows no such drop and reads as before.
//
// The bottom of the band is not learnt as a place: a telephone line's filter at 300 Hz takes 3 to 19 dB off
// a woman's first harmonic, as much as a pressed voice's own weak one differs from a breathy one's, so at
// her pitch it cannot be told from the voice; and leaving out the harmonics below it leaves F1 without the
// harmonic it is read from. A man's voice shows the cut plainly, though, and there linear prediction spends
// a broad resonance beside F1 on the cut's edge: the low path takes it out (LowCut, judged on every
// low-pitched spectrum, every fifth block, except one whose pitch is a half or a third of the voice's: its
// "first harmonic" is a trough, not a harmonic the line could have taken).
//
// Linear prediction is all poles, and a tract is not always: where formants add side by side, or a nasal or
// subglottal branch couples in, a zero beside F1 makes the spectrum fall away on one side faster than a pole pair
// falls, and the model, matching that side, moves F1 the other way and spreads it (a man's /e/ a tenth high). A
// man's harmonics are dense enough to show the peak themselves, so where the strongest harmonic near the low path's
// F1, from the fourth up, stands clear of both neighbours and the parabola through the three puts the peak on the
// other side of it from the model's F1, F1 is read from the harmonics (HarmonicPeak, Harmonicpeak.h). A woman's
// harmonics lie too far apart for that: between two of them a zero moves their levels more than F1 does. But a
// trough below her F1 shows as a harmonic lying far under the harmonic fit, and there the levels are fitted again
// with one zero pair beside that harmonic, and F1 is read from that model where it fits them clearly better
// (HarmonicZero, Harmoniczero.h; only where no later reading replaced the fit's F1, and not where the band ends early).
//
// That lift was set for a voice of the usual slope, and recordings differ by some 6 dB per octave either
// way (breathy or pressed voice, a bright headset, a low-passed file): a brighter man's voice read his low
// F1 a fifth high. So the low path follows the recording's slope: on the blocks that have a power spectrum
// the first two harmonics' level difference, less what the block's own formants give them, is the
// source's slope over that octave (about 2.4 dB for the usual voice); smoothed across blocks, what lies
// beyond a dead zone round the usual value is undone by one more first-order section, a zero for a darker
// sound, a pole for a brighter one, whose slope over the same octave matches it. A voice of the usual
// slope keeps the usual lift.
//
// The lifts also lift whatever noise fills the top of the spectrum: the user's pre-emphasis and the further lift
// together raise 5 kHz some 48 dB over a man's first harmonic, so a room's floor that lies far under the voice
// outweighs a breathy voice's weak F2 once lifted (a man's /o/ with F2 25 dB under F1 read F3 in F2's place), and in
// white noise its poles crowd F1 out or merge it with F2. Under a voice the floor cannot be told from aspiration or
// echo in the gaps between harmonics; in the pauses it is all there is. So the analysis learns it there (NoiseFloor:
// blocks without a pitch, averaged over the quietest that agree; the silence before a take's first word is enough),
// and once it knows one, it takes it off before the model sees the spectrum: the low path predicts from the frame's
// power spectrum through the same lifts, each bin keeping the share of it that stands above three times the floor (a
// bin of noise alone seldom lies higher), judged on the bins around it lest lone bins of noise stand out as peaks,
// and never less than a hundredth of the floor. That hundredth is the noise's, so on the low path's own answer it
// takes the user's pre-emphasis alone, not the further lift and the followed slope, which are the source's: lifted as
// the voice is, the floor kept where white noise hides the voice rose at the top of the spectrum far above a back
// vowel's weak F2 on F1's shoulder, and the poles spent there left F3 in F2's place (a man's /o/ or /u/). The
// harmonic fit takes the floor off each harmonic's peak, a harmonic the floor hides keeping a third of the floor's
// level (the fit follows a deep valley as it follows a peak). But where the floor hides a steep top, the hidden
// harmonics lie as a flat top, the fit loses F4 to it, and the F1 it spread over the harmonics either side (a sign
// that the source moved it, which asks the closed phase) comes out as narrow as a tract's at the same place: a man's
// /i/ at 165 Hz whose F1 the fit lays above H2 reads a quarter high under any floor, where clean the closed phase
// reads it right. So where the closed phase would read the answer and a top the floor hides lies above F3, the
// same fit to the harmonics below that top judges the width. Where the lifted floor lies 30 dB under the lifted
// frame, or none was learnt (a clean recording's pauses are digital silence), the frame is used as it is. The closed
// phase is told the floor as well: lifted by its pre-emphasis and inverse filter, the noise fills the residual in
// which it looks for the closures, and it would refuse nearly every block (ClosedPhasePrediction::SetNoise). What
// noise is left can still crowd the poles, so a low-path block whose F1 is missing (above 1300 Hz, where no vowel has
// it) or broad, or which lacks F1 or F2 below 4.2 kHz, is checked the same way against linear prediction of the frame
// with the user's pre-emphasis alone, and the answer with fewer doubts is kept (on a tie, as above). Noise under the
// voice lifts as well: a breathy voice's aspiration, some 20 dB under it, lifted so far that the prediction spread F1
// wider than any formant kept, and F2 and F3 took the F1 and F2 places in an answer that looked sure. Its roots still
// show it, a resonance below the answer's F1 left out for its width, so such a block is checked too; there the other
// answer wins a tie when it has a sharp resonance below the answer's F1 and the answer's F1 and F2 are its F2 and F3.
//
// The analysis runs on the capture thread for every 25 ms block; it takes well under half the time of the
// fixed order 16 (the further models run only on the doubtful blocks), because each stage reuses what the
// last block found:
// - pitch (BlockPitch): the lags within 8 % of the last block's period and around half of it (a voice that jumps an
//   octave up), by direct sums; every fifth block, and whenever that finds no period, every lag, from the
//   power spectrum by one more transform (a real transform of 512 points as a complex one of 256); the
//   correlation coefficient of the periodic peaks only on a voice's first frame;
// - the harmonic spectrum: that same power spectrum, with the pre-emphasis applied as its power gain;
// - the roots: the Aberth-Ehrlich iteration from the last roots of the same order (WarmRoots), which
//   gives the roots of the standard search within far less than 0.01 Hz.
//
// All work arrays are allocated by Prepare: Analyze allocates nothing and runs on the capture thread.

#include <cstdint>
#include <vector>

#include "analysis/Blockpitch.h"
#include "analysis/Closedphasereading.h"
#include "analysis/Complexnumber.h"
#include "analysis/Discreteallpole.h"
#include "analysis/Formantcandidates.h"
#include "analysis/Harmoniclevels.h"
#include "analysis/Lowcut.h"
#include "analysis/Noisefloor.h"
#include "analysis/Realtransform.h"
#include "analysis/Recordingband.h"
#include "analysis/Sourcelift.h"
#include "analysis/Sourcephase.h"
#include "analysis/Warmroots.h"

namespace vowelscope {

class HarmonicFormants {
 public:
  static constexpr int kLowOrder = 14;
  static constexpr int kHighOrder = 9;
  static constexpr int kMaxOrder = 14;

  // Allocates for frames of N samples; false, with nothing allocated, when that fails.
  bool Prepare(unsigned N);
  void Release();
  bool IsPrepared() const { return frameLength > 0; }

  // One windowed frame of N doubles on the integer sample scale: fills up to `count` formants (Hz) and
  // their bandwidths in ascending frequency and 0 after them. preEmphasis is that of the low-voice path.
  void Analyze(const double* frame, double sampleRate, double preEmphasis, double maxBandwidth, double* frequencies,
               double* bandwidths, int count);

  // The pitch of the last frame, Hz, or 0 when it was not taken as periodic; and whether it took the
  // harmonic path.
  double LastPitch() const { return lastPitch; }
  bool LastWasHarmonic() const { return lastHarmonic; }

  // Whether the low path follows the recording's slope (on unless turned off, for comparison), and the
  // smoothed slope it follows: dB over the octave F0 .. 2 F0 beyond the usual voice's, + darker.
  void SetFollowTilt(bool on) { followTilt = on; }
  // Whether each block chooses among several models (on unless turned off, for comparison): off, the high
  // path fits four resonances only, as it used to.
  void SetChooseModel(bool on) { chooseModel = on; }
  double TiltExcess() const { return tiltExcess; }
  // Hz: the top of the band the recording holds as learnt so far (see RecordingBand), 0 for none; the
  // harmonic fit leaves out what lies above it.
  double BandTop() const { return band.Top(); }
  // Whether the recording has lost its low end, as learnt so far (see LowCut).
  bool LowEndCut() const { return lowCut.Cut(); }
  // Whether a block whose F1 lies among the first harmonics is read again from its closed phases (on unless
  // turned off, for comparison; only with the choice among models on).
  void SetClosedPhase(bool on) { useClosedPhase = on; }
  // Whether a block whose F1 lies below the second harmonic is read again without the first harmonic, the
  // phases choosing (see SourcePhase; on unless turned off, for comparison; only with the choice on).
  void SetSourcePhase(bool on) { useSourcePhase = on; }
  // Whether a block whose F1 lies between the first two harmonics is fitted again with the first lowered by the
  // lift the speaker's source was learnt to give it (see SourceLift; on unless turned off, for comparison; only
  // with the choice on).
  void SetSourceLift(bool on) { useSourceLift = on; }

 private:
  // The block's formants: Analyze less remembering the answer for the next block.
  void Fit(const double* frame, double* frequencies, double* bandwidths, int count);
  double Pitch(const double* frame);
  // The pitch searched over every lag, from the power spectrum it leaves for the harmonic peaks.
  double FullPitch(const double* frame);
  // Whether the recording has lost its low end, from this low voice's spectrum (see LowCut).
  void LearnLowCut(double pitch);
  // Whether the fit to the harmonics below a top the recording's floor hides spreads F1 as the closed phase's
  // request asks (see the essay's paragraph on the floor), where the whole fit's F1 does not.
  bool WidenedUnderFloor(double pitch, const double* frequencies, int count);
  void PowerSpectrum(const double* frame);
  bool HarmonicPeaks(double pitch);
  // The harmonics' levels in this frame's power spectrum (only once it holds one).
  HarmonicLevels Levels() const { return HarmonicLevels(power.data(), work.size(), sampleRate); }
  void FollowTilt(double pitch, const double* frequencies, const double* bandwidths, int count);
  void UndoTilt(double pitch);
  // The coefficient of the section that undoes the slope followed so far (see UndoTilt), 0 for none.
  double TiltSection(double pitch) const;
  // With a noise floor learnt where the voice paused: the autocorrelation at lags 0 .. kLowOrder into `sums` of
  // the frame's lifted power spectrum with the lifted floor taken off. False where there is no floor, or where
  // it lies so far under the lifted frame that the frame is used as it is.
  bool LiftedLessFloor(const double* frame, bool lift, bool undo, double* sums);
  // The resonances (see Resonances) of the all-pole fit of order p to the harmonic peaks `use` names into
  // frequencies and bandwidths; false, leaving them as they were, where the fit fails.
  bool FitHarmonics(int p, DiscreteAllPole::Use use, double* frequencies, double* bandwidths, int count = kMaxOrder);
  // The harmonic fit's wider model for doubtful blocks: five resonances and the real pole.
  static constexpr int kWideOrder = 11;
  // Replace the block's answer in frequencies and bandwidths by another model's when that one has fewer
  // doubts: on the harmonic path linear prediction and the wider harmonic fit, on the low path linear
  // prediction without the further lift.
  void Choose(const double* frame, double pitch, double* frequencies, double* bandwidths, int count);
  // The closed phase's F1 in place of the block's where it is asked (`suspect`, see ClosedPhaseReading) and
  // taken.
  void ReadClosedPhase(const double* frame, double pitch, double* frequencies, double* bandwidths, int count,
                       bool suspect);
  // The fit without the first harmonic in place of the block's F1, where the answer lays F1 below the second
  // harmonic in a voice that may be breathy and the harmonics' phases bear that reading out better.
  void FirstHarmonic(const double* frame, double pitch, double* frequencies, double* bandwidths, int count);
  // The floor learnt in the pauses as the closed phase reads noise (see ClosedPhasePrediction::SetNoise), null
  // while none is known; worked out again only after a pause changed it.
  const double* FloorLags();
  // Learns the speaker's lift of the first harmonic from a block whose F1 lies well above the second, or takes
  // F1 from the fit with the first harmonic lowered by it where F1 lies between the two.
  void SpeakersLift(double pitch, double* frequencies, double* bandwidths, int count);
  // F1 from the fit with a zero pair beside a harmonic below F1 that lies far under the all-pole fit, where that
  // fits the harmonics clearly better (see HarmonicZero).
  void ZeroBeside(double pitch, double* frequencies, double* bandwidths, int count);
  // An F2 read as wide as the harmonics' spacing or wider, placed where the phases bear out a tract's F2 there
  // (SourcePhase::PlaceHeld).
  void PlaceBroad(double pitch, double* frequencies, const double* bandwidths, int count);
  void ChooseLow(const double* frame, double pitch, double* frequencies, double* bandwidths, int count);
  // What the low path does beyond the user's pre-emphasis: `lift` the frame once more and, with `undo`, undo the
  // slope followed so far; `follow`: this is the block's answer, so the slope it measures is followed (a further
  // model for a doubtful block leaves that alone). None of them: the user's pre-emphasis alone.
  struct LowLifts {
    bool follow = false;
    bool lift = false;
    bool undo = false;
  };
  static constexpr LowLifts kLowAnswer{.follow = true, .lift = true, .undo = true};
  // Linear prediction of the frame pre-emphasised and lifted as `lifts` says. False, with zeros, when it fails.
  bool LowPath(const double* frame, double pitch, LowLifts lifts, double* frequencies, double* bandwidths, int count);
  // The resonances of 1 / A, A's coefficients[0 .. p], narrower than maxBandwidth, ascending, 0 after them.
  void Resonances(int p, const double* coefficients, double* frequencies, double* bandwidths, int count);

  unsigned frameLength = 0;
  // The caller's settings for the frame being analysed (see Analyze), which every step of it reads.
  double sampleRate = 0.0;
  double preEmphasis = 0.0;   // the low path's
  double maxBandwidth = 0.0;  // Hz: a broader resonance is no formant
  double lastPitch = 0.0;
  bool lastHarmonic = false;
  bool followTilt = true;
  bool chooseModel = true;
  bool useClosedPhase = true;
  bool useSourcePhase = true;
  bool useSourceLift = true;
  FormantCandidates candidates;  // the models' answers for a doubtful block, and the last sure answer
  double tiltExcess = 0.0;  // smoothed source slope beyond the usual, dB per octave, + darker
  double tiltPitch = 0.0;   // the pitch of the last periodic low-path block, Hz
  bool haveSpectrum = false;  // `power` holds this frame's spectrum
  std::vector<double> centred;            // the frame less its offset, which every step reads
  std::vector<double> work;               // padded frame, power sequence, pre-emphasised frame
  RealTransform transform;                // of the padded frame, and of its power for the correlation
  std::vector<double> power;        // the frame's power spectrum, bins 0 .. size / 2
  std::vector<double> emphasis;     // the power gain of the harmonic path's pre-emphasis per bin
  DiscreteAllPole harmonicFit;      // the block's harmonic peaks and the all-pole fits to them
  std::vector<double> r, a;         // the low path's autocorrelation and prediction
  std::vector<double> lagCosine;  // row per lag 0 .. kLowOrder: the weight of each power bin in it
  std::vector<double> lifted;     // a bin's power gain through the low path's lifts, then the lifted power
  std::vector<ComplexNumber> roots;
  WarmRoots rootFinder;
  BlockPitch pitchSearch;  // the frame's pitch, near the last block's or over every lag
  RecordingBand band;  // where the recording's own band ends
  LowCut lowCut;       // whether it has lost its low end
  ClosedPhaseReading closedReading;  // when F1 is read from the closed phases instead
  NoiseFloor noiseFloor;  // the recording's floor, learnt in its pauses
  double floorLags[ClosedPhasePrediction::kNoiseLags] = {};  // its autocorrelation per sample, see FloorLags
  bool floorLagsFresh = false;
  SourcePhase sourcePhase;
  SourceLift sourceLift;  // how far the speaker's source lifts the first harmonic
  double fitCoefficients[kHighOrder + 1] = {};  // the block's all-pole fit to the harmonics
  std::uint64_t hiddenPeaks = 0;  // bit k: the floor hid peak k (DiscreteAllPole::kMostPeaks <= 64)
};

}  // namespace vowelscope
