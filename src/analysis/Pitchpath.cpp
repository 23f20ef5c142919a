/*
 * Finds one pitch per frame with a Viterbi search, with the caller feeding frames through Add in
 * order and then calling Finish once. Add stores each frame's nodes in a fixed block of kStride
 * slots. Each node keeps the best total of any path ending at it and the previous frame's node
 * that gave it, so Add only looks back one frame. Finish takes the best node of the last frame,
 * follows the from links back to the first frame, and then empties the run.
 */
#include "analysis/Pitchpath.h"

#include <cmath>
#include <limits>

namespace vowelscope {

namespace {

// One slot per candidate plus the unvoiced node, which is at most 7, so a node index fits in the
// uint8_t fields.
constexpr unsigned kStride = PitchCandidateFinder::kMaxCandidates + 1;  // the candidates and the unvoiced one
constexpr double kJumpCostPer10ms = 0.35;       // cost per octave moved between frames 10 ms apart
constexpr double kVoicingCostPer10ms = 0.14;    // cost of a change between voiced and unvoiced, 10 ms apart

}  // namespace

// The costs are per frame and scale inversely with the frame shift: at 5 ms frames an octave costs
// 0.35 * 0.01 / 0.005 = 0.7. A frameSeconds of zero or less is treated as 10 ms.
PitchPath::PitchPath(double sampleRate, double frameSeconds)
    : sampleRate(sampleRate),
      jumpCost(kJumpCostPer10ms * 0.01 / (frameSeconds > 0.0 ? frameSeconds : 0.01)),
      voicingCost(kVoicingCostPer10ms * 0.01 / (frameSeconds > 0.0 ? frameSeconds : 0.01)) {}

double PitchPath::Strength(const PitchCandidate& candidate) const {
  return Strength(candidate, std::log2(sampleRate / candidate.lag));
}

double PitchPath::Strength(const PitchCandidate& candidate, double logFrequency) const {
  return candidate.correlation + kHighFrequencyBias * sampleRate / candidate.lag + kOctavePremium * logFrequency -
         candidate.penalty;
}

void PitchPath::Add(const PitchCandidate* candidates, unsigned count) {
  // Passing an unvoiced strength of minus infinity adds no unvoiced node, and a frame with no
  // candidates adds nothing at all.
  if (count > 0) Add(candidates, count, -std::numeric_limits<double>::infinity());
}

void PitchPath::Add(const PitchCandidate* candidates, unsigned count, double unvoiced) {
  // Candidates beyond kMaxCandidates are ignored so the frame fits its block.
  if (count > kStride - 1) count = kStride - 1;
  const bool canBeUnvoiced = unvoiced > -std::numeric_limits<double>::infinity();
  if (count == 0 && !canBeUnvoiced) return;
  // The frame's index is the number of frames already stored, and its block is appended to nodes.
  const size_t frame = counts.size();
  nodes.resize((frame + 1) * kStride);
  Node* here = nodes.data() + frame * kStride;
  const Node* before = frame > 0 ? here - kStride : nullptr;
  const unsigned beforeCount = frame > 0 ? counts[frame - 1] : 0;

  // The unvoiced candidate competes with the frame's correlations: it is given the premiums of the
  // strongest candidate, so that voicing is decided by that candidate's correlation alone.
  unsigned total = 0;
  double premiums = 0.0;
  double strongest = -std::numeric_limits<double>::infinity();
  for (unsigned k = 0; k < count; ++k) {
    Node& node = here[total++];
    node.candidate = candidates[k];
    node.logFrequency = std::log2(sampleRate / candidates[k].lag);
    const double s = Strength(node.candidate, node.logFrequency);
    if (s > strongest) {
      strongest = s;
      // This is the strongest candidate's frequency bias and octave premium without its
      // correlation or penalty.
      premiums = s - candidates[k].correlation + candidates[k].penalty;
    }
  }
  if (canBeUnvoiced) {
    Node& node = here[total++];
    node.candidate = PitchCandidate{};
    // A lag of 0 marks the node as unvoiced. Its logFrequency is never read, because the jump cost
    // applies only between two voiced nodes.
    node.logFrequency = 0.0;
  }
  counts.push_back(static_cast<uint8_t>(total));

  for (unsigned k = 0; k < total; ++k) {
    Node& node = here[k];
    const bool voiced = node.candidate.lag > 0.0;
    double best = 0.0;
    uint8_t from = 0;
    for (unsigned j = 0; j < beforeCount; ++j) {
      const bool wasVoiced = before[j].candidate.lag > 0.0;
      double cost = 0.0;
      if (voiced && wasVoiced) {
        cost = jumpCost * std::fabs(node.logFrequency - before[j].logFrequency);
      } else if (voiced != wasVoiced) {
        cost = voicingCost;
      }
      const double t = before[j].total - cost;
      // The first predecessor seeds best, and the first frame has no predecessors, so its totals
      // start from 0.
      if (j == 0 || t > best) {
        best = t;
        from = static_cast<uint8_t>(j);
      }
    }
    // Example: the strongest candidate has correlation 0.5 and premiums 0.1, so its strength is
    // 0.6. With unvoiced = 0.45 the unvoiced node scores 0.55, so the frame stays voiced exactly
    // when 0.5 > 0.45.
    node.total = best + (voiced ? Strength(node.candidate, node.logFrequency) : unvoiced + premiums);
    node.from = from;
  }
}

void PitchPath::Finish(std::vector<PitchCandidate>& chosen) {
  const size_t frames = counts.size();
  chosen.resize(frames);
  if (frames > 0) {
    const Node* last = nodes.data() + (frames - 1) * kStride;
    unsigned k = 0;
    for (unsigned j = 1; j < counts[frames - 1]; ++j) {
      // On equal totals the lower index is kept.
      if (last[j].total > last[k].total) k = j;
    }
    for (size_t f = frames; f-- > 0;) {
      const Node& node = nodes[f * kStride + k];
      chosen[f] = node.candidate;
      // Each node's from gives the index of the chosen node one frame earlier.
      k = node.from;
    }
  }
  // Clearing the nodes and counts lets the next run start at frame 0 with no predecessors.
  nodes.clear();
  counts.clear();
}

}  // namespace vowelscope
