/*
 * Keeps a trail whose length the constructor fixes: Add and Fade shift it through
 * FormantChart::AddToTrail, playback rebuilds it from a track, and Snapshot copies it out for
 * painting.
 */
#include "charts/Formanttrail.h"

#include "charts/Formantchart.h"

namespace vowelscope {

FormantTrail::FormantTrail(size_t length) : values(length) {}

void FormantTrail::Add(const FormantValue& value) {
  FormantChart::AddToTrail(values, value);
}

void FormantTrail::SetForPlayback(const std::vector<FormantValue>& track, uint32_t position) {
  FormantChart::SetTrailForPlayback(values, track, position);
}

void FormantTrail::Clear() {
  // Keeps the length, so later Add calls still drop the oldest.
  values.assign(values.size(), FormantValue{});
}

void FormantTrail::Fade() {
  FormantChart::AddToTrail(values, FormantValue{});
}

std::vector<FormantValue> FormantTrail::Snapshot() const {
  return values;
}

FormantValue FormantTrail::Newest() const {
  // A trail of length 0 has no front, so a default value is returned.
  return values.empty() ? FormantValue{} : values.front();
}

bool FormantTrail::IsEmpty() const {
  for (const FormantValue& v : values) {
    // An entry counts as a measurement when either formant is non-zero.
    if (v.f1 != 0 || v.f2 != 0) return false;
  }
  return true;
}

}  // namespace vowelscope
