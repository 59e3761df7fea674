// orvandel-cli search: the word search of the master list, as the window's "Search" does it.
#include <string>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/cli/stop_signal.h"
#include "app/groups/word_search.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "search";

constexpr char kHelp[] =
    "Usage: orvandel-cli search WORDS... [--groups FILE]\n"
    "Writes every line of the master list that holds all the words (letter case counts,\n"
    "anywhere in the line), one per line, in the list's order.\n"
    "\n"
    "  --groups FILE  the master list (default groups.txt)\n"
    "\n"
    "At most 9 words, as the window's search field takes. A word that starts with \"-\"\n"
    "comes after \"--\", which ends the options: orvandel-cli search -- -alt\n"
    "Ctrl-C stops the search; a second Ctrl-C ends at once.\n"
    "Exit status: 0 done, 1 the list could not be read or the output written,\n"
    "2 usage error, 130 a second Ctrl-C.\n";

// Hands the matches to standard output in large writes, and stops at Ctrl-C or when the
// output fails.
class PrintingListener : public SearchListener {
 public:
  explicit PrintingListener(const StopSignal& stop) : stop_(stop) {}

  bool StopRequested() override { return stop_.requested() || !written_.ok; }
  void Matched(std::string_view line) override {
    pending_.append(line);
    pending_ += '\n';
    if (pending_.size() >= kFlushBytes)
      Flush();
  }
  void ChunkDone() override { Flush(); }

  // Writes what is pending; returns whether every write so far succeeded.
  const WriteResult& Flush() {
    if (written_.ok && !pending_.empty())
      written_ = WriteStandardOutput(pending_);
    pending_.clear();
    return written_;
  }

 private:
  static constexpr size_t kFlushBytes = size_t{1} << 16;

  const StopSignal& stop_;         // Ctrl-C
  std::string pending_;            // matches not written yet
  WriteResult written_{true, {}};  // the first failed write, if any
};

}  // namespace

int RunSearchCommand(std::span<const std::string> args) {
  std::string groups_file = "groups.txt";
  bool help = false;
  const std::vector<OptionRule> rules = {
      {"groups", 0, true, [&](const std::string& v) { groups_file = v; }},
      {"help", 'h', false, [&](const std::string&) { help = true; }},
  };
  const CommandLine command_line = ReadCommandLine(kCommand, args, rules, help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  // The words as the window's field would hold them typed one after the other.
  std::string text;
  for (const std::string& word : operands)
    text += (text.empty() ? "" : " ") + word;
  const std::optional<std::vector<std::string>> words = ParseSearchText(text);
  if (!words || words->empty())
    return RejectCommandLine(kCommand,
                             words ? "needs at least one word"
                                   : "takes at most " + std::to_string(kMaxSearchWords) + " words");

  StopSignal& stop = StopSignal::Install();
  PrintingListener listener(stop);
  const SearchEnd end = SearchMasterList(groups_file, WordMatcher(*words), listener);
  const WriteResult& written = listener.Flush();
  if (!written.ok) {
    Complain(kCommand, "cannot write standard output: " + written.error);
    return kFileFailed;
  }
  switch (end) {
    case SearchEnd::kEndOfFile:
    case SearchEnd::kStopped:
      return kDone;
    case SearchEnd::kCannotOpen:
      Complain(kCommand, "cannot read " + groups_file + ": no such file or not a readable file");
      return kFileFailed;
    case SearchEnd::kReadError:
      Complain(kCommand, "cannot read " + groups_file + ": read error");
      return kFileFailed;
    case SearchEnd::kLineTooLong:
      Complain(kCommand, "cannot read " + groups_file + ": a line is too long");
      return kFileFailed;
  }
  return kDone;
}

}  // namespace orvandel::cli
