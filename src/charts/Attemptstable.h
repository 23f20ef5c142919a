#pragma once
// The practice attempts as a table for a spreadsheet: one row per attempt, numbered as in the window's
// list, comma-separated with a header row, each value in plain decimal.

#include <string>
#include <vector>

#include "charts/Vowelscore.h"

namespace vowelscope {

// "attempt,target,f1_hz,f2_hz,seconds,score_percent" and a row per attempt; the target's caption is
// quoted when it holds a comma or a quote, and a score is empty for an attempt made without a target.
std::string AttemptsCsv(const std::vector<VowelAttempt>& attempts, const std::string& target);

}  // namespace vowelscope
