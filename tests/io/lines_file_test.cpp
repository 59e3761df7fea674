/*
 * Checks how line files are read and written, using real files in a temporary folder for all but
 * the test of the splitter alone. The split table sends the same bytes through the in-memory
 * splitter and the file reader, so the two must agree. Other tests reach the failure paths with
 * special files, over-long lines and a size limit on writing. Reading is judged by the status and
 * the lines kept, writing by what is left on disk. Process-wide settings (signal action, size
 * limit, umask) are changed around a single write and then put back.
 */
#include "app/io/lines_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/process_memory.h"
#include "tests/support/runaway_guard.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST(LinesFile, ReadsEveryLineEndStyle) {
  // An LF directly after a CR belongs to it, but a CR after an LF is an end of its own: "a\n\rb"
  // is "a", an empty line ended by the CR, then "b". The last case gives its lengths because a
  // plain literal would stop at the NUL: 7 bytes with the LF, 6 without.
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
  // With 26 bytes there are 27 cuts, the first and the last giving an empty piece. At cut 6 one
  // piece ends in the CR and the next starts with its LF, so the splitter has to remember the CR
  // between calls, or an empty line would appear after "first".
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

TEST(LinesFile, OnlyRegularFilesAreReadAndNothingElseBlocks) {
  TempDir dir;
  namespace fs = std::filesystem;
  // A link to itself: following it fails with an error of its own, not as a missing file, so it
  // expects kCannotOpen while the dangling link counts as missing.
  fs::create_symlink("loop.txt", dir.File("loop.txt"));
  fs::create_directory(dir.File("folder.txt"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);  // no writer: an open would block
  fs::create_symlink("/dev/zero", dir.File("zero.txt"));
  fs::create_symlink("/dev/urandom", dir.File("urandom.txt"));
  fs::create_symlink("nowhere.txt", dir.File("dangling.txt"));
  const struct {
    const char* name;
    bool missing;  // only a missing file may be replaced by a default
  } cases[] = {
      {"missing.txt", true}, {"dangling.txt", true}, {"loop.txt", false},    {"folder.txt", false},
      {"fifo.txt", false},   {"zero.txt", false},    {"urandom.txt", false},
  };
  test_support::RunawayGuard guard("reading special files");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LinesRead read = ReadLinesFile(dir.File(c.name));
    EXPECT_EQ(read.status, c.missing ? ReadStatus::kMissing : ReadStatus::kCannotOpen);
    EXPECT_TRUE(read.lines.empty());
    EXPECT_FALSE(OpenRegularFile(dir.File(c.name)).valid());
  }
  EXPECT_EQ(fs::status(dir.File("fifo.txt")).type(), fs::file_type::fifo);
}

// Bytes of `count` lines "line0", "line1", ... each ended by LF.
std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += "line" + std::to_string(i) + "\n";
  return bytes;
}

TEST(LinesFile, ALineBeyondTheLimitEndsTheReadingAndKeepsWhatCameBefore) {
  // The limit counts a line's bytes without its end: kMaxLineBytes bytes plus CR LF still pass,
  // one more byte fails.
  const std::string at_limit(kMaxLineBytes, 'x');
  const std::string beyond(kMaxLineBytes + 1, 'x');
  const struct {
    const char* name;
    std::string bytes;
    ReadStatus status;
    Lines lines;
  } cases[] = {
      {"a line at the limit",
       "a\r\n" + at_limit + "\r\nb\r\n",
       ReadStatus::kOk,
       {"a", at_limit, "b"}},
      {"a last line at the limit", "a\n" + at_limit, ReadStatus::kOk, {"a", at_limit}},
      {"one byte beyond", "a\r\nb\r\n" + beyond + "\r\nc\r\n", ReadStatus::kReadError, {"a", "b"}},
      {"beyond, as the last line", "a\r" + beyond, ReadStatus::kReadError, {"a"}},
      {"beyond, ended by a CR", beyond + "\rc", ReadStatus::kReadError, {}},
      {"short lines after a long one",
       NumberedLines(3) + beyond + "\n" + NumberedLines(5),
       ReadStatus::kReadError,
       {"line0", "line1", "line2"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File("f.txt"), c.bytes);
    const LinesRead read = ReadLinesFile(dir.File("f.txt"));
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.line_too_long, c.status == ReadStatus::kReadError);
    EXPECT_EQ(read.lines, c.lines);
  }
}

TEST(LinesFile, AHugeFileWithoutLineEndsIsReadInBoundedMemory) {
  TempDir dir;
  // 2 GB of zero bytes that take no disk: one line far beyond the limit.
  {
    UniqueFd fd(::open(dir.File("sparse.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    // off_t{2} keeps the shift out of int, where 2 << 30 would overflow. The growth allowed below
    // is 32 MiB, a 64th of the file, so gathering the whole line before checking its length would
    // fail.
    ASSERT_EQ(::ftruncate(fd.get(), off_t{2} << 30), 0);
  }
  test_support::RunawayGuard guard("reading a 2 GB line");
  const test_support::PeakGrowth growth;
  const LinesRead read = ReadLinesFile(dir.File("sparse.txt"));
  EXPECT_EQ(read.status, ReadStatus::kReadError);
  EXPECT_TRUE(read.line_too_long);
  EXPECT_TRUE(read.lines.empty());
  EXPECT_LT(growth.GrowthBytes(), 32 * test_support::kMiB);
}

TEST(LinesFile, WritesCrLfAfterEveryLineAndRoundTripsBytes) {
  TempDir dir;
  const Lines lines = {"alt.test", "", std::string("\xe9\xff\x80", 3), "last"};
  ASSERT_TRUE(WriteLinesFile(dir.File("out.txt"), lines).ok);
  EXPECT_EQ(ReadBytes(dir.File("out.txt")),
            std::string("alt.test\r\n\r\n\xe9\xff\x80\r\nlast\r\n"));
  EXPECT_EQ(ReadLinesFile(dir.File("out.txt")).lines, lines);
  // No lines give no bytes; a lone CR LF would read back as one empty line instead.
  ASSERT_TRUE(WriteLinesFile(dir.File("empty.txt"), {}).ok);
  EXPECT_EQ(ReadBytes(dir.File("empty.txt")), "");
}

TEST(LinesFile, FailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  TempDir dir;
  WriteBytes(dir.File("keep.txt"), "old content\r\n");
  // A file size limit makes the write fail part-way (as a full disk would).
  struct sigaction ignore {
  }, previous{};
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write beyond the limit
  // return an error that the writer can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again.
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  WriteResult result = WriteFileReplacing(dir.File("keep.txt"), std::string(4096, 'x'));
  // The limit goes back before the signal action, so that at no moment can a write over the limit
  // kill the process.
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
  test_support::TempDir dir;
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(WriteLinesFile(dir.File("new.txt"), {"a"}).ok);
  ::umask(old_mask);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // 0600 differs from the 0644 the file was made with (0666 & ~022), so the second write has to
  // carry over the mode of the file it replaces.
  ASSERT_EQ(::chmod(dir.File("new.txt").c_str(), 0600), 0);
  ASSERT_TRUE(WriteLinesFile(dir.File("new.txt"), {"b"}).ok);
  ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orvandel
