// Word search over a generated groups.txt: the search as the worker runs it (streamed from the
// file, every match copied out as the worker hands it to the list box), beside `grep -F` and
// ripgrep's `rg -F`, one process per word, piped, on the same file. Prints medians, time to the
// first match, and ratios.
//   bench_search GROUPS_TXT [RUNS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/groups/word_search.h"
#include "bench/support/timing.h"

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

// Keeps what the worker keeps: every matching line as a string, and when the first came.
class Collector : public orvandel::SearchListener {
 public:
  explicit Collector(Clock::time_point start) : start_(start) {}
  bool StopRequested() override { return false; }
  void Matched(std::string_view line) override {
    if (lines.empty())
      first_match_ms = Ms(Clock::now() - start_);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;
  double first_match_ms = -1;

 private:
  Clock::time_point start_;
};

struct Figures {
  double total_ms;
  double first_ms;
  size_t matches;
};

Figures RunSearch(const std::string& path, const std::string& text) {
  const auto start = Clock::now();
  const orvandel::WordMatcher matcher(*orvandel::ParseSearchText(text));
  Collector collector(start);
  orvandel::SearchMasterList(path, matcher, collector);
  return {Ms(Clock::now() - start), collector.first_match_ms, collector.lines.size()};
}

// `tool` once per word ("grep -F" or "rg -F"), piped; the matches go to a file: GNU grep stops
// at the first match when its output is /dev/null.
double RunPipeline(const std::string& tool, const std::string& path, const std::string& text) {
  std::string command;
  const std::vector<std::string> words = *orvandel::ParseSearchText(text);
  for (const auto& word : words) {
    command += command.empty() ? tool + " -- '" + word + "' '" + path + "'"
                               : " | " + tool + " -- '" + word + "'";
  }
  command += " > '" + path + ".pipeline-out'";
  const auto start = Clock::now();
  if (std::system(command.c_str()) < 0)
    std::exit(1);
  return Ms(Clock::now() - start);
}

bool HaveRipgrep() {
  return std::system("rg --version > /dev/null 2>&1") == 0;
}

size_t LinesOf(const std::string& path) {
  struct Counter : orvandel::SearchListener {
    bool StopRequested() override { return false; }
    void Matched(std::string_view) override { ++count; }
    size_t count = 0;
  } counter;
  orvandel::SearchMasterList(path, orvandel::WordMatcher({"."}), counter);
  return counter.count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GROUPS_TXT [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
  const bool ripgrep = HaveRipgrep();
  std::printf("groups.txt of %zu lines%s\n", LinesOf(path),
              ripgrep ? "" : " (ripgrep is not installed: scripts/deps --bench installs it)");
  for (const std::string text : {"comp lang", "."}) {
    std::vector<double> ours, first, grep, rg;
    size_t matches = 0;
    RunSearch(path, text);  // warm the page cache
    for (int i = 0; i < runs; ++i) {
      const Figures f = RunSearch(path, text);
      ours.push_back(f.total_ms);
      first.push_back(f.first_ms);
      matches = f.matches;
      grep.push_back(RunPipeline("grep -F", path, text));
      if (ripgrep)
        rg.push_back(RunPipeline("rg -F", path, text));
    }
    std::printf(
        "search \"%s\": %zu matches, %.2f ms (first match after %.3f ms); grep -F pipeline "
        "%.2f ms, ratio search/grep %.2f (goal <= 2)",
        text.c_str(), matches, Median(ours), Median(first), Median(grep),
        Median(ours) / Median(grep));
    if (ripgrep) {
      std::printf("; rg -F pipeline %.2f ms, ratio search/rg %.2f (goal <= 1.0)", Median(rg),
                  Median(ours) / Median(rg));
    }
    std::printf("\n");
  }
  ::unlink((path + ".pipeline-out").c_str());
  return 0;
}
