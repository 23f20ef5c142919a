#include "analysis/Vowelnormalisation.h"

#include <cmath>
#include <limits>

namespace vowelscope {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

bool Present(double hz) { return std::isfinite(hz) && hz > 0.0; }

// Mean and sample standard deviation (n - 1) of the present values; NaN where too few.
void MeanAndDeviation(const std::vector<double>& values, double& mean, double& deviation) {
  double sum = 0.0;
  size_t count = 0;
  for (double v : values) {
    if (Present(v)) {
      sum += v;
      ++count;
    }
  }
  mean = count > 0 ? sum / static_cast<double>(count) : kMissing;
  if (count < 2) {
    deviation = kMissing;
    return;
  }
  double squares = 0.0;
  for (double v : values) {
    if (Present(v)) squares += (v - mean) * (v - mean);
  }
  deviation = std::sqrt(squares / static_cast<double>(count - 1));
  if (!(deviation > 0.0)) deviation = kMissing;
}

}  // namespace

VowelNormalisation::VowelNormalisation(const std::vector<double>& f1, const std::vector<double>& f2) {
  MeanAndDeviation(f1, f1Mean, f1Deviation);
  MeanAndDeviation(f2, f2Mean, f2Deviation);
  // Over the tokens with both formants, so that a missing F2 does not tilt the constant toward F1.
  double sum = 0.0;
  size_t count = 0;
  for (size_t i = 0; i < f1.size() && i < f2.size(); ++i) {
    if (Present(f1[i]) && Present(f2[i])) {
      sum += std::log(f1[i]) + std::log(f2[i]);
      count += 2;
    }
  }
  logMean = count > 0 ? sum / static_cast<double>(count) : kMissing;
}

double VowelNormalisation::Nearey(double hz) const { return Present(hz) ? std::log(hz) - logMean : kMissing; }

double VowelNormalisation::Lobanov(double hz, double mean, double deviation) {
  return Present(hz) ? (hz - mean) / deviation : kMissing;
}

double UniformScaleFactor(const std::vector<double>& measured, const std::vector<double>& reference) {
  // Averaged in logarithms, so that a vowel 20 % high and one 20 % low pull equally.
  double sum = 0.0;
  size_t count = 0;
  for (size_t i = 0; i < measured.size() && i < reference.size(); ++i) {
    if (Present(measured[i]) && Present(reference[i])) {
      sum += std::log(measured[i] / reference[i]);
      ++count;
    }
  }
  return count > 0 ? std::exp(sum / static_cast<double>(count)) : kMissing;
}

}  // namespace vowelscope
