#pragma once
// The few calls through which every file the user keeps is written and put into place: create a new
// file, write, sync, close, rename, remove, and sync a folder. Saving goes through the operations in
// force, so that a test can put in a double that fails any one of them and check what is left on disk.
// Failures set errno, as the system calls do.

#include <cstddef>
#include <string>

namespace vowelscope::platform {

class FileOperations {
 public:
  virtual ~FileOperations() = default;
  // A new file opened for writing (O_EXCL: never an existing one), mode 0666 less the umask; -1 on failure.
  virtual int CreateNew(const std::string& path);
  // Writes all size bytes, going on after short writes and interruptions.
  virtual bool Write(int fd, const void* data, std::size_t size);
  virtual bool Sync(int fd);
  virtual bool Close(int fd);
  // rename(2): replaces `to` in one step.
  virtual bool Rename(const std::string& from, const std::string& to);
  // unlink(2); false also when nothing was there.
  virtual bool Remove(const std::string& path);
  // Makes the names in the folder that holds `path` (creations, renames, removals) durable.
  virtual bool SyncFolderOf(const std::string& path);
};

// The operations in force: the system's, unless a test has put others in.
FileOperations& CurrentFileOperations();

// Puts `operations` in force for as long as it lives (tests); not to be nested across threads.
class ScopedFileOperations {
 public:
  explicit ScopedFileOperations(FileOperations& operations);
  ~ScopedFileOperations();
  ScopedFileOperations(const ScopedFileOperations&) = delete;
  ScopedFileOperations& operator=(const ScopedFileOperations&) = delete;

 private:
  FileOperations* previous;
};

}  // namespace vowelscope::platform
