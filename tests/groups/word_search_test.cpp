// The word search without a window: splitting the search text, matching lines, and the streamed
// pass over a real groups.txt in a temporary folder.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/groups/word_search.h"
#include "app/io/line_limit.h"
#include "app/io/unique_fd.h"
#include "tests/support/process_memory.h"
#include "tests/support/runaway_guard.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::TempDir;
using test_support::WriteBytes;

TEST(ParseSearchText, NineWordsFitATenthDoesNot) {
  EXPECT_EQ(ParseSearchText("1 2 3 4 5 6 7 8 9")->size(), 9u);
  EXPECT_FALSE(ParseSearchText("1 2 3 4 5 6 7 8 9 10").has_value());
  EXPECT_FALSE(ParseSearchText(" a a a a a a a a a a ").has_value());
  EXPECT_EQ(ParseSearchText("   ")->size(), 0u);
}

TEST(WordMatcher, EveryWordAnywhereCaseSensitive) {
  struct Case {
    Lines words;
    std::string line;
    bool matches;
  };
  const std::vector<Case> cases = {
      {{"comp", "lang"}, "comp.lang.c", true},
      {{"lang", "comp"}, "comp.lang.c", true},
      {{"comp", "lang"}, "comp.os.linux", false},
      {{"Lang"}, "comp.lang.c", false},
      {{"lang.c", "c"}, "comp.lang.c", true},  // words may overlap
      {{"ana", "nan"}, "alt.banana", true},    // overlapping occurrences
      {{"x", "x"}, "alt.x", true},             // a repeated word counts once
      {{}, "comp.lang.c", false},              // no words: nothing matches
      {{"a\tb"}, "x.a\tb", true},              // tabs belong to words
      {{"\xe9t\xe9"}, "fr.\xe9t\xe9", true},   // bytes above 0x7F
      {{"comp\nlang"}, "comp\nlang", false},   // a line never holds a line end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordMatcher(c.words).Matches(c.line), c.matches) << c.line;
  }
}

// Records what a search reports; stops after `stop_after` matches when given.
class Recorder : public SearchListener {
 public:
  explicit Recorder(int stop_after = -1) : stop_after_(stop_after) {}
  bool StopRequested() override {
    return stop_after_ >= 0 && static_cast<int>(matches.size()) >= stop_after_;
  }
  void Opened() override {
    ++opened;
    matches_when_opened = static_cast<int>(matches.size());
  }
  void Matched(std::string_view line) override { matches.emplace_back(line); }
  void ChunkDone() override { ++chunks_done; }
  Lines matches;
  int chunks_done = 0;
  int opened = 0;                // calls of Opened
  int matches_when_opened = -1;  // matches reported before the last of them

 private:
  int stop_after_;
};

Lines SearchFile(const std::string& bytes, const Lines& words, SearchEnd* end = nullptr) {
  TempDir dir;
  WriteBytes(dir.File("groups.txt"), bytes);
  Recorder recorder;
  const SearchEnd result = SearchMasterList(dir.File("groups.txt"), WordMatcher(words), recorder);
  if (end != nullptr)
    *end = result;
  return recorder.matches;
}

TEST(SearchMasterList, ListsMatchingLinesInFileOrderWithAnyLineEnds) {
  const std::vector<std::string> files = {
      "comp.lang.c\r\ncomp.os.linux\r\nalt.lang\r\ncomp.lang.c\r\nde.comp.lang.java\r\n",
      "comp.lang.c\ncomp.os.linux\nalt.lang\ncomp.lang.c\nde.comp.lang.java",
      "comp.lang.c\rcomp.os.linux\ralt.lang\rcomp.lang.c\rde.comp.lang.java",
      "comp.lang.c\r\n\r\ncomp.os.linux\n\nalt.lang\rcomp.lang.c\r\rde.comp.lang.java\n",
  };
  for (const auto& bytes : files) {
    SearchEnd end;
    // A line that occurs twice is listed twice.
    EXPECT_EQ(SearchFile(bytes, {"comp", "lang"}, &end),
              (Lines{"comp.lang.c", "comp.lang.c", "de.comp.lang.java"}));
    EXPECT_EQ(end, SearchEnd::kEndOfFile);
  }
}

TEST(SearchMasterList, FindsMatchesAcrossChunkBoundariesAndInLongLines) {
  // Enough lines to span several reads, with CR LF pairs split across reads somewhere.
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 150000; ++i) {
    std::string line = "alt.group" + std::to_string(i);
    if (i % 997 == 0) {
      line += ".needle";
      expected.push_back(line);
    }
    bytes += line + (i % 2 ? "\r\n" : "\n");
  }
  // Lines as long as a line may be, longer than a read, the last one without a line end.
  const std::string long_line = std::string(kMaxLineBytes - 6, 'x') + "needle";
  bytes += long_line + "\r\n" + long_line;
  expected.push_back(long_line);
  expected.push_back(long_line);
  const Lines found = SearchFile(bytes, {"needle"});
  EXPECT_EQ(found, expected);
}

// groups.txt is sorted, so which word is rare changes along the file: the lines found are those
// holding every word, in file order, whichever word each part of the file is searched by.
TEST(SearchMasterList, SameMatchesWhereverEachWordIsRare) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 300000; ++i) {
    const std::string n = std::to_string(i);
    std::string line;
    if (i < 100000)  // "comp" in every line, "lang" in few
      line = i % 50 == 0 ? "comp.lang." + n : "comp.os." + n;
    else if (i < 200000)  // the other way round
      line = i % 70 == 0 ? "alt.lang.comp" + n : "alt.lang." + n;
    else  // both rare
      line = i % 90 == 0   ? "rec.comp.lang" + n
             : i % 45 == 0 ? "rec.lang." + n
             : i % 30 == 0 ? "rec.comp." + n
                           : "rec." + n;
    if (line.find("comp") != std::string::npos && line.find("lang") != std::string::npos)
      expected.push_back(line);
    bytes += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  EXPECT_EQ(SearchFile(bytes, {"comp", "lang"}), expected);
}

// Whether the master list is there is told as soon as it opens, before its first match, also
// when no word can match.
TEST(SearchMasterList, MissingFileAndStop) {
  TempDir dir;
  Recorder recorder;
  EXPECT_EQ(SearchMasterList(dir.File("groups.txt"), WordMatcher({"a"}), recorder),
            SearchEnd::kCannotOpen);
  // A folder is no file of lines.
  EXPECT_EQ(SearchMasterList(dir.path(), WordMatcher({"a"}), recorder), SearchEnd::kCannotOpen);
  EXPECT_EQ(recorder.opened, 0);

  WriteBytes(dir.File("groups.txt"), "a.1\na.2\na.3\na.4\n");
  Recorder stopping(2);
  EXPECT_EQ(SearchMasterList(dir.File("groups.txt"), WordMatcher({"a"}), stopping),
            SearchEnd::kStopped);
  EXPECT_EQ(stopping.matches, (Lines{"a.1", "a.2"}));
  EXPECT_EQ(stopping.opened, 1);
  EXPECT_EQ(stopping.matches_when_opened, 0);
  Recorder no_words;
  EXPECT_EQ(SearchMasterList(dir.File("groups.txt"), WordMatcher({}), no_words),
            SearchEnd::kEndOfFile);
  EXPECT_EQ(no_words.opened, 1);
}

TEST(SearchMasterList, ALineBeyondTheLimitEndsTheSearchKeepingEarlierMatches) {
  const std::string beyond(kMaxLineBytes + 1, 'x');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"in the middle", "alt.x.1\nalt.y\r\nalt.x.2\n" + beyond + "x\nalt.x.3\n"},
      {"the last line", "alt.x.1\nalt.x.2\r" + beyond},
      // Beyond the limit only with the bytes of the next read.
      {"across reads", "alt.x.1\nalt.x.2\n" + std::string(kMaxLineBytes - 100, 'x') +
                           std::string(200, 'x') + "alt.x\nalt.x.3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchEnd end;
    EXPECT_EQ(SearchFile(c.bytes, {"alt.x"}, &end), (Lines{"alt.x.1", "alt.x.2"}));
    EXPECT_EQ(end, SearchEnd::kLineTooLong);
  }
}

TEST(SearchMasterList, StopIsHeardInsideALongLine) {
  // The first read ends inside a line as long as a line may be: the stop asked for after the
  // first match is heard before the rest of that line is read, not at the next line examined.
  const std::string bytes = "a.1\n" + std::string(kMaxLineBytes, 'x') + "\n" +
                            std::string(kMaxLineBytes, 'y') + "\na.2\n";
  TempDir dir;
  WriteBytes(dir.File("groups.txt"), bytes);
  Recorder stopping(1);
  EXPECT_EQ(SearchMasterList(dir.File("groups.txt"), WordMatcher({"a."}), stopping),
            SearchEnd::kStopped);
  EXPECT_EQ(stopping.matches, Lines{"a.1"});
  EXPECT_EQ(stopping.chunks_done, 1);
}

TEST(SearchMasterList, SpecialFilesAreNotSearchedAndHugeLinesNotHeld) {
  TempDir dir;
  namespace fs = std::filesystem;
  ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.File("zero.txt"));
  {
    UniqueFd fd(::open(dir.File("sparse.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::ftruncate(fd.get(), off_t{2} << 30), 0);  // 2 GB of zeros, no line end
  }
  const struct {
    const char* name;
    SearchEnd end;
  } cases[] = {
      {"fifo.txt", SearchEnd::kCannotOpen},
      {"zero.txt", SearchEnd::kCannotOpen},
      {"sparse.txt", SearchEnd::kLineTooLong},
  };
  test_support::RunawayGuard guard("searching special files");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::PeakGrowth growth;
    Recorder recorder;
    // "\0" is in every line of zeros: the search has to look at each one.
    EXPECT_EQ(SearchMasterList(dir.File(c.name), WordMatcher({std::string(1, '\0')}), recorder),
              c.end);
    EXPECT_TRUE(recorder.matches.empty());
    EXPECT_LT(growth.GrowthBytes(), 32 * test_support::kMiB);
  }
}

}  // namespace
}  // namespace orvandel
