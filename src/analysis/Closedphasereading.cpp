#include "analysis/Closedphasereading.h"

#include <cmath>

namespace vowelscope {

namespace {
constexpr double kNearSource = 2.5;      // F1 below this many F0 lies where the source's shape moves it
constexpr double kSourceWidened = 80.0;  // Hz: an F1 this broad at a high pitch took in the source's shape
// From one voiced block to the next a voice's pitch moves by a few per cent at most (a fast rise of an octave in
// a fifth of a second: some 9 % a block); a larger step is another voice, or the pitch taken an octave off.
constexpr double kSameVoiceStep = 1.15;
constexpr double kSoftClosure = 7.0;     // dB from H1 to H2 of the source: a breathy voice, with no closed phase
constexpr double kSameAnswer = 0.14;     // log ratio: F1 and F2 within 15 % are the same vowel's
constexpr double kAgreed = 0.05;         // log ratio: two readings of one resonance within 5 % agree
constexpr double kLostLowEnd = -10.0;    // dB from H1 to H2 of the source: under it, no voice's but a high-pass's
}  // namespace

bool ClosedPhaseReading::Prepare(unsigned N) {
  Release();
  if (!closedPhase.Prepare(N)) return false;
  frameLength = N;
  return true;
}

void ClosedPhaseReading::Release() {
  closedPhase.Release();
  frameLength = 0;
  closedLast = false;
  asked = false;
  closedVoice = false;
  voicePitch = 0.0;
  answerF1 = answerF2 = takenF1 = takenB1 = 0.0;
  takenInVoice = refusedInVoice = 0;
}

void ClosedPhaseReading::NextBlock(double pitch) {
  const bool wasClosed = closedLast;
  closedLast = false;
  // A pause or a step of pitch no voice takes in one block begins another voice, which has to show the
  // source's hand again before its closed phase is asked.
  const bool same = pitch > 0.0 && voicePitch > 0.0 && pitch < kSameVoiceStep * voicePitch &&
                    voicePitch < kSameVoiceStep * pitch;
  if (!same) {
    closedVoice = false;
    takenInVoice = refusedInVoice = 0;
  }
  voicePitch = pitch > 0.0 ? pitch : 0.0;
  // The last block's answer from the closed phase speaks for this one only while the voice goes on.
  asked = wasClosed && closedVoice;
}

bool ClosedPhaseReading::Suspects(const double* bandwidths) const {
  return bandwidths[0] > kSourceWidened || closedVoice;
}

bool ClosedPhaseReading::NearSource(double pitch, double f1) {
  return pitch > 0.0 && f1 > 0.0 && f1 < kNearSource * pitch;
}

void ClosedPhaseReading::Read(const Block& block, double* frequencies, double* bandwidths, int count, bool suspect) {
  const double* frame = block.frame;
  const double pitch = block.pitch;
  const HarmonicLevels& levels = block.levels;
  SourcePhase* phases = block.phases;
  // Where the source moved F1 (`suspect`: the harmonic fit spread it over the harmonics either side, broader
  // than a tract's; linear prediction laid it on a harmonic; or some block of this voice was read from its
  // closed phase already). A recording whose band ends early has smeared each closure's excitation over the
  // samples around it, and the closed phase with it.
  if (!(frequencies[0] > 0.0 && frequencies[0] < kNearSource * pitch && (suspect || asked)))
    return;
  if (block.bandEnds) return;
  // A breathy voice never closes: by its source slope, H1 - H2 less what the resonances give them. Where F1
  // lies so near H1 or H2 that the answer's resonances cannot say (or say wrong), the closed phase's own
  // resonances are asked, and then the slope must be no more than the usual voice's.
  const double slope = levels.SourceSlope(pitch, frequencies, bandwidths, count);
  // That slope is measured under the answer's F1: an F1 laid a harmonic too high leaves H1's level to the
  // source, which then looks breathy. So on a high voice whose answer leaves the source's phases over H2 to H4
  // bent as no glottal pulse's are, the closed phase is still read, and judged by the phases (below).
  const bool soft = slope >= kSoftClosure;
  const SourcePhase::Frame measured{frame, static_cast<int>(frameLength), rate, pitch};
  double answerBend = 0.0;
  if (soft) {
    if (!phases || !phases->Measure(measured, 4)) return;
    answerBend = phases->Bend(frequencies, bandwidths, count);
    if (!(answerBend > SourcePhase::kPulseBends)) return;
  }
  double f[kMaxOrder], b[kMaxOrder];
  if (!closedPhase.Analyze(frame, pitch, {frequencies, bandwidths, count}, f, b, kMaxOrder)) {
    Hold(frequencies, bandwidths, count);
    return;
  }
  // No glottis gives its first harmonic this far under the second (the most pressed voice's is some 4 dB
  // under): the recording has lost its low end (a telephone line), and what rings on after each closure is
  // the edge of its filter, read as F1. Both answers must say so (or the block's say nothing): a closed
  // phase that read a narrow resonance beside H1 may say so alone.
  const double own = levels.SourceSlope(pitch, f, b, kMaxOrder, 1, true);
  if (own < kLostLowEnd && !(slope >= kLostLowEnd)) return;
  // (A voice read from its closed phase in the last block does not turn breathy where the slope cannot be told.)
  if (std::isnan(slope) && !asked && !(own < HarmonicLevels::kUsualSlope + HarmonicLevels::kUsualSpread)) {
    Hold(frequencies, bandwidths, count);
    return;
  }
  // Against a slope that says breathy, the closed phase's own resonances must leave the source a closing voice's
  // slope, a pulse's bend, that bend clearly nearer a pulse's than the answer's, and a pulse's relative phase of
  // H2 to H1. A lax voice, whose closed phase reads F1 low, has a low F1 explain its strong H1 as well, so the
  // slope alone would let it in; but the phases of H2 to H4 turn across F1 and F2, and such a reading leaves them
  // bent as no pulse is. Where something other than the tract turns the phases (a telephone line's filter near
  // H1, a tract of parallel branches), neither reading leaves the source a pulse's phases, and the spectrum's
  // answer stays.
  if (soft) {
    const double bend = phases->Bend(f, b, kMaxOrder);
    if (!(own < kSoftClosure && bend < SourcePhase::kPulseBends && bend + SourcePhase::kPhaseMargin < answerBend))
      return;
    if (!phases->Measure(measured)) return;
    phases->LearnPolarity(frequencies, bandwidths, count);
    if (!(phases->Relative(f, b, kMaxOrder) < SourcePhase::kPulseFits)) return;
  }
  candidates.Clear();
  candidates.Take(frequencies, bandwidths, count);
  candidates.Take(f, b, kMaxOrder);
  // Only its F1 is taken: the closed phase mends F1, the spectrum reads the rest as well (in a room, the
  // reflections that ring on into the closed phase move its F2).
  if (!FormantCandidates::Mends(candidates.At(0), candidates.At(1), pitch)) {
    Hold(frequencies, bandwidths, count);
    return;
  }
  Take(candidates.At(1).f[0], candidates.At(1).b[0], frequencies, bandwidths);
}

void ClosedPhaseReading::Take(double f1, double b1, double* frequencies, double* bandwidths) {
  ++takenInVoice;
  answerF1 = frequencies[0];
  answerF2 = frequencies[1];
  takenF1 = f1;
  takenB1 = b1;
  frequencies[0] = f1;
  bandwidths[0] = b1;
  closedLast = true;
  closedVoice = true;
}

void ClosedPhaseReading::Hold(double* frequencies, double* bandwidths, int count) {
  // Only while the closed phase reads most of the voice's blocks (where it refuses most, the few it took are as
  // likely its mistakes), in the voice whose last block it read, where it mended the answer (an F1 it merely
  // confirmed leaves the later steps their say), and while the answer is still that vowel's.
  ++refusedInVoice;
  if (refusedInVoice > takenInVoice) return;
  if (!(asked && count >= 2 && answerF1 > 0.0 && answerF2 > 0.0 && frequencies[0] > 0.0 && frequencies[1] > 0.0))
    return;
  if (!(std::fabs(std::log(takenF1 / answerF1)) >= kAgreed)) return;
  if (!(std::fabs(std::log(frequencies[0] / answerF1)) < kSameAnswer &&
        std::fabs(std::log(frequencies[1] / answerF2)) < kSameAnswer))
    return;
  frequencies[0] = takenF1;
  bandwidths[0] = takenB1;
  closedLast = true;
}

}  // namespace vowelscope
