// The word search over the master list: which lines match the search words, and a streamed pass
// over groups.txt that hands every matching line to a listener as it is found.
//
// The file is read in large sequential chunks and never held whole. Within a chunk the search
// jumps from one occurrence of the word rarest there (the anchor) to the next, so lines that lack
// it cost no per-line work; only lines holding the anchor are checked for the other words.
// The file is read as every file of lines is: only a regular file, and no line beyond
// kMaxLineBytes, so the search holds at most a chunk and one line of the file at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

// The search field holds room for this many words; one more ends the search at once.
inline constexpr size_t kMaxSearchWords = 9;

// The words of the search text (split at blanks only), or nothing when there are more than
// kMaxSearchWords of them.
std::optional<std::vector<std::string>> ParseSearchText(std::string_view text);

// Tells whether a line contains every search word (case-sensitive, anywhere, any order,
// overlapping allowed). With no words at all, nothing matches.
class WordMatcher {
 public:
  explicit WordMatcher(std::vector<std::string> words);

  // True when no line can match: no words, or a word holding a line end.
  bool MatchesNothing() const { return matches_nothing_; }
  bool Matches(std::string_view line) const;
  // The longest word, the one Matches() looks for first. REQUIRES: !MatchesNothing().
  const std::string& anchor() const { return words_.front(); }
  // The distinct words, longest first.
  const std::vector<std::string>& words() const { return words_; }
  // Matches() for a line already known to hold the anchor.
  bool MatchesBesidesAnchor(std::string_view line) const;

 private:
  std::vector<std::string> words_;  // distinct words, the anchor first
  bool matches_nothing_ = false;    // see MatchesNothing()
};

// What a streamed search reports to; called on the searching thread.
class SearchListener {
 public:
  virtual ~SearchListener() = default;
  // Asked before each line is examined and before each chunk is read (also in the middle of a
  // long line); true ends the search.
  virtual bool StopRequested() = 0;
  // The file opened as a regular file: the master list is there. Called once, before any line.
  virtual void Opened() {}
  // A matching line, whole, in file order. The view is valid only during the call.
  virtual void Matched(std::string_view line) = 0;
  // A chunk of the file has been searched: a good moment to show what was found.
  virtual void ChunkDone() {}
};

enum class SearchEnd {
  kEndOfFile,    // every line was examined
  kStopped,      // StopRequested() said so
  kCannotOpen,   // the file could not be opened, or is no regular file
  kReadError,    // a read failed part-way; the matches before it were reported
  kLineTooLong,  // a line longer than kMaxLineBytes ended the search, as a read failure does:
                 // the matches before it were reported, that line and the rest were not examined
};

// Searches the file of lines at `path` (line ends LF, CR or CR LF; a last line may lack one).
SearchEnd SearchMasterList(const std::string& path, const WordMatcher& matcher,
                           SearchListener& listener);

}  // namespace orvandel
