#pragma once
// One pitch per frame through a run of frames. Each frame offers a few candidate periods and the
// possibility that it is not voiced at all; taken alone, the strongest period is now and then a multiple
// of the true one (a subharmonic whose peak happens to be a little higher), and a track that follows the
// frame-by-frame winner jumps an octave down and back, or flickers in and out of voice. The path weighs
// every candidate's strength, with a small premium per octave of frequency (of two near-equal peaks the
// higher frequency is the period, the lower one its multiple) and less any penalty the voicing checks
// gave it, against a cost for every octave the pitch moves from one frame to the next and a cost for
// every change between voiced and unvoiced, and keeps the sequence with the best total (a Viterbi
// search). Glides and vibrato move a few cents per frame and cost next to nothing; a lone octave jump
// costs more than it gains, and so does a lone voiced frame in a pause.
// Runs on the worker thread of the F0 pass.

#include <cstdint>
#include <vector>

#include "analysis/Pitchcandidates.h"

namespace vowelscope {

class PitchPath {
 public:
  static constexpr double kHighFrequencyBias = 0.00008;  // the score's premium per Hz of the frequency
  static constexpr double kOctavePremium = 0.04;         // strength per octave of frequency

  // frameSeconds scales the jump and voicing costs so that a change per second costs the same at any
  // frame shift.
  PitchPath(double sampleRate, double frameSeconds);

  // Strength of a candidate alone: its correlation, the frequency bias of the score and the octave
  // premium, less its penalty.
  double Strength(const PitchCandidate& candidate) const;

  // Appends a frame with its candidates (up to kMaxCandidates are used) and the strength of its
  // unvoiced candidate, on the scale of the correlations (the voicing threshold, more for a quiet
  // frame). Without `unvoiced` the frame is voiced, and needs a candidate.
  void Add(const PitchCandidate* candidates, unsigned count, double unvoiced);
  void Add(const PitchCandidate* candidates, unsigned count);
  unsigned Frames() const { return static_cast<unsigned>(counts.size()); }

  // The chosen candidate of every frame of the run, in order, a lag of 0 for an unvoiced frame; the run
  // is then empty again.
  void Finish(std::vector<PitchCandidate>& chosen);

 private:
  double Strength(const PitchCandidate& candidate, double logFrequency) const;

  struct Node {
    PitchCandidate candidate;  // lag 0: the unvoiced candidate
    double logFrequency = 0.0;
    double total = 0.0;  // best total of a path ending here
    uint8_t from = 0;    // the node of the previous frame on that path
  };

  double sampleRate;
  double jumpCost;     // per octave between neighbouring frames
  double voicingCost;  // per change between voiced and unvoiced
  std::vector<Node> nodes;      // kStride per frame
  std::vector<uint8_t> counts;  // nodes per frame
};

}  // namespace vowelscope
