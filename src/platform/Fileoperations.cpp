#include "platform/Fileoperations.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/Filesystem.h"

namespace vowelscope::platform {

namespace {

FileOperations systemOperations;
std::atomic<FileOperations*> current{&systemOperations};

}  // namespace

int FileOperations::CreateNew(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool FileOperations::Write(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool FileOperations::Sync(int fd) { return ::fsync(fd) == 0; }

// A failed close of a file that was written may be the first report of data that did not reach the disk.
bool FileOperations::Close(int fd) { return ::close(fd) == 0; }

bool FileOperations::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOperations::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool FileOperations::SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder at all; their renames are as durable as they get.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

FileOperations& CurrentFileOperations() { return *current.load(); }

ScopedFileOperations::ScopedFileOperations(FileOperations& operations) : previous(current.exchange(&operations)) {}

ScopedFileOperations::~ScopedFileOperations() { current.store(previous); }

}  // namespace vowelscope::platform
