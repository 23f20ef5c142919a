#pragma once
// A file written under a name of its own beside the file it is to replace, and renamed over that file
// only when it is complete and on the disk: an interrupted or failed write never leaves half a file.
//
// The name is "<target>.<process>-<count>.tmp", created exclusively, so two writers never share one.
// The writer holds a record lock on it for as long as it lives; a temporary that nobody holds was
// left by a process that died, and the next temporary made for the same target removes it.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Filesystem.h"

namespace vowelscope::platform {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  // Removes the file unless it was put in place.
  ~TemporaryFile();
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes a new, empty file beside target with target's permission bits when target exists, after
  // removing the stale temporaries of target. False, with the cause in `error`, when none can be made.
  bool Create(const std::string& target, FileError* error = nullptr);
  bool IsOpen() const { return fd >= 0; }
  const std::string& GetPath() const { return path; }

  // Appends bytes through the file's own descriptor.
  bool Write(std::string_view data);
  // Pushes the contents down to the disk, also what was written under the file's name by others.
  bool Sync();
  // Renames the file over target and makes the new name durable; the file is then no longer removed.
  // False (the file stays a temporary) when the rename fails.
  bool MoveTo(const std::string& target, FileError* error = nullptr);
  // Removes the file now.
  void Discard();

 private:
  void Close();

  std::string path;
  int fd = -1;
  bool placed = false;
};

// Replaces target with a file holding data (a new file when target is missing): written to a temporary,
// synced, renamed over target. False, with target as it was and no temporary left, when any step fails.
bool ReplaceFileContents(const std::string& target, std::string_view data, FileError* error = nullptr);

// Removes the temporaries of target that no living writer holds. Returns how many were removed.
std::size_t RemoveStaleTemporaries(const std::string& target);

}  // namespace vowelscope::platform
