// Whole runs of orvandel-cli search beside grep -F and ripgrep's rg -F on the same file, each a
// process of its own from spawn to exit with its output in a file (GNU grep stops at the first
// match when its output is /dev/null), interleaved, medians: one rare word (a name from the
// middle of the list, so every byte of the file is read and almost nothing is written) and one
// common word. rg is left out when it is not installed. The goals: on a long list (a million
// lines or more) the rare word at most rg's time (grep's without rg), where the search itself
// is what counts; on a short one the whole run at most 1.5 x grep's, where the start is.
//   bench_cli_search ORVANDEL_CLI GROUPS_TXT RUNS
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/timing.h"

extern char** environ;

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

// Wall time of one run of `argv` with standard output to `out`, in ms; exits when it fails.
double RunOnce(const std::vector<std::string>& argv, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  // grep ends with 1 when nothing matched; anything else is a failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return ms;
}

bool HaveRipgrep() {
  return std::system("rg --version > /dev/null 2>&1") == 0;
}

// The line in the middle of the file, without its line end.
std::string MiddleLine(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    std::exit(1);
  std::ifstream file(path, std::ios::binary);
  file.seekg(info.st_size / 2);
  std::string line;
  std::getline(file, line);  // the rest of a line
  std::getline(file, line);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

size_t LinesIn(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  size_t lines = 0;
  for (std::string line; std::getline(file, line);)
    ++lines;
  return lines;
}

struct Row {
  std::string label;  // what is searched for
  std::string word;   // the one word
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ORVANDEL_CLI GROUPS_TXT RUNS\n", argv[0]);
    return 2;
  }
  const std::string cli = argv[1];
  const std::string path = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  const bool ripgrep = HaveRipgrep();
  const std::string out = path + ".cli-bench-out";
  const size_t lines = LinesIn(path);
  const bool long_list = lines >= 1000000;
  std::printf("groups.txt of %zu lines%s\n", lines,
              ripgrep ? "" : " (ripgrep is not installed: the rare word is compared to grep)");
  const std::vector<Row> rows = {{"a rare word", MiddleLine(path)}, {"a common word", "lang"}};
  for (const Row& row : rows) {
    const std::vector<std::vector<std::string>> tools = {
        {cli, "search", "--groups", path, "--", row.word},
        {"grep", "-F", "--", row.word, path},
        {"rg", "-F", "--", row.word, path},
    };
    const size_t count = ripgrep ? 3 : 2;
    std::vector<std::vector<double>> times(count);
    for (size_t t = 0; t < count; ++t)
      RunOnce(tools[t], out);  // warm the page cache and the programs
    size_t matches = LinesIn(out);
    for (int i = 0; i < runs; ++i) {
      for (size_t t = 0; t < count; ++t)
        times[t].push_back(RunOnce(tools[t], out));
    }
    RunOnce(tools[0], out);
    matches = LinesIn(out);
    const double ours = Median(times[0]);
    const double grep = Median(times[1]);
    std::printf(
        "orvandel-cli search %s (\"%s\", %zu matches): %.2f ms; grep -F %.2f ms, ratio %.2f",
        row.label.c_str(), row.word.c_str(), matches, ours, grep, ours / grep);
    if (ripgrep) {
      const double rg = Median(times[2]);
      std::printf("; rg -F %.2f ms, ratio %.2f", rg, ours / rg);
    }
    if (!long_list)
      std::printf(" (goal: grep ratio <= 1.5)");
    else if (&row == &rows.front())
      std::printf(" (goal: %s ratio <= 1.0)", ripgrep ? "rg" : "grep");
    std::printf(" (median of %d runs)\n", runs);
  }
  ::unlink(out.c_str());
  return 0;
}
