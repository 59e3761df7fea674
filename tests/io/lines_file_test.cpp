#include "app/io/lines_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST(LinesFile, ReadsEveryLineEndStyle) {
  const SplitCase cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf only", "a\nb\n", {"a", "b"}},
      {"cr only", "a\rb\r", {"a", "b"}},
      {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"last line without end", "a\r\nb", {"a", "b"}},
      {"empty lines in the middle", "a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"cr then lf is one end, lf then cr two", "a\n\rb", {"a", "", "b"}},
      {"bytes above 0x7f and nul",
       std::string("gr\xfc\xdf\0x\n", 7),
       {std::string("gr\xfc\xdf\0x", 6)}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitLines(c.bytes), c.lines);
    WriteBytes(dir.File("f.txt"), c.bytes);
    LinesRead read = ReadLinesFile(dir.File("f.txt"));
    EXPECT_EQ(read.status, ReadStatus::kOk);
    EXPECT_EQ(read.lines, c.lines);
  }
}

TEST(LinesFile, SplitterJoinsPiecesAndACrLfSplitAcrossThem) {
  std::string bytes = "first\r\nsecond\rthird\nfourth";
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    LineSplitter splitter;
    Lines lines;
    auto sink = [&lines](std::string_view line) { lines.emplace_back(line); };
    splitter.Feed(std::string_view(bytes).substr(0, cut), sink);
    splitter.Feed(std::string_view(bytes).substr(cut), sink);
    splitter.Finish(sink);
    EXPECT_EQ(lines, (Lines{"first", "second", "third", "fourth"})) << "cut at " << cut;
  }
}

TEST(LinesFile, MissingFileAndFolderAreTold) {
  TempDir dir;
  EXPECT_EQ(ReadLinesFile(dir.File("missing.txt")).status, ReadStatus::kCannotOpen);
  EXPECT_TRUE(ReadLinesFile(dir.File("missing.txt")).missing);
  std::filesystem::create_symlink("loop.txt", dir.File("loop.txt"));
  EXPECT_EQ(ReadLinesFile(dir.File("loop.txt")).status, ReadStatus::kCannotOpen);
  EXPECT_FALSE(ReadLinesFile(dir.File("loop.txt")).missing);
  // A folder opens but cannot be read: a read failure, so no default may replace it.
  EXPECT_EQ(ReadLinesFile(dir.path()).status, ReadStatus::kReadError);
}

TEST(LinesFile, WritesCrLfAfterEveryLineAndRoundTripsBytes) {
  TempDir dir;
  const Lines lines = {"alt.test", "", std::string("\xe9\xff\x80", 3), "last"};
  ASSERT_TRUE(WriteLinesFile(dir.File("out.txt"), lines).ok);
  EXPECT_EQ(ReadBytes(dir.File("out.txt")),
            std::string("alt.test\r\n\r\n\xe9\xff\x80\r\nlast\r\n"));
  EXPECT_EQ(ReadLinesFile(dir.File("out.txt")).lines, lines);
  ASSERT_TRUE(WriteLinesFile(dir.File("empty.txt"), {}).ok);
  EXPECT_EQ(ReadBytes(dir.File("empty.txt")), "");
}

TEST(LinesFile, FailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  TempDir dir;
  WriteBytes(dir.File("keep.txt"), "old content\r\n");
  // A file size limit makes the write fail part-way (as a full disk would).
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  WriteResult result = WriteFileReplacing(dir.File("keep.txt"), std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(ReadBytes(dir.File("keep.txt")), "old content\r\n");
  // No temporary file is left behind.
  size_t entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(LinesFile, WriteIntoMissingFolderFails) {
  TempDir dir;
  EXPECT_FALSE(WriteLinesFile(dir.File("no/such/folder.txt"), {"x"}).ok);
}

}  // namespace
}  // namespace orvandel

namespace orvandel {
namespace {

TEST(LinesFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  testing::TempDir dir;
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(WriteLinesFile(dir.File("new.txt"), {"a"}).ok);
  ::umask(old_mask);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::chmod(dir.File("new.txt").c_str(), 0600), 0);
  ASSERT_TRUE(WriteLinesFile(dir.File("new.txt"), {"b"}).ok);
  ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orvandel
