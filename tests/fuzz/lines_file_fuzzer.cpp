// libFuzzer target: the line reader of the data files. Any bytes as a file (in memory, named
// by its /proc path) read by StreamLinesFile, which a sink may stop after some lines, and by
// LineSplitter in pieces of any sizes: the same lines as SplitLines gives for the whole, and a
// CR LF cut between two pieces still one line end.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/lines_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using orvandel::fuzz::Check;

// A file in memory holding `bytes`; its path reads it from the start each time it is opened.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& bytes) : fd_(::memfd_create("lines", MFD_CLOEXEC)) {
    Check(fd_ >= 0, "memfd_create");
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      Check(n > 0, "write");
      done += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string path() const {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvandel::fuzz::FuzzInput input(data, size);
  const size_t stop_after = input.TakeInRange(0, 16);
  std::vector<size_t> pieces;
  for (int i = 0; i < 3; ++i)
    pieces.push_back(input.TakeInRange(1, 64));
  const std::string bytes = input.Rest();
  const std::vector<std::string> expected = orvandel::SplitLines(bytes);

  orvandel::LineSplitter splitter;
  std::vector<std::string> split;
  auto sink = [&split](std::string_view line) { split.emplace_back(line); };
  for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
    const size_t piece = pieces[i % pieces.size()];
    splitter.Feed(std::string_view(bytes).substr(at, piece), sink);
    at += piece;
  }
  splitter.Finish(sink);
  Check(split == expected, "pieces give other lines than the whole");

  const MemoryFile file(bytes);
  const orvandel::LinesRead read = orvandel::ReadLinesFile(file.path());
  Check(read.status == orvandel::ReadStatus::kOk, "a file in memory was not read");
  Check(read.lines == expected, "the file gives other lines than its bytes");

  std::vector<std::string> streamed;
  const orvandel::StreamedLines stopped =
      orvandel::StreamLinesFile(file.path(), [&](std::string_view line) {
        streamed.emplace_back(line);
        return streamed.size() < stop_after;
      });
  Check(stopped.status == orvandel::ReadStatus::kOk, "a stopped read was not kOk");
  const size_t wanted = std::min(expected.size(), std::max<size_t>(stop_after, 1));
  Check(streamed.size() == wanted, "the sink was not obeyed");
  Check(std::equal(streamed.begin(), streamed.end(), expected.begin()), "streamed lines differ");
  return 0;
}
