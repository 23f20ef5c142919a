/*
 * Checks the INI-style profile reader and writer against files that each test writes itself into
 * its own folder. The tests cover how a value is found, how integers parse, how values are cut to
 * a buffer, how a write changes only the bytes it must, and how a failure leaves the file alone.
 * Read wraps GetProfileString with a marker default, so a missing key comes back as nullopt. The
 * last two tests count parses with ProfileParseCount: a file is parsed once for many reads and
 * again after an outside change, and a ProfileSnapshot holds one parse for its whole scope.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;
using namespace std::string_literals;

class ProfileTest : public ::testing::Test {
 protected:
  // Every test works only inside the folder that TestFolder("profile") returns.
  void SetUp() override { dir = testsupport::TestFolder("profile"); }
  // Gives the owner full rights on the folder again. The error_code overload keeps a failure here
  // from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The value is built from the n bytes returned, not read up to a NUL, so a NUL inside a value
  // survives. The default starts with a control byte no test value holds, so getting it back means
  // the key was not found.
  static std::optional<std::string> Read(const std::string& section, const std::string& key, const std::string& file) {
    char buffer[4096];
    const std::string marker = "\x01missing";
    const std::size_t n = GetProfileString(section, key, marker, buffer, sizeof buffer, file);
    std::string value(buffer, n);
    if (value == marker) return std::nullopt;
    return value;
  }
  // Lists the names in the folder, so a test can show that no temporary file was left next to the
  // profile.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
};

// One lookup case. `what` labels the case when it fails.
struct ReadCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nullopt: the default comes back
};

TEST_F(ProfileTest, GetProfileString_FindsValuesTheWayTheFileMeansThem) {
  const std::vector<ReadCase> cases = {
      {"plain", "[A]\nk=v\n", "A", "k", "v"},
      {"names without case", "[Formant]\nPreEmphasis=1\n", "FORMANT", "preemphasis", "1"},
      {"blanks around names and value", "  [ A ]  \n  k  =  v w  \n", "A", "k", "v w"},
      {"value keeps later '='", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"empty value", "[A]\nk=\n", "A", "k", ""},
      {"CR LF", "[A]\r\nk=v\r\nj=w\r\n", "A", "j", "w"},
      {"no line end at the end", "[A]\nk=v", "A", "k", "v"},
      {"byte-order mark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
      {"UTF-8 value", "[A]\nCaption=日本語 男性\n", "A", "Caption", "日本語 男性"},
      {"key of the next section is not ours", "[A]\n[B]\nk=v\n", "A", "k", std::nullopt},
      {"key before any section", "k=v\n[A]\n", "A", "k", std::nullopt},
      {"comment is not a key", "[A]\n;k=v\n", "A", ";k", std::nullopt},
      {"line without '='", "[A]\nk\n", "A", "k", std::nullopt},
      {"missing section", "[A]\nk=v\n", "B", "k", std::nullopt},
      {"header without ']'", "[A\nk=v\n", "A", "k", "v"},
      {"duplicate key: first wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
      {"duplicate section: first wins", "[A]\nk=1\n[B]\n[a]\nk=2\nj=3\n", "A", "k", "1"},
      {"duplicate section: its keys are not seen", "[A]\nk=1\n[A]\nj=3\n", "A", "j", std::nullopt},
      {"NUL and binary bytes elsewhere", "\x00\xff\xfe garbage\n[A]\nk=v\n\x00\n"s, "A", "k", "v"},
      {"NUL inside a value is kept", "[A]\nk=a\x00z\n"s, "A", "k", "a\x00z"s},
      {"lone CR stays inside the line", "[A]\nk=a\rj=b\n", "A", "k", "a\rj=b"},
  };
  // Every case overwrites the same read.ini, so each read must pick up the file's new contents and
  // not an earlier case's.
  for (const auto& c : cases) {
    const std::string file = Path("read.ini");
    WriteFile(file, c.file);
    EXPECT_EQ(Read(c.section, c.key, file), c.expected) << c.what;
  }
  EXPECT_EQ(Read("A", "k", Path("missing.ini")), std::nullopt) << "missing file";
  // A folder given as the file reads like a missing file: the default comes back.
  EXPECT_EQ(Read("A", "k", dir.string()), std::nullopt) << "a folder";
}

TEST_F(ProfileTest, GetProfileInt_ParsesDecimalTextAndFallsBackWhenMissingOrEmpty) {
  struct Case {
    std::string text;
    int expected;
  };
  // These results are fixed here: "4294967295" gives -1 and "2147483648" gives INT32_MIN. "12abc"
  // stops at its first non-digit and gives 12, and "abc" gives 0. An empty or blank value, or a
  // missing key, gives the default 99.
  const std::vector<Case> cases = {
      {"k=16", 16},          {"k=-5", -5},       {"k=+7", 7},       {"k=4294967295", -1},
      {"k=12abc", 12},       {"k=abc", 0},       {"k=", 99},        {"k=   ", 99},
      {"k=99999999999", -1}, {"k=2147483648", INT32_MIN},           {"j=1", 99},
  };
  for (const auto& c : cases) {
    const std::string file = Path("int.ini");
    WriteFile(file, "[S]\n" + c.text + "\n");
    EXPECT_EQ(GetProfileInt("S", "k", 99, file), c.expected) << c.text;
  }
  EXPECT_EQ(GetProfileInt("S", "k", 7, Path("missing.ini")), 7);
}

TEST_F(ProfileTest, GetProfileString_CutsValueAndDefaultToTheBuffer) {
  const std::string file = Path("cut.ini");
  WriteFile(file, "[S]\nk=0123456789\n");
  char buffer[5] = {'#', '#', '#', '#', '#'};
  // A 5-byte buffer holds 4 characters plus the closing NUL, so the value is cut to "0123" and the
  // count is 4. The default on the next call is cut the same way.
  EXPECT_EQ(GetProfileString("S", "k", "", buffer, sizeof buffer, file), 4u);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(GetProfileString("S", "none", "abcdefgh", buffer, sizeof buffer, file), 4u);
  EXPECT_STREQ(buffer, "abcd");
  // With size 0 nothing is written: buffer[0] still holds the 'a' left by the call before.
  EXPECT_EQ(GetProfileString("S", "k", "", buffer, 0, file), 0u);
  EXPECT_EQ(buffer[0], 'a') << "a zero-sized buffer is not touched";
}

TEST_F(ProfileTest, GetProfileString_ReadsAroundAVeryLongLine) {
  const std::string file = Path("long.ini");
  const std::string longValue(1 << 20, 'x');
  WriteFile(file, "[S]\nlong=" + longValue + "\nk=after");  // and no line end at the end
  std::vector<char> buffer(4096);
  // A 1 MiB value read into 4096 bytes gives 4095 characters plus the NUL. The key after it must
  // still be found.
  EXPECT_EQ(GetProfileString("S", "long", "", buffer.data(), buffer.size(), file), 4095u);
  EXPECT_EQ(std::string(buffer.data()), longValue.substr(0, 4095));
  EXPECT_EQ(Read("S", "k", file), "after");
  ASSERT_TRUE(WriteProfileString("S", "k", "changed", file));
  // The long line comes through byte for byte. Because k is replaced in place, the missing line
  // end at the end stays missing, whereas appending a new key after such a line adds one.
  EXPECT_EQ(ReadFile(file), "[S]\nlong=" + longValue + "\nk=changed");
}

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST_F(ProfileTest, WriteProfileString_ChangesOnlyWhatItMustAndKeepsTheRest) {
  const std::vector<WriteCase> cases = {
      {"new key at the end of its section", "; top\n[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
       "; top\n[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
      {"new key in an empty section", "[A]\n[B]\n", "a", "k", "v", "[A]\nk=v\n[B]\n"},
      {"value replaced in place, key spelled as in the file", "[A]\n; note\nKey = old\nq=1\n", "a", "KEY", "new",
       "[A]\n; note\nKey = new\nq=1\n"},
      {"value emptied", "[A]\nk=old\n", "A", "k", "", "[A]\nk=\n"},
      {"new section after a blank line", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
      {"CR LF kept for old and new lines", "[A]\r\nx=1\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
      {"last line without a line end", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
      {"first of two equal sections", "[A]\nx=1\n[A]\nx=2\n", "A", "x", "9", "[A]\nx=9\n[A]\nx=2\n"},
      {"first of two equal keys", "[A]\nx=1\nx=2\n", "A", "x", "9", "[A]\nx=9\nx=2\n"},
      {"binary bytes elsewhere survive", "\x00\xff\n[A]\nx=1\n"s, "A", "x", "2", "\x00\xff\n[A]\nx=2\n"s},
      {"byte-order mark survives", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
      {"names trimmed", "", " A ", " k ", "v", "[A]\nk=v\n"},
  };
  // Every case checks the exact bytes written, then reads the value back through the reader.
  for (const auto& c : cases) {
    const std::string file = Path("write.ini");
    WriteFile(file, c.before);
    EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, file)) << c.what;
    EXPECT_EQ(ReadFile(file), c.after) << c.what;
    EXPECT_EQ(Read(c.section, c.key, file), c.value) << c.what;
  }
}

TEST_F(ProfileTest, WriteProfileString_CreatesTheFileAndLeavesNoTemporaryBehind) {
  const std::string file = Path("new.ini");
  ASSERT_TRUE(WriteProfileString("Formant", "Order", "16", file));
  ASSERT_TRUE(WriteProfileString("F0", "FrameShift", "10", file));
  ASSERT_TRUE(WriteProfileString("Formant", "BandWidth", "500", file));
  // A new section goes after a blank line. A key added to an existing section goes at that
  // section's end, before the blank line.
  EXPECT_EQ(ReadFile(file), "[Formant]\nOrder=16\nBandWidth=500\n\n[F0]\nFrameShift=10\n");
  // Only the profile is left, so every temporary used by the three writes was removed.
  EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
  // Writing the value the file already holds changes nothing.
  const auto before = fs::last_write_time(file);
  // The names differ in case from the file's, yet count as the same key. The value is unchanged,
  // so the file keeps its modification time.
  ASSERT_TRUE(WriteProfileString("formant", "order", "16", file));
  EXPECT_EQ(fs::last_write_time(file), before);
}

TEST_F(ProfileTest, WriteProfileString_KeepsPermissionsAndWritesThroughALink) {
  const std::string file = Path("real.ini");
  WriteFile(file, "[A]\nx=1\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The link is relative, so it resolves inside the test folder.
  fs::create_symlink("real.ini", Path("link.ini"));
  ASSERT_TRUE(WriteProfileString("A", "x", "2", Path("link.ini")));
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(ReadFile(file), "[A]\nx=2\n");
  // The file keeps the mode it had before the write, including group read.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Read("A", "x", Path("link.ini")), "2");
}

TEST_F(ProfileTest, WriteProfileString_FailsWithoutTouchingTheOldFile) {
  // Missing folder: nothing is created.
  EXPECT_FALSE(WriteProfileString("A", "k", "v", Path("no/such/folder.ini")));
  // Neither the missing folder nor any folder above it is created.
  EXPECT_FALSE(fs::exists(Path("no")));
  // A folder in place of the file.
  fs::create_directory(Path("folder.ini"));
  EXPECT_FALSE(WriteProfileString("A", "k", "v", Path("folder.ini")));

  // A read-only file stays as it was, even for the superuser.
  const std::string readOnly = Path("readonly.ini");
  WriteFile(readOnly, "[A]\nk=old\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  // The write is refused here, and the file's contents stay as they were.
  EXPECT_FALSE(WriteProfileString("A", "k", "new", readOnly));
  EXPECT_EQ(ReadFile(readOnly), "[A]\nk=old\n");

  // Names and values that would break the line structure are refused.
  const std::string file = Path("plain.ini");
  WriteFile(file, "[A]\nk=old\n");
  // Refused inputs: a line break, CR or NUL in a value; a ']' or line break in a section name; a
  // key holding '=' or starting with '[' or ';'; an empty section name; a key of blanks.
  const std::vector<std::vector<std::string>> refused = {
      {"A", "k", "new\n[B]\nx=1"}, {"A", "k", "new\rx"},   {"A", "k", "a\0b"s}, {"A]", "k", "v"},
      {"A\n", "k", "v"},           {"A", "k=1", "v"},       {"A", "[k", "v"},      {"A", ";k", "v"},
      {"", "k", "v"},              {"A", "  ", "v"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(WriteProfileString(r[0], r[1], r[2], file)) << r[0] << "/" << r[1];
  }
  EXPECT_EQ(ReadFile(file), "[A]\nk=old\n");
  // There are three entries: folder.ini, readonly.ini and plain.ini.
  EXPECT_EQ(Entries().size(), 3u) << "no temporary file is left behind";
}

TEST_F(ProfileTest, WriteProfileString_FailsInAFolderThatRefusesNewFiles) {
  const std::string file = Path("locked/settings.ini");
  fs::create_directory(Path("locked"));
  WriteFile(file, "[A]\nk=old\n");
  // The folder can be listed and entered but gets no new files, so no temporary can be made beside
  // the settings file.
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  // If the process may still write there, the case cannot be shown, so the test is skipped.
  if (::access(Path("locked").c_str(), W_OK) == 0) GTEST_SKIP() << "the superuser may write anywhere";
  EXPECT_FALSE(WriteProfileString("A", "k", "new", file));
  EXPECT_EQ(ReadFile(file), "[A]\nk=old\n");
}

TEST_F(ProfileTest, Reads_ParseAFileOnceAndSeeLaterChanges) {
  const std::string file = Path("cache.ini");
  std::string text = "[Information]\nCaption=set\n";
  for (int i = 0; i < 50; ++i) text += "[Region" + std::to_string(i) + "]\nEnabled=1\nF1Center=" + std::to_string(i) + "\n";
  WriteFile(file, text);

  const std::size_t before = ProfileParseCount();
  int sum = 0;
  for (int i = 0; i < 50; ++i) {
    // The 50 F1Center values sum to 0+1+…+49 = 1225. Angle is absent and adds its default 0. All
    // 100 lookups together cost a single parse.
    sum += GetProfileInt("Region" + std::to_string(i), "F1Center", 0, file);
    sum += GetProfileInt("Region" + std::to_string(i), "Angle", 0, file);
  }
  EXPECT_EQ(sum, 49 * 50 / 2);
  EXPECT_EQ(ProfileParseCount() - before, 1u);

  // A change made behind our back is seen; one made by our own write costs no parse.
  WriteFile(file, "[Information]\nCaption=changed by hand\n");
  EXPECT_EQ(Read("Information", "Caption", file), "changed by hand");
  // After this write, the next read of the same file does not parse it again.
  ASSERT_TRUE(WriteProfileString("Information", "Caption", "ours", file));
  const std::size_t afterWrite = ProfileParseCount();
  EXPECT_EQ(Read("Information", "Caption", file), "ours");
  EXPECT_EQ(ProfileParseCount(), afterWrite);

  // Same size, same second: the times cannot tell these two versions apart, the bytes can.
  for (const char* value : {"1", "2", "3"}) {
    // The three files are the same size and are written within the same second, yet each read
    // returns the new value.
    WriteFile(file, std::string("[A]\nk=") + value + "\n");
    EXPECT_EQ(Read("A", "k", file), value);
  }
  // And a write never builds on a stale picture of the file.
  WriteFile(file, "[A]\nk=9\n");
  // The file was changed by hand just before, so j is added to the hand-written text "k=9", not to
  // an earlier view of the file.
  ASSERT_TRUE(WriteProfileString("A", "j", "0", file));
  EXPECT_EQ(ReadFile(file), "[A]\nk=9\nj=0\n");

  fs::remove(file);
  // Once the file is removed, the default comes back.
  EXPECT_EQ(Read("Information", "Caption", file), std::nullopt);
}

// A guide set has hundreds of keys: under a snapshot a file written moments ago is read and parsed
// once for all of them, not once per key; a change made meanwhile is seen only after it.
TEST_F(ProfileTest, Snapshot_ReadsAFreshFileOnceForAllItsKeys_AndSeesChangesOnlyAfterIt) {
  const std::string file = Path("set.ini");
  WriteFile(file, "[Region0]\nF1Center=300\n[Region1]\nF1Center=x\n");
  {
    // While this object lives, reads of the file use one parse, and later changes to the file are
    // not seen.
    const ProfileSnapshot snapshot(file);
    const std::size_t before = ProfileParseCount();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(GetProfileInt("Region0", "F1Center", 0, file), 300);
    EXPECT_TRUE(ProfileHasSection("region1", file));
    EXPECT_FALSE(ProfileHasSection("Region2", file));
    EXPECT_EQ(GetProfileKeyLine("Region1", "F1Center", file), 4u);
    // The rewrite drops Region1 and sets the value to 400. Inside the snapshot the old 300 is
    // still returned, with no new parse.
    WriteFile(file, "[Region0]\nF1Center=400\n");
    EXPECT_EQ(GetProfileInt("Region0", "F1Center", 0, file), 300);
    EXPECT_EQ(ProfileParseCount(), before);
  }
  // With the snapshot gone, the rewritten file is read.
  EXPECT_EQ(GetProfileInt("Region0", "F1Center", 0, file), 400);
  EXPECT_FALSE(ProfileHasSection("Region1", file));
  // Parsing takes the leading "-12" and stops at 'x'. Empty text gives the default.
  EXPECT_EQ(ProfileIntFromText("-12x", 5), -12);
  EXPECT_EQ(ProfileIntFromText("", 5), 5);
}

}  // namespace
}  // namespace vowelscope
