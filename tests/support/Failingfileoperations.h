#pragma once
// A double of the platform's file operations that counts every call and fails the chosen ones (errno
// EIO), as a dying disk, a locked or immutable file would: one call, or every call from one on.

#include <cerrno>
#include <string>

#include "platform/Fileoperations.h"

namespace vowelscope::testsupport {

class FailingFileOperations : public platform::FileOperations {
 public:
  // Fails call number `index` (counted from 0) alone, or with failEveryLater every call from it on.
  FailingFileOperations(int index, bool failEveryLater) : failAt(index), failLater(failEveryLater) {}
  int Calls() const { return calls; }
  bool Failed() const { return failed; }

  int CreateNew(const std::string& path) override { return Fail() ? -1 : FileOperations::CreateNew(path); }
  bool Write(int fd, const void* data, std::size_t size) override {
    return !Fail() && FileOperations::Write(fd, data, size);
  }
  // Syncing is counted but not done: the tests look at names and contents, never at a power loss, and
  // hundreds of real syncs would make them slow.
  bool Sync(int) override { return !Fail(); }
  // A descriptor is always let go, or the test would leak it; the failure is still reported.
  bool Close(int fd) override {
    const bool fail = Fail();
    return FileOperations::Close(fd) && !fail;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Fail() && FileOperations::Rename(from, to);
  }
  bool Remove(const std::string& path) override { return !Fail() && FileOperations::Remove(path); }
  bool SyncFolderOf(const std::string&) override { return !Fail(); }

 private:
  bool Fail() {
    const int call = calls++;
    if (call == failAt || (failLater && failAt >= 0 && call > failAt)) {
      failed = true;
      errno = EIO;
      return true;
    }
    return false;
  }

  int failAt;
  bool failLater;
  int calls = 0;
  bool failed = false;
};

}  // namespace vowelscope::testsupport
