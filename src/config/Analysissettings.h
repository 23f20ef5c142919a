#pragma once
// The analysis parameters of the settings as the analysis takes them, read once when a recording or an
// analysis starts (on the thread that changes the settings), so that a job never reads the settings
// while they change.

#include "analysis/Takeanalysis.h"

namespace vowelscope {

class Settings;

TakeAnalysisSettings GetTakeAnalysisSettings(const Settings& settings);

}  // namespace vowelscope
