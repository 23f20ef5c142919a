// TextGrids as phoneticians' tools write them (both text formats, UTF-8 and UTF-16) read to the same
// tiers; what the writer makes reads back unchanged; broken files are refused with the line, and a
// count larger than the file never makes the reader allocate for it.

#include "sound/Textgrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

// A long-format grid with a point tier before an interval tier. Its labels are empty, escape
// quotes by doubling them, or hold one non-ASCII character. The broken-file cases edit this text.
const char kLong[] = R"(File type = "ooTextFile"
Object class = "TextGrid"

xmin = 0 
xmax = 2.5 
tiers? <exists> 
size = 2 
item []: 
    item [1]:
        class = "TextTier" 
        name = "tones" 
        xmin = 0 
        xmax = 2.5 
        points: size = 1 
        points [1]:
            number = 0.75 
            mark = "H*" 
    item [2]:
        class = "IntervalTier" 
        name = "vowel" 
        xmin = 0 
        xmax = 2.5 
        intervals: size = 3 
        intervals [1]:
            xmin = 0 
            xmax = 0.5 
            text = "" 
        intervals [2]:
            xmin = 0.5 
            xmax = 1.25 
            text = "say ""a""" 
        intervals [3]:
            xmin = 1.25 
            xmax = 2.5 
            text = "ア" 
)";

// The same grid in the short format, with a comment as some scripts leave.
const char kShort[] = "\"ooTextFile\"\n\"TextGrid\"\n\n0\n2.5\n<exists>\n2\n"
                      "\"TextTier\"\n\"tones\"\n0\n2.5\n1\n0.75\n\"H*\"\n"
                      "\"IntervalTier\"\n\"vowel\" ! the vowels\n0\n2.5\n3\n0\n0.5\n\"\"\n0.5\n1.25\n\"say \"\"a\"\"\"\n"
                      "1.25\n2.5\n\"ア\"\n";

// Emits the byte-order mark, then one 16-bit code unit per character. A lead byte of 0xE0 or above
// starts a three-byte sequence decoded into one code point: E3 82 A2 gives (3 << 12) | (0x02 << 6)
// | 0x22 = 0x30A2, written A2 30 in little endian. Other bytes pass through as their own value.
std::string Utf16(const std::string& utf8, bool little) {
  // The test texts are ASCII but for one character of three UTF-8 bytes, U+30A2.
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned code = static_cast<unsigned char>(utf8[i]);
    if (code >= 0xE0) {
      code = ((code & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
      i += 2;
    }
    const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

// Every encoding and format case must end in this same grid. An empty name finds the same tier as
// "vowel", the only interval tier, while "tones" is a point tier and finds nothing. The doubled
// quotes must come back as single ones.
void ExpectTheGrid(const TextGrid& grid) {
  ASSERT_EQ(grid.tiers.size(), 2u);
  EXPECT_EQ(grid.end, 2.5);
  const TextGridTier& tones = grid.tiers[0];
  EXPECT_FALSE(tones.intervalTier);
  ASSERT_EQ(tones.points.size(), 1u);
  EXPECT_EQ(tones.points[0].time, 0.75);
  EXPECT_EQ(tones.points[0].mark, "H*");
  const TextGridTier* vowel = grid.FindIntervalTier("");
  ASSERT_NE(vowel, nullptr);
  EXPECT_EQ(vowel, grid.FindIntervalTier("vowel"));
  EXPECT_EQ(grid.FindIntervalTier("tones"), nullptr) << "a point tier is no interval tier";
  ASSERT_EQ(vowel->intervals.size(), 3u);
  EXPECT_EQ(vowel->intervals[1].start, 0.5);
  EXPECT_EQ(vowel->intervals[1].end, 1.25);
  EXPECT_EQ(vowel->intervals[1].label, "say \"a\"");
  EXPECT_EQ(vowel->intervals[2].label, "ア");
}

// Each case is written to the same file and read. The writer's lines, joined with newlines, must
// then parse back to the same grid. The UTF-16 BE case uses the short text, so that format is read
// in UTF-16 too.
TEST(TextgridTest, BothFormatsInEveryEncoding_ReadToTheSameTiers_AndTheWriterReadsBack) {
  const fs::path dir = testsupport::TestFolder("textgrid");
  const std::string longText = kLong, shortText = kShort;
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"long", longText}, Case{"short", shortText}, Case{"UTF-8 mark", "\xEF\xBB\xBF" + longText},
                        Case{"UTF-16 LE", Utf16(longText, true)}, Case{"UTF-16 BE", Utf16(shortText, false)},
                        Case{"CR LF", [&] {
                               std::string crlf;
                               // Turns every line feed into CR LF.
                               for (char ch : longText) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                               return crlf;
                             }()}}) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(dir / "take.TextGrid", c.bytes);
    TextGrid grid;
    std::string error;
    ASSERT_TRUE(ReadTextGrid((dir / "take.TextGrid").string(), grid, error)) << error;
    ExpectTheGrid(grid);

    std::string written;
    for (const std::string& line : FormatTextGrid(grid)) written += line + "\n";
    TextGrid again;
    ASSERT_TRUE(ParseTextGrid(written, again, error)) << error << "\n" << written;
    ExpectTheGrid(again);
  }
}

// Each broken text must fail with a message containing the expected words. The grid is given one
// tier beforehand, so an empty grid afterwards shows that a failed parse discards everything.
TEST(TextgridTest, BrokenFiles_AreRefusedWithTheLine_AndNothingKept) {
  const std::string longText = kLong;
  // Replaces only the first occurrence of from, so "xmax = 2.5" hits the grid's own xmax and "size
  // = 2" hits the tier count, not a tier's.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = longText;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  // A count of 4000000000 must be refused as larger than the file before anything is allocated for
  // it. A count of 30 is plausible and fails only when the file runs out. 1e999 overflows a double
  // and is refused as neither a number nor a quoted text.
  const std::vector<Case> cases = {
      {"another object", replaced("\"TextGrid\"", "\"Pitch\""), "line 1: not a TextGrid"},
      {"no header at all", "xmin = 0\n", "line 1: a quoted text was expected"},
      {"empty", "", "line 1: the file ends where a quoted text should follow"},
      {"intervals out of order", replaced("xmin = 1.25", "xmin = 1.0"), "line 33: an interval that starts before"},
      {"an interval backwards", replaced("xmax = 1.25", "xmax = 0.25"), "line 29: an interval that ends before"},
      {"cut short", longText.substr(0, longText.find("intervals [3]")), "the file ends where a number should follow"},
      {"a count far beyond the file", replaced("intervals: size = 3", "intervals: size = 4000000000"),
       "line 23: a count larger than the file"},
      {"a count beyond what follows", replaced("intervals: size = 3", "intervals: size = 30"),
       "the file ends where a number should follow"},
      {"a count that is no count", replaced("size = 2", "size = 1.5"), "line 7: a count that is no whole number"},
      {"a text never closed", replaced("\"ア\"", "\"ア"), "is never closed"},
      {"a word for a number", replaced("xmax = 2.5", "xmax = long"), "line 6: a number was expected"},
      {"an unknown tier class", replaced("\"TextTier\"", "\"OtherTier\""), "line 10: a tier of the unknown class"},
      {"a number out of range", replaced("number = 0.75", "number = 1e999"), "neither a number nor a quoted text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextGrid grid;
    grid.tiers.resize(1);
    std::string error;
    EXPECT_FALSE(ParseTextGrid(c.text, grid, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(grid.tiers.empty());
  }
  // A file beyond the size limit is refused unread; a UTF-16 file cut inside a character too.
  const fs::path dir = testsupport::TestFolder("textgrid");
  testsupport::WriteFile(dir / "big.TextGrid", longText);
  TextGrid grid;
  std::string error;
  // The last argument caps the file size at 100 bytes, which kLong exceeds, so the file is refused
  // without being parsed.
  EXPECT_FALSE(ReadTextGrid((dir / "big.TextGrid").string(), grid, error, 100));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  // One stray byte leaves UTF-16 data with an odd length.
  testsupport::WriteFile(dir / "odd.TextGrid", Utf16(longText, true) + "x");
  EXPECT_FALSE(ReadTextGrid((dir / "odd.TextGrid").string(), grid, error));
  EXPECT_FALSE(ReadTextGrid((dir / "none.TextGrid").string(), grid, error));
  EXPECT_EQ(error, "no such file");
}

// The spans are placed in order and the gaps between them filled with empty intervals. The last
// span is cut at the tier's end, giving 0-0.5 "", 0.5-1 V, 1-1.5 W, 1.5-2 "" and 2-3 X. With no
// spans, one empty interval covers the whole time.
TEST(TextgridTest, IntervalTierFromSpans_CoversTheWholeTimeWithEmptyGaps) {
  const TextGridTier tier = IntervalTierFromSpans("voiced", 0.0, 3.0, {{0.5, 1.0, "V"}, {1.0, 1.5, "W"}, {2.0, 3.5, "X"}});
  ASSERT_EQ(tier.intervals.size(), 5u);
  const std::vector<std::pair<double, std::string>> ends = {{0.5, ""}, {1.0, "V"}, {1.5, "W"}, {2.0, ""}, {3.0, "X"}};
  double at = 0.0;
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(tier.intervals[i].start, at);
    EXPECT_EQ(tier.intervals[i].end, ends[i].first);
    EXPECT_EQ(tier.intervals[i].label, ends[i].second);
    at = ends[i].first;
  }
  EXPECT_EQ(IntervalTierFromSpans("none", 0.0, 2.0, {}).intervals.size(), 1u);
}

}  // namespace
}  // namespace vowelscope
