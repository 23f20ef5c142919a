// Arbitrary bytes taken as a region file, in a folder that a RegionsList scans.
// Besides memory faults it checks that a set always has its fifty regions, that cut strings fit the read
// buffer, and that the set agrees with the profile reads of the same keys (a number taken only when it
// is wholly one). Inputs are bounded far above any guide set, so that each run stays quick.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Fuzzsupport.h"
#include "config/Regionslist.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

using vowelscope::fuzz::Check;

const fs::path& Scratch() { return vowelscope::fuzz::ScratchFolder("fuzz_regions"); }

// A shipped guide set is a few KiB.
constexpr size_t kMaxInput = 64 * 1024;

// What a region's integer key should read as: the profile's number when the value is wholly one, else
// the default.
int ExpectedInteger(const std::string& section, const char* key, int defaultValue, const std::string& file) {
  char buffer[4096];
  vowelscope::GetProfileString(section, key, "", buffer, sizeof buffer, file);
  std::string_view text(buffer);
  if (text.empty()) return defaultValue;
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return defaultValue;
  return vowelscope::GetProfileInt(section, key, defaultValue, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vowelscope;
  if (size > kMaxInput) return 0;
  const std::string file = (Scratch() / "set.ini").string();
  if (!vowelscope::fuzz::WriteInput(file, data, size)) return 0;

  // The folder's scan loads the set as the program does at its start; it is read once.
  RegionsList list(Scratch().string());
  list.Scan();
  Check(list.GetCount() == 1);
  const Regions& set = *list.GetItem(0);
  Check(set.GetCaption().size() < 4096);
  Check(set.GetRegionCount() == 50);
  {
    // The file is parsed once for all the keys checked.
    const ProfileSnapshot snapshot(file);
    for (int i = 0; i < set.GetRegionCount(); ++i) {
      const FrequencyRegion* r = set.GetRegion(i);
      Check(r != nullptr);
      Check(r->Caption.size() < 4096);
      const std::string section = "Region" + std::to_string(i);
      Check(r->F1Center == ExpectedInteger(section, "F1Center", 0, file));
      Check(r->Color == ExpectedInteger(section, "Color", 0x403030, file));
      Check(r->Enabled == (ExpectedInteger(section, "Enabled", 0, file) != 0));
    }
  }
  Check(set.GetRegion(50) == nullptr);
  return 0;
}
