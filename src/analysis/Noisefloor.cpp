#include "analysis/Noisefloor.h"

#include <algorithm>
#include <new>

namespace vowelscope {

namespace {
constexpr double kAgree = 2.0;  // a pause block's power within this factor (3 dB) of the floor's agrees with it
}  // namespace

bool NoiseFloor::Prepare(size_t bins) {
  Release();
  try {
    floor.assign(bins, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  return true;
}

void NoiseFloor::Release() {
  floor = {};
  Reset();
}

void NoiseFloor::Reset() {
  std::fill(floor.begin(), floor.end(), 0.0);
  level = 0.0;
  voice = 0.0;
  agreed = 0;
}

void NoiseFloor::Voiced(double energy) {
  voice = std::max(energy, voice * kForget);
}

void NoiseFloor::Learn(const double* power, double energy) {
  if (floor.empty() || !(energy > 0.0)) return;
  voice *= kForget;
  if (agreed == 0 || energy * kAgree < level) {
    // The first pause, or a quieter one: what was learnt held breath or echo.
    std::copy(power, power + floor.size(), floor.begin());
    level = energy;
    agreed = 1;
    return;
  }
  if (energy > kAgree * level) return;  // louder than the floor: not a pause
  agreed = std::min(agreed + 1, kMemory);
  const double weight = 1.0 / agreed;
  level += weight * (energy - level);
  for (size_t k = 0; k < floor.size(); ++k) floor[k] += weight * (power[k] - floor[k]);
}

}  // namespace vowelscope
