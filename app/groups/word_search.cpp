#include "app/groups/word_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>

#include "app/groups/substring_finder.h"
#include "app/io/line_ends.h"
#include "app/io/line_limit.h"
#include "app/io/lines_file.h"
#include "app/io/unique_fd.h"
#include "app/io/words.h"

namespace orvandel {

namespace {

// Large sequential reads, yet small enough for the chunk to stay in the processor's cache from
// the read's copy to the search (1 MiB chunks: 8M lines 15 % slower).
constexpr size_t kChunkBytes = 256 << 10;
// A line that begins in a chunk cannot pass the limit within that chunk (see SearchMasterList).
static_assert(kChunkBytes <= kMaxLineBytes);

// Length of the first line of `text`, whose first `known` bytes hold no line end: the index of
// its first line end, or the size of `text` when it has none.
size_t FirstLineLength(std::string_view text, size_t known) {
  return std::min(FindLineEnd(text, known), text.size());
}

// Index just past the last line end in `text`, or 0 when there is none.
size_t EndOfLastLine(std::string_view text) {
  const size_t last = FindLastLineEnd(text);
  return last == std::string_view::npos ? 0 : last + 1;
}

// How many bytes at a chunk's start decide the order its words are looked for in. groups.txt is
// kept sorted, so which word is rare changes along the file (comp. is in every line of one part
// and in few elsewhere): each chunk is ordered by its own first bytes.
constexpr size_t kSampleBytes = 4 << 10;
// How many of those bytes tell which bytes of a word are rare there: few, as counting them is
// paid for every chunk, whichever the words.
constexpr size_t kByteSampleBytes = 1 << 10;

// The distinct words of a search with a finder each, and the order a chunk is searched in: the
// word fewest lines hold goes first (the anchor), since every line holding it is examined; the
// others are checked in the same order, so a line that lacks one is given up on soonest.
class ChunkPlan {
 public:
  // REQUIRES: `words` is not empty and holds no empty word.
  explicit ChunkPlan(const std::vector<std::string>& words) {
    finders_.reserve(words.size());
    for (const auto& word : words) {
      order_.push_back(finders_.size());
      finders_.emplace_back(word);
    }
  }

  // Fits each word's finder to the bytes of `sample` and orders the words by how often each
  // occurs there; ties keep the longer word first.
  void OrderBy(std::string_view sample) {
    const ByteCounts bytes = CountBytes(sample.substr(0, kByteSampleBytes));
    for (auto& finder : finders_)
      finder.FitTo(bytes);
    if (finders_.size() < 2)
      return;
    std::vector<size_t> counts;
    counts.reserve(finders_.size());
    for (const auto& finder : finders_)
      counts.push_back(finder.Count(sample));
    std::iota(order_.begin(), order_.end(), size_t{0});
    std::stable_sort(order_.begin(), order_.end(),
                     [&counts](size_t a, size_t b) { return counts[a] < counts[b]; });
  }

  const SubstringFinder& anchor() const { return finders_[order_.front()]; }

  // Whether `line`, which holds the anchor, holds every other word too.
  bool HoldsTheOthers(std::string_view line) const {
    for (size_t i = 1; i < order_.size(); ++i) {
      if (line.find(finders_[order_[i]].needle()) == std::string_view::npos)
        return false;
    }
    return true;
  }

 private:
  std::vector<SubstringFinder> finders_;  // one per word, in the matcher's order
  std::vector<size_t> order_;             // indices into finders_, the anchor first
};

// Examines the complete lines of `text`; false when the listener asked to stop.
bool SearchLines(std::string_view text, ChunkPlan& plan, SearchListener& listener) {
  plan.OrderBy(text.substr(0, kSampleBytes));
  const SubstringFinder& anchor = plan.anchor();
  const size_t anchor_size = anchor.needle().size();
  const char* const base = text.data();
  size_t pos = 0;  // always the start of a line
  while (pos < text.size()) {
    const size_t at = anchor.Find(text, pos);
    if (at == std::string_view::npos)
      break;
    size_t start = at;
    // The matching line's ends, byte by byte: a line is short, a call would cost more.
    while (start > pos && !IsLineEndByte(base[start - 1]))
      --start;
    size_t end = at + anchor_size;
    while (end < text.size() && !IsLineEndByte(base[end]))
      ++end;
    if (listener.StopRequested())
      return false;
    const std::string_view line = text.substr(start, end - start);
    if (plan.HoldsTheOthers(line))
      listener.Matched(line);
    pos = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> ParseSearchText(std::string_view text) {
  const std::vector<std::string_view> split = SplitWords(text);
  if (split.size() > kMaxSearchWords)
    return std::nullopt;
  return std::vector<std::string>(split.begin(), split.end());
}

WordMatcher::WordMatcher(std::vector<std::string> words) {
  for (auto& word : words) {
    if (std::find(words_.begin(), words_.end(), word) == words_.end()) {
      words_.push_back(std::move(word));
    }
  }
  matches_nothing_ =
      words_.empty() || std::any_of(words_.begin(), words_.end(), [](const std::string& word) {
        return word.empty() || word.find_first_of("\r\n") != std::string::npos;
      });
  // The longest word is the most selective to look for first, and the quickest to skip to.
  std::stable_sort(words_.begin(), words_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

bool WordMatcher::Matches(std::string_view line) const {
  if (matches_nothing_)
    return false;
  return line.find(words_.front()) != std::string_view::npos && MatchesBesidesAnchor(line);
}

bool WordMatcher::MatchesBesidesAnchor(std::string_view line) const {
  for (size_t i = 1; i < words_.size(); ++i) {
    if (line.find(words_[i]) == std::string_view::npos)
      return false;
  }
  return true;
}

SearchEnd SearchMasterList(const std::string& path, const WordMatcher& matcher,
                           SearchListener& listener) {
  UniqueFd fd = OpenRegularFile(path);
  if (!fd.valid())
    return SearchEnd::kCannotOpen;
  listener.Opened();
  if (matcher.MatchesNothing())
    return SearchEnd::kEndOfFile;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Room for an unfinished line of the longest allowed length and one chunk after it.
  // Not cleared first: only bytes read into it are ever looked at.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kMaxLineBytes + kChunkBytes);
  ChunkPlan plan(matcher.words());
  size_t kept = 0;  // bytes of an unfinished line at the start of buffer; never beyond the limit
  for (;;) {
    if (listener.StopRequested())
      return SearchEnd::kStopped;
    const ssize_t n = ::read(fd.get(), buffer.get() + kept, kChunkBytes);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return SearchEnd::kReadError;
    const bool at_end = n == 0;
    const size_t filled = kept + static_cast<size_t>(n);
    const std::string_view data(buffer.get(), filled);
    // Every line that begins in this chunk is at most a chunk long so far; only the one carried
    // over from earlier chunks can have grown beyond the limit.
    if (FirstLineLength(data, kept) > kMaxLineBytes)
      return SearchEnd::kLineTooLong;
    // At the end of the file the unfinished rest is the last line.
    const size_t complete = at_end ? filled : EndOfLastLine(data);
    if (!SearchLines(data.substr(0, complete), plan, listener))
      return SearchEnd::kStopped;
    listener.ChunkDone();
    if (at_end)
      return SearchEnd::kEndOfFile;
    kept = filled - complete;
    std::memmove(buffer.get(), buffer.get() + complete, kept);
  }
}

}  // namespace orvandel
