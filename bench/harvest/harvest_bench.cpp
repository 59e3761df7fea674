// Harvest benchmark: the 10 MiB page of bench_harvest_page into a list that already holds its
// 2,000 servers, through the real server table of a real window (offscreen).
//
//   harvest: the page's bytes in 16 KiB pieces through the page's lines, the harvest rule and
//            the duplicate test with its append, on a worker thread as the finder runs them;
//            the CPU time of that thread
//   finder:  the real finder over the page's file:// address, from start to its end
//   grep:    `grep -c news:// page.html` on the same file, as the reference
//
// Prints the medians of RUNS runs and the ratios to grep.
#include <QApplication>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/servers/harvest.h"
#include "app/servers/page_lines.h"
#include "app/servers/ui/server_finder.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/main_window.h"
#include "bench/support/timing.h"
#include "tests/support/recording_interaction.h"

extern char** environ;

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

using orvandel::MainWindow;
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Timing {
  double cpu_ms = 0;
  double wall_ms = 0;
};

// One harvest of `page` on a thread of its own; returns that thread's CPU time and wall time.
Timing HarvestOnce(MainWindow& window, const std::string& page) {
  Timing timing;
  std::thread worker([&] {
    const auto start = Clock::now();
    const double cpu_start = ThreadCpuMs();
    orvandel::PageLines lines;
    auto harvest = [&window](std::string_view line) {
      if (auto entry = orvandel::HarvestEntry(line)) {
        window.findServersPage.serverList.AppendIfNew(*entry);
      }
    };
    constexpr size_t kPiece = 16 * 1024;
    for (size_t at = 0; at < page.size(); at += kPiece) {
      lines.Feed(std::string_view(page).substr(at, kPiece), harvest);
    }
    lines.Finish(harvest);
    timing.cpu_ms = ThreadCpuMs() - cpu_start;
    timing.wall_ms = Ms(Clock::now() - start);
  });
  worker.join();
  return timing;
}

// The real finder over `address`, from its start to its end (wall time).
double FinderOnce(MainWindow& window, const std::string& address) {
  const auto start = Clock::now();
  std::shared_ptr<orvandel::ServerFinder> finder = orvandel::ServerFinder::Start(
      window.findServersPage.serverList, window.findServersPage.finderStatusLabel, address,
      orvandel::SystemThreads());
  while (!finder->Finished())
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return Ms(Clock::now() - start);
}

// `grep -c news:// PATH`: its CPU time (user + system) and wall time; `count` gets its output.
Timing GrepOnce(const std::string& path, std::string& count) {
  int out[2];
  if (::pipe(out) != 0)
    std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {"grep", "-c", "news://", path.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "cannot run grep\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  count.clear();
  char buffer[64];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    count.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Timing timing;
  timing.wall_ms = Ms(Clock::now() - start);
  auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  timing.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  while (!count.empty() && (count.back() == '\n' || count.back() == '\r'))
    count.pop_back();
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  const std::string page_path = folder + "/page.html";
  const std::string page = ReadAll(page_path);

  orvandel::test_support::RecordingInteraction ui;
  orvandel::MainWindowOptions options;
  options.data_dir = folder;
  options.interaction = &ui;
  MainWindow window(options);  // loads servers.txt
  const std::vector<std::string> listed = window.findServersPage.serverList.Entries();

  std::vector<double> harvest_cpu, harvest_wall, catch_up, finder_wall, grep_cpu, grep_wall;
  int32_t harvested = 0;
  std::string grep_count;
  for (int run = 0; run < runs; ++run) {
    window.findServersPage.serverList.Replace(listed);
    const Timing harvest = HarvestOnce(window, page);
    harvest_cpu.push_back(harvest.cpu_ms);
    harvest_wall.push_back(harvest.wall_ms);
    harvested = window.findServersPage.serverList.Count() - static_cast<int32_t>(listed.size());
    const auto flush_start = Clock::now();
    window.findServersPage.serverListBox
        .Flush();  // the list box widget catching up on the GUI thread
    catch_up.push_back(Ms(Clock::now() - flush_start));

    window.findServersPage.serverList.Replace(listed);
    finder_wall.push_back(FinderOnce(window, "file://" + page_path));
    window.findServersPage.serverListBox.Flush();
    if (window.findServersPage.serverList.Count() - static_cast<int32_t>(listed.size()) !=
        harvested) {
      std::fprintf(stderr, "the finder harvested %d servers, the harvest %d\n",
                   window.findServersPage.serverList.Count() - static_cast<int32_t>(listed.size()),
                   harvested);
      return 1;
    }

    const Timing grep = GrepOnce(page_path, grep_count);
    grep_cpu.push_back(grep.cpu_ms);
    grep_wall.push_back(grep.wall_ms);
  }

  std::printf(
      "page: %zu bytes, %s lines with \"news://\" (grep -c), %zu servers listed, "
      "%d new servers harvested; medians of %d runs\n",
      page.size(), grep_count.c_str(), listed.size(), harvested, runs);
  std::printf("harvest (split + rule + duplicate test + append): %8.1f ms CPU  %8.1f ms wall\n",
              Median(harvest_cpu), Median(harvest_wall));
  std::printf("list box catch-up on the GUI thread:              %8.1f ms wall\n",
              Median(catch_up));
  std::printf("finder over file:// (whole worker):               %8.1f ms wall\n",
              Median(finder_wall));
  std::printf("grep -c news://:                                  %8.1f ms CPU  %8.1f ms wall\n",
              Median(grep_cpu), Median(grep_wall));
  std::printf("ratio harvest/grep: %.1fx CPU, %.1fx wall; finder/grep: %.1fx wall\n",
              Median(harvest_cpu) / Median(grep_cpu), Median(harvest_wall) / Median(grep_wall),
              Median(finder_wall) / Median(grep_wall));
  return 0;
}
