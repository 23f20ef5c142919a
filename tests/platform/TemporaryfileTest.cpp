// Temporaries beside the file they replace: unique names, nothing left behind on any failure, stale
// ones of a dead writer removed by the next writer of the same target, a living writer's kept.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/Temporaryfile.h"
#include "support/Failingfileoperations.h"
#include "support/Testfolder.h"

namespace vowelscope::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::FailingFileOperations;
using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(Temporaryfile, ReplaceFileContents_FailingAtAnyStep_LeavesTheTargetAsItWasAndNoTemporary) {
  const fs::path dir = testsupport::TestFolder("temporaryfile");
  const std::string target = (dir / "settings.ini").string();
  WriteFile(target, "old");
  ::chmod(target.c_str(), 0640);
  int calls = 0;
  {
    FailingFileOperations counting(-1, false);
    ScopedFileOperations scope(counting);
    ASSERT_TRUE(ReplaceFileContents(target, "new"));
    calls = counting.Calls();
  }
  EXPECT_EQ(ReadFile(target), "new");
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_GE(calls, 4);  // create, write, sync, rename at least

  for (int failAt = 0; failAt < calls; ++failAt) {
    SCOPED_TRACE(failAt);
    WriteFile(target, "old");
    FailingFileOperations failing(failAt, false);
    bool replaced = false;
    {
      ScopedFileOperations scope(failing);
      replaced = ReplaceFileContents(target, "new");
    }
    // A failure after the rename (syncing the folder, closing) cannot take the new file back.
    EXPECT_EQ(ReadFile(target), replaced ? "new" : "old");
    EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"settings.ini"});
  }
}

TEST(Temporaryfile, NamesAreUnique_StaleOnesOfADeadWriterGo_ALivingWritersAndOtherFilesStay) {
  const fs::path dir = testsupport::TestFolder("temporaryfile");
  const std::string target = (dir / "take.wav").string();
  // Left by a writer that was killed: made by a child process that then dies holding it.
  const pid_t child = ::fork();
  if (child == 0) {
    TemporaryFile* leaked = new TemporaryFile;
    _exit(leaked->Create(target) && leaked->Write("half") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Files that only look alike are someone else's.
  for (const char* name : {"take.wav.tmp", "take.wav.tmp1", "take.wav.x-1.tmp", "TAKE.WAV.1-2.tmp"}) {
    WriteFile(dir / name, "keep");
  }
  ASSERT_EQ(FolderEntries(dir).size(), 5u);

  TemporaryFile first;
  ASSERT_TRUE(first.Create(target));
  TemporaryFile second;
  ASSERT_TRUE(second.Create(target));
  EXPECT_NE(first.GetPath(), second.GetPath());
  EXPECT_EQ(fs::path(first.GetPath()).parent_path(), dir);
  // The dead writer's file went; both living ones stay, each made again by a third writer.
  EXPECT_EQ(FolderEntries(dir), (std::set<std::string>{"take.wav.tmp", "take.wav.tmp1", "take.wav.x-1.tmp",
                                                  "TAKE.WAV.1-2.tmp", fs::path(first.GetPath()).filename(),
                                                  fs::path(second.GetPath()).filename()}));
  EXPECT_EQ(RemoveStaleTemporaries(target), 0u);
  EXPECT_TRUE(fs::exists(first.GetPath()));

  ASSERT_TRUE(first.Write("abc") && first.Sync() && first.MoveTo(target));
  EXPECT_EQ(ReadFile(target), "abc");
  const std::string secondPath = second.GetPath();
  second.Discard();
  EXPECT_FALSE(fs::exists(secondPath));
  EXPECT_EQ(FolderEntries(dir).size(), 5u);  // the four look-alikes and the target

  // Where no file can be made, nothing is made and the cause is told.
  TemporaryFile none;
  FileError error = FileError::None;
  EXPECT_FALSE(none.Create((dir / "missing" / "take.wav").string(), &error));
  EXPECT_EQ(error, FileError::Missing);
}

}  // namespace
}  // namespace vowelscope::platform
