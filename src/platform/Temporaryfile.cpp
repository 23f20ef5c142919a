#include "platform/Temporaryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/Fileoperations.h"

namespace vowelscope::platform {

namespace {

constexpr const char* kSuffix = ".tmp";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether name is "<targetName>.<digits>-<digits>.tmp": only names this class makes are ever removed.
bool IsTemporaryName(std::string_view name, std::string_view targetName) {
  const std::string_view suffix = kSuffix;
  if (name.size() <= targetName.size() + 1 + suffix.size() || name.substr(0, targetName.size()) != targetName ||
      name[targetName.size()] != '.' || name.substr(name.size() - suffix.size()) != suffix) {
    return false;
  }
  const std::string_view middle =
      name.substr(targetName.size() + 1, name.size() - targetName.size() - 1 - suffix.size());
  const auto dash = middle.find('-');
  return dash != std::string_view::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

// The mark of a living writer: an open-file-description lock on the first byte, which the kernel drops
// when the writer dies. It is not a flock(2) lock, so the sound file writer's own locking of the same
// file is not disturbed.
bool Mark(int fd) {
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

TemporaryFile::~TemporaryFile() { Discard(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path(std::move(other.path)), fd(std::exchange(other.fd, -1)), placed(std::exchange(other.placed, false)) {
  other.path.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path = std::move(other.path);
    other.path.clear();
    fd = std::exchange(other.fd, -1);
    placed = std::exchange(other.placed, false);
  }
  return *this;
}

bool TemporaryFile::Create(const std::string& target, FileError* error) {
  static std::atomic<unsigned> counter{0};
  Discard();
  FileError ignored;
  FileError& cause = error != nullptr ? *error : ignored;
  cause = FileError::Other;
  if (target.empty() || target.back() == '/') return false;
  RemoveStaleTemporaries(target);
  struct stat info;
  const bool keepMode = ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  FileOperations& operations = CurrentFileOperations();
  // Another process of the same number (in another container) may share the folder: try a few counts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + kSuffix;
    const int created = operations.CreateNew(name);
    if (created < 0) {
      if (errno == EEXIST) continue;
      cause = FileErrorFromErrno(errno);
      return false;
    }
    // Held until the file is renamed or removed: the mark that a living writer owns it.
    Mark(created);
    if (keepMode) ::fchmod(created, info.st_mode & 07777);
    fd = created;
    path = name;
    placed = false;
    cause = FileError::None;
    return true;
  }
  return false;
}

bool TemporaryFile::Write(std::string_view data) {
  return fd >= 0 && CurrentFileOperations().Write(fd, data.data(), data.size());
}

bool TemporaryFile::Sync() { return fd >= 0 && CurrentFileOperations().Sync(fd); }

bool TemporaryFile::MoveTo(const std::string& target, FileError* error) {
  if (error != nullptr) *error = FileError::Other;
  if (fd < 0) return false;
  FileOperations& operations = CurrentFileOperations();
  if (!operations.Rename(path, target)) {
    if (error != nullptr) *error = FileErrorFromErrno(errno);
    return false;
  }
  placed = true;
  Close();
  path.clear();
  // The rename itself is done; a folder that cannot be synced leaves it as durable as it can be.
  operations.SyncFolderOf(target);
  if (error != nullptr) *error = FileError::None;
  return true;
}

void TemporaryFile::Close() {
  if (fd >= 0) CurrentFileOperations().Close(fd);
  fd = -1;
}

void TemporaryFile::Discard() {
  if (!path.empty() && !placed) CurrentFileOperations().Remove(path);
  Close();
  path.clear();
  placed = false;
}

bool ReplaceFileContents(const std::string& target, std::string_view data, FileError* error) {
  TemporaryFile file;
  if (!file.Create(target, error)) return false;
  if (!file.Write(data) || !file.Sync()) {
    if (error != nullptr) *error = FileErrorFromErrno(errno);
    return false;
  }
  return file.MoveTo(target, error);
}

std::size_t RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOfPath(target);
  const std::string targetName = NameOfPath(target);
  if (targetName.empty()) return 0;
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(folder.empty() ? "." : folder, targetName + ".*-*" + kSuffix, entries)) return 0;
  std::size_t removed = 0;
  for (const DirectoryEntry& entry : entries) {
    // The listing matches without regard to case; the names made here match exactly.
    if (entry.directory || entry.symbolicLink || !IsTemporaryName(entry.name, targetName)) continue;
    const std::string full = folder + entry.name;
    // A write lock needs a descriptor open for writing.
    const int fd = ::open(full.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // Nobody holds the mark: its writer has died.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Mark(fd) &&
        CurrentFileOperations().Remove(full)) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace vowelscope::platform
