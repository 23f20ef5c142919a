#pragma once
// Several files that belong together (a session's sound and its tracks) put in place as one: after a
// failure or a kill at any point, the folder holds either all the earlier files or all the new ones,
// once RecoverFileGroup has run.
//
// How: the new files are complete temporaries first. A journal beside them records which targets
// existed; then each existing target is renamed to "<target>.previous", each temporary to its target,
// and the journal is replaced by one that says "done" (the one step that decides the outcome); the
// backups and the journal are removed last. Whoever finds a pending journal undoes the replacement
// from the backups; a done journal only has its backups removed.

#include <string>
#include <vector>

#include "platform/Filesystem.h"
#include "platform/Temporaryfile.h"

namespace vowelscope::platform {

// Renames files[i] (complete and synced temporaries) to targets[i], all or none. journal names the
// journal file, beside the targets. Finishes an interrupted replacement of the same journal first. False,
// with the cause in `error`, when the earlier files stay (the temporaries are then removed, and a
// journal is left only when even undoing failed, for the next recovery to finish).
bool ReplaceFilesTogether(std::vector<TemporaryFile>& files, const std::vector<std::string>& targets,
                          const std::string& journal, FileError* error = nullptr);

enum class GroupRecovery {
  NothingToDo,  // no journal: no replacement was interrupted
  Undone,       // the earlier files are back
  Finished,     // the new files were in place; the leftovers are gone
  Failed,       // the journal could not be read or acted on; it stays for a later try
};

// Finishes or undoes a replacement of targets that journal says was interrupted.
GroupRecovery RecoverFileGroup(const std::string& journal, const std::vector<std::string>& targets);

// The name an earlier file has while the new ones are put in place.
std::string BackupName(const std::string& target);

}  // namespace vowelscope::platform
