#pragma once
// The test voices under their old name, for the pitch tests and bench until they include
// support/Voicesources.h themselves: the voices are there, not here.

#include "support/Voicesources.h"

namespace vowelscope {
namespace voices = testvoices;
}  // namespace vowelscope
