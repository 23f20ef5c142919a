// Files put in place together: whichever operation fails, and however many after it, the folder holds
// after recovery either every earlier file or every new one, never a mix, and nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Filegroup.h"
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

class FilegroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::TestFolder("filegroup");
    for (const char* name : {"s.wav", "s.f0", "s.fr"}) targets.push_back((dir / name).string());
    journal = (dir / "s.saving").string();
  }

  // Writes the earlier files (or none) and then replaces them with "new <i>" under the operations given.
  bool Replace(FileOperations& operations, bool earlierFiles) {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (earlierFiles) {
        WriteFile(targets[i], "old " + std::to_string(i));
      } else {
        fs::remove(targets[i]);
      }
    }
    ScopedFileOperations scope(operations);
    std::vector<TemporaryFile> files(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      if (!files[i].Create(targets[i]) || !files[i].Write("new " + std::to_string(i)) || !files[i].Sync()) return false;
    }
    return ReplaceFilesTogether(files, targets, journal);
  }

  // "old", "new" or "none" when the three files agree; "mixed" otherwise.
  std::string State() const {
    std::set<std::string> kinds;
    for (size_t i = 0; i < targets.size(); ++i) {
      const std::string text = fs::exists(targets[i]) ? ReadFile(targets[i]) : "none";
      kinds.insert(text == "none" ? text : text.substr(0, text.find(' ')));
      if (text != "none" && text.substr(text.find(' ') + 1) != std::to_string(i)) return "swapped";
    }
    return kinds.size() == 1 ? *kinds.begin() : "mixed";
  }

  fs::path dir;
  std::vector<std::string> targets;
  std::string journal;
};

TEST_F(FilegroupTest, AFailureAtAnyStep_LeavesAllEarlierOrAllNewFiles_OnceRecovered) {
  FailingFileOperations counting(-1, false);
  ASSERT_TRUE(Replace(counting, true));
  ASSERT_EQ(State(), "new");
  EXPECT_EQ(FolderEntries(dir), (std::set<std::string>{"s.wav", "s.f0", "s.fr"}));
  const int calls = counting.Calls();

  for (const bool earlierFiles : {true, false}) {
    // One failing call (a locked file, an I/O error), or every call from it on (the disk is gone, as
    // when the process is killed there): in the second case even the undoing fails, and only the
    // next recovery, with a working disk, puts things right.
    for (const bool everyLater : {false, true}) {
      for (int failAt = 0; failAt < calls; ++failAt) {
        SCOPED_TRACE(testing::Message() << "earlier files " << earlierFiles << ", every later call " << everyLater
                                        << ", failing call " << failAt);
        FailingFileOperations failing(failAt, everyLater);
        const bool replaced = Replace(failing, earlierFiles);
        const GroupRecovery recovery = RecoverFileGroup(journal, targets);
        EXPECT_NE(recovery, GroupRecovery::Failed);
        const std::string earlier = earlierFiles ? "old" : "none";
        if (replaced) {
          EXPECT_EQ(State(), "new");
        } else {
          EXPECT_EQ(State(), earlier);
        }
        // Temporaries of a writer that could not even remove them go with the next writer's.
        for (const std::string& target : targets) RemoveStaleTemporaries(target);
        RemoveStaleTemporaries(journal);
        std::set<std::string> expected;
        if (replaced || earlierFiles) expected = {"s.wav", "s.f0", "s.fr"};
        EXPECT_EQ(FolderEntries(dir), expected);
      }
    }
  }
}

TEST_F(FilegroupTest, AJournalThatIsNotOurs_IsLeftAlone_AndNothingIsMoved) {
  for (size_t i = 0; i < targets.size(); ++i) WriteFile(targets[i], "old " + std::to_string(i));
  WriteFile(BackupName(targets[0]), "someone's");
  for (const char* text : {"", "pending\n1\ta\n", "pending\n1\ta\n1\tb\n1\tc", "later\n1\ta\n1\tb\n1\tc\n",
                           "pending\n1\t../a\n1\tb\n1\tc\n"}) {
    SCOPED_TRACE(text);
    WriteFile(journal, text);
    EXPECT_EQ(RecoverFileGroup(journal, targets), GroupRecovery::Failed);
    EXPECT_EQ(ReadFile(journal), text);
    EXPECT_EQ(State(), "old");
    EXPECT_EQ(ReadFile(BackupName(targets[0])), "someone's");
  }
  fs::remove(journal);
  EXPECT_EQ(RecoverFileGroup(journal, targets), GroupRecovery::NothingToDo);
  // A folder in the way of one file stops the replacement before anything moves.
  fs::remove(targets[2]);
  fs::create_directory(targets[2]);
  FileOperations system;
  std::vector<TemporaryFile> files(3);
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(files[i].Create(targets[i]));
  FileError error = FileError::None;
  EXPECT_FALSE(ReplaceFilesTogether(files, targets, journal, &error));
  EXPECT_EQ(error, FileError::Directory);
  EXPECT_EQ(ReadFile(targets[0]), "old 0");
  EXPECT_TRUE(fs::is_directory(targets[2]));
}

}  // namespace
}  // namespace vowelscope::platform
