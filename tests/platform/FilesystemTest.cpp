/*
 * Checks the platform file helpers, each test working in its own scratch folder from TestFolder:
 * how a path is classified when symbolic links are involved, creating a single folder level,
 * listing a folder by pattern, and where the per-user configuration and data folders come from
 * given the XDG and HOME variables. The environment tests set variables for one block at a time
 * through ScopedEnv, so each case sees only the values it names. The last test checks the
 * executable path against /proc/self/exe.
 */
#include "platform/Filesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Testfolder.h"
#include "support/Scopedenv.h"

namespace vowelscope::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

class FilesystemTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::TestFolder("filesystem"); }
  // The temporary ofstream is closed at the end of the statement, so the file exists with its text
  // before the next line runs.
  void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  std::string Path(const std::string& rel) const { return (dir / rel).string(); }
  // Keeps the listing's order, so comparing names checks the sort as well as which entries were
  // found.
  static std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  fs::path dir;
};

TEST_F(FilesystemTest, GetPathType_TellsFilesFromFoldersThroughLinks) {
  Touch(dir / "file");
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(dir / "sub", dir / "linkdir");
  fs::create_symlink(dir / "file", dir / "linkfile");
  // The target is never created, so this link dangles.
  fs::create_symlink(dir / "nowhere", dir / "broken");

  EXPECT_EQ(GetPathType(Path("file")), PathType::File);
  EXPECT_EQ(GetPathType(Path("sub")), PathType::Directory);
  EXPECT_EQ(GetPathType(Path("sub/")), PathType::Directory);
  EXPECT_EQ(GetPathType(Path("linkdir")), PathType::Directory);
  EXPECT_EQ(GetPathType(Path("linkfile")), PathType::File);
  // A dangling link reports Missing, the same as no entry at all, because links are followed
  // rather than classified as themselves.
  EXPECT_EQ(GetPathType(Path("broken")), PathType::Missing);
  EXPECT_EQ(GetPathType(Path("missing")), PathType::Missing);
  EXPECT_EQ(GetPathType(""), PathType::Missing);
}

TEST_F(FilesystemTest, MakeDirectory_CreatesOneLevelOnly) {
  EXPECT_TRUE(MakeDirectory(Path("a")));
  EXPECT_TRUE(fs::is_directory(dir / "a"));
  EXPECT_FALSE(MakeDirectory(Path("a"))) << "exists already";
  EXPECT_FALSE(MakeDirectory(Path("x/y"))) << "parent missing";
  EXPECT_FALSE(fs::exists(dir / "x"));
  EXPECT_FALSE(MakeDirectory(""));
}

TEST_F(FilesystemTest, ListDirectory_MatchesPatternWithoutCase_SortedByName) {
  // A.INI should match despite its case, while a.ini.bak and c.txt should not; the dot file shows
  // that hidden names are listed too.
  for (const char* name : {"b.ini", "A.INI", "c.txt", "a.ini.bak", ".hidden.ini"}) Touch(dir / name);
  // A folder whose name fits the pattern is listed as well, flagged as a directory.
  fs::create_directory(dir / "z.ini");

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.string(), "*.ini", entries));
  // This order holds whether names are compared by bytes or without case, so it does not settle
  // which of the two is used.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{".hidden.ini", "A.INI", "b.ini", "z.ini"}));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_FALSE(entries[1].directory);
  EXPECT_TRUE(entries[3].directory);
}

TEST_F(FilesystemTest, ListDirectory_LeavesOutDotsAndDeadLinks_FlagsLinks) {
  Touch(dir / "file");
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(dir / "sub", dir / "linkdir");
  fs::create_symlink(dir / "nowhere", dir / "broken");

  // The vector starts non-empty to show that entries are appended after what is already there,
  // with only the new ones sorted.
  std::vector<DirectoryEntry> entries{{"kept", false, false}};
  ASSERT_TRUE(ListDirectory(dir.string(), "*", entries));
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"kept", "file", "linkdir", "sub"})) << "appends, sorted";
  EXPECT_TRUE(entries[2].directory);
  EXPECT_TRUE(entries[2].symbolicLink);
  EXPECT_TRUE(entries[3].directory);
  EXPECT_FALSE(entries[3].symbolicLink);
}

TEST_F(FilesystemTest, ListDirectory_EndStatus) {
  std::vector<DirectoryEntry> entries;
  EXPECT_TRUE(ListDirectory(dir.string(), "*.ini", entries)) << "no match is not an error";
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(ListDirectory(Path("missing"), "*", entries));
  Touch(dir / "file");
  // After both failures the vector is still empty, so a failed listing adds nothing.
  EXPECT_FALSE(ListDirectory(Path("file"), "*", entries)) << "a file is not a folder";
  EXPECT_TRUE(entries.empty());
}

TEST(FilesystemEnv, ApplicationDataFolder_XdgWhenAbsolute_ElseHomeConfig) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/somewhere/config");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(GetApplicationDataFolder(), "/somewhere/config");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(GetApplicationDataFolder(), "/home/someone/.config");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    // A trailing slash on HOME must not produce a doubled slash before .config.
    ScopedEnv home("HOME", "/home/someone/");
    EXPECT_EQ(GetApplicationDataFolder(), "/home/someone/.config");
  }
  {
    // Without HOME the user database still knows a home folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", nullptr);
    const std::string folder = GetApplicationDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // The real home folder depends on the machine, so only an absolute path ending in .config is
    // required.
    EXPECT_EQ(fs::path(folder).filename(), ".config");
  }
}

TEST(FilesystemEnv, UserDataFolder_XdgDataHomeWhenAbsolute_ElseHomeLocalShare) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/somewhere/data", "/home/someone", "/somewhere/data"},
      {"relative/data", "/home/someone", "/home/someone/.local/share"},
      {nullptr, "/home/someone/", "/home/someone/.local/share"},
      {"", "/home/someone", "/home/someone/.local/share"},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(GetUserDataFolder(), c.folder) << (c.xdg ? c.xdg : "(unset)");
  }
  // The configuration folder is not the data folder.
  ScopedEnv xdg("XDG_DATA_HOME", "/somewhere/data");
  ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
  EXPECT_EQ(GetApplicationDataFolder(), "/somewhere/config");
}

TEST(FilesystemExe, ExecutablePath_IsThisTestProgram) {
  const std::string path = GetExecutablePath();
  ASSERT_FALSE(path.empty());
  // Depends on the test binary being built under this name.
  EXPECT_EQ(fs::path(path).filename(), "test_filesystem");
  // equivalent compares the files themselves, so the link at /proc/self/exe is resolved before the
  // comparison.
  EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

}  // namespace
}  // namespace vowelscope::platform
