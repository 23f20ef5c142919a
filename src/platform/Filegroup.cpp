#include "platform/Filegroup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/Fileoperations.h"

namespace vowelscope::platform {

namespace {

constexpr const char* kPending = "pending";
constexpr const char* kDone = "done";
// A journal is a few short lines; anything longer is not one of ours.
constexpr long kMaxJournalBytes = 64 * 1024;

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The journal: its state, then per target "1" or "0" (whether an earlier file existed), a tab and the
// name of its temporary in the same folder.
struct Journal {
  std::string state;
  std::vector<bool> existed;
  std::vector<std::string> temporaries;
};

std::string JournalText(const char* state, const std::vector<bool>& existed,
                        const std::vector<std::string>& temporaries) {
  std::string text = std::string(state) + "\n";
  for (size_t i = 0; i < existed.size(); ++i) {
    text += existed[i] ? "1\t" : "0\t";
    text += temporaries[i];
    text += "\n";
  }
  return text;
}

bool ReadJournal(const std::string& path, size_t count, Journal& journal) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFileForReading(path), &std::fclose);
  if (!file) return false;
  std::string text(kMaxJournalBytes + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  if (text.size() > static_cast<size_t>(kMaxJournalBytes)) return false;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;  // cut short: not written by us
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() != count + 1 || (lines[0] != kPending && lines[0] != kDone)) return false;
  journal.state = lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != '\t' ||
        line.find('/') != std::string::npos) {
      return false;
    }
    journal.existed.push_back(line[0] == '1');
    journal.temporaries.push_back(line.substr(2));
  }
  return true;
}

// Puts the earlier files back and removes what the replacement added.
bool Undo(const std::vector<bool>& existed, const std::vector<std::string>& temporaries,
          const std::vector<std::string>& targets) {
  FileOperations& operations = CurrentFileOperations();
  bool ok = true;
  for (size_t i = 0; i < targets.size(); ++i) {
    const std::string backup = BackupName(targets[i]);
    if (existed[i]) {
      // Without a backup the earlier file never left its name.
      if (Exists(backup) && !operations.Rename(backup, targets[i])) ok = false;
    } else if (Exists(targets[i]) && !operations.Remove(targets[i])) {
      ok = false;
    }
    const std::string temporary = FolderOfPath(targets[i]) + temporaries[i];
    if (!temporaries[i].empty() && Exists(temporary)) operations.Remove(temporary);
  }
  return operations.SyncFolderOf(targets[0]) && ok;
}

// True when no backup is left.
bool RemoveBackups(const std::vector<bool>& existed, const std::vector<std::string>& targets) {
  bool ok = true;
  for (size_t i = 0; i < targets.size(); ++i) {
    const std::string backup = BackupName(targets[i]);
    if (existed[i] && Exists(backup) && !CurrentFileOperations().Remove(backup)) ok = false;
  }
  return ok;
}

}  // namespace

std::string BackupName(const std::string& target) { return target + ".previous"; }

GroupRecovery RecoverFileGroup(const std::string& journal, const std::vector<std::string>& targets) {
  if (targets.empty() || !Exists(journal)) return GroupRecovery::NothingToDo;
  Journal found;
  if (!ReadJournal(journal, targets.size(), found)) return GroupRecovery::Failed;
  FileOperations& operations = CurrentFileOperations();
  if (found.state == kDone) {
    return RemoveBackups(found.existed, targets) && operations.Remove(journal) ? GroupRecovery::Finished
                                                                               : GroupRecovery::Failed;
  }
  if (!Undo(found.existed, found.temporaries, targets)) return GroupRecovery::Failed;
  return operations.Remove(journal) && operations.SyncFolderOf(journal) ? GroupRecovery::Undone
                                                                         : GroupRecovery::Failed;
}

bool ReplaceFilesTogether(std::vector<TemporaryFile>& files, const std::vector<std::string>& targets,
                          const std::string& journal, FileError* error) {
  FileError ignored;
  FileError& cause = error != nullptr ? *error : ignored;
  cause = FileError::Other;
  if (files.size() != targets.size() || targets.empty()) return false;
  if (RecoverFileGroup(journal, targets) == GroupRecovery::Failed) return false;

  std::vector<bool> existed(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    existed[i] = Exists(targets[i]);
    // A folder in the way stops the save before anything is moved.
    if (GetPathType(targets[i]) == PathType::Directory) {
      cause = FileError::Directory;
      return false;
    }
  }
  std::vector<std::string> temporaries(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) temporaries[i] = NameOfPath(files[i].GetPath());
  if (!ReplaceFileContents(journal, JournalText(kPending, existed, temporaries), &cause)) return false;

  FileOperations& operations = CurrentFileOperations();
  auto rollBack = [&] {
    cause = FileErrorFromErrno(errno);
    // Undoing may fail as well: then the journal stays and the next recovery tries again.
    if (Undo(existed, temporaries, targets)) operations.Remove(journal);
    for (TemporaryFile& file : files) file.Discard();
    return false;
  };
  for (size_t i = 0; i < targets.size(); ++i) {
    if (existed[i] && !operations.Rename(targets[i], BackupName(targets[i]))) return rollBack();
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    if (!files[i].MoveTo(targets[i], &cause)) return rollBack();
  }
  // The one step that decides: from here on the new files stand, whatever happens next.
  if (!ReplaceFileContents(journal, JournalText(kDone, existed, temporaries), &cause)) return rollBack();
  // A backup that stays keeps the journal, so that the next save or open of the session removes it.
  if (RemoveBackups(existed, targets) && operations.Remove(journal)) operations.SyncFolderOf(journal);
  cause = FileError::None;
  return true;
}

}  // namespace vowelscope::platform
