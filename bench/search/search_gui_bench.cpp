// The window keeps up with a search: the real main window (offscreen) searches a generated
// groups.txt for a word that every line holds, and for two words that few lines hold. Measures
// the time until the match list box shows every line and the closing line, the time until it
// shows the first, and the longest gap between ticks of a 1 ms timer meanwhile (how long the
// event loop was blocked), and the time until the list box has measured every row for its
// horizontal bar (a flood of rows is measured in steps once it shows). Then what a full match
// list costs: the memory per line it holds, and what a new search that replaces it costs the GUI
// thread (the "Search" handler empties the list) and the event loop.
//   bench_search_gui DATA_FOLDER [RUNS]   (DATA_FOLDER holds groups.txt)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/groups/word_search.h"
#include "app/shell/main_window.h"
#include "bench/support/process_memory.h"
#include "bench/support/timing.h"
#include "tests/support/recording_interaction.h"

namespace {

using orvandel::bench::Median;

struct Matches {
  int count = 0;
  double bytes = 0;  // of the matching lines, without line ends
};

// Lines of the file that match `text`, as the search counts them.
Matches CountMatches(const std::string& path, const std::string& text) {
  struct Counter : orvandel::SearchListener {
    bool StopRequested() override { return false; }
    void Matched(std::string_view line) override {
      ++matches.count;
      matches.bytes += static_cast<double>(line.size());
    }
    Matches matches;
  } counter;
  orvandel::SearchMasterList(path, orvandel::WordMatcher(*orvandel::ParseSearchText(text)),
                             counter);
  return counter.matches;
}

double ThreadCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Figures {
  double all_ms = -1;       // every line shown
  double measured_ms = -1;  // every line shown and measured
  double first_ms = -1;     // the first line shown
  double max_gap_ms = 0;    // longest time between two timer ticks
  double handler_ms = 0;    // the "Search" handler, on the GUI thread (it empties the list)
  double handler_cpu = 0;   // the GUI thread's CPU time in it
};

// One search of `text` from the "Search" button; waits until the list shows `expected_rows`
// (or `limit_ms` has passed).
Figures RunOnce(orvandel::MainWindow& w, const std::string& text, int expected_rows,
                double limit_ms) {
  Figures figures;
  QEventLoop loop;
  QElapsedTimer clock;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  double last_tick = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double now = clock.nsecsElapsed() / 1e6;
    figures.max_gap_ms = std::max(figures.max_gap_ms, now - last_tick);
    last_tick = now;
    const orvandel::ListBox& list = w.defineNewsgroupsPage.matchList;
    const int rows = list.model()->rowCount();
    if (rows > 0 && figures.first_ms < 0)
      figures.first_ms = now;
    if (rows == expected_rows && figures.all_ms < 0)
      figures.all_ms = now;
    if (rows == expected_rows && list.RowsToMeasure() == 0) {
      figures.measured_ms = now;
      loop.quit();
    }
    if (now > limit_ms)
      loop.quit();
  });
  w.defineNewsgroupsPage.searchField.setText(QString::fromLatin1(text.c_str()));
  clock.start();
  tick.start();
  const double cpu_start = ThreadCpuMs();
  w.defineNewsgroupsPage.searchButton.click();
  figures.handler_ms = clock.nsecsElapsed() / 1e6;
  figures.handler_cpu = ThreadCpuMs() - cpu_start;
  loop.exec();
  return figures;
}

void Settle(int ms) {
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::string Thousands(int n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  orvandel::test_support::RecordingInteraction ui;
  orvandel::MainWindowOptions options;
  options.data_dir = folder;
  options.interaction = &ui;
  orvandel::MainWindow w(options);
  w.show();
  w.ShowDefineSearchPage();  // the Define Newsgroup List page, with the match list box
  Settle(300);

  const std::string path = folder + "/groups.txt";
  const Matches every = CountMatches(path, ".");
  const Matches few = CountMatches(path, "comp lang");
  // A list of millions takes seconds to fill; the limit only catches a search that never ends.
  const double limit_ms = std::max(10000.0, every.count / 100.0);

  // The memory a full list holds: read around the first fill, before any other search has left
  // freed memory in the allocator.
  const double heap_before = orvandel::bench::HeapInUseBytes();
  const long rss_before = orvandel::bench::ResidentKb();
  bool measured_memory = false;
  double heap_per_line = 0, rss_per_line = 0;

  for (const std::string text : {".", "comp lang"}) {
    const int expected = (text == "." ? every.count : few.count) + 1;
    std::vector<double> all, first, gap, measured;
    for (int i = 0; i < runs; ++i) {
      const Figures f = RunOnce(w, text, expected, limit_ms);
      all.push_back(f.all_ms);
      measured.push_back(f.measured_ms);
      first.push_back(f.first_ms);
      gap.push_back(f.max_gap_ms);
      if (!measured_memory) {
        Settle(50);
        measured_memory = true;
        heap_per_line = (orvandel::bench::HeapInUseBytes() - heap_before) / expected;
        rss_per_line =
            static_cast<double>(orvandel::bench::ResidentKb() - rss_before) * 1024.0 / expected;
      }
    }
    std::printf(
        "window search \"%s\": %s lines shown after %.1f ms (goal < 1000, ratio %.2f), first "
        "after %.1f ms (goal < 50, ratio %.2f), longest event-loop gap %.1f ms (worst run %.1f; "
        "goal <= 50, ratio %.2f); every line measured for the horizontal bar after %.1f ms\n",
        text.c_str(), Thousands(expected).c_str(), Median(all), Median(all) / 1000, Median(first),
        Median(first) / 50, Median(gap), *std::max_element(gap.begin(), gap.end()),
        *std::max_element(gap.begin(), gap.end()) / 50, Median(measured));
  }

  const double mean_line = every.bytes / every.count;
  std::printf(
      "match list memory per line (%s lines of %.1f bytes on average): %.0f bytes allocated, "
      "%.0f bytes resident; goal <= line + 32 = %.0f bytes, ratio %.2f\n",
      Thousands(every.count + 1).c_str(), mean_line, heap_per_line, rss_per_line, mean_line + 32,
      heap_per_line / (mean_line + 32));

  // A new search that replaces a full list: "comp lang" after ".", each time from a full list.
  std::vector<double> handler, handler_cpu, gap, first;
  for (int i = 0; i < runs; ++i) {
    RunOnce(w, ".", every.count + 1, limit_ms);
    Settle(20);
    const Figures f = RunOnce(w, "comp lang", few.count + 1, limit_ms);
    handler.push_back(f.handler_ms);
    handler_cpu.push_back(f.handler_cpu);
    gap.push_back(f.max_gap_ms);
    first.push_back(f.first_ms);
  }
  std::printf(
      "new search replacing %s matches: the handler emptying the list took %.1f ms on the GUI "
      "thread (%.1f ms CPU), longest event-loop gap %.1f ms (worst run %.1f; goal <= 16, ratio "
      "%.2f), first new line after %.1f ms\n",
      Thousands(every.count + 1).c_str(), Median(handler), Median(handler_cpu), Median(gap),
      *std::max_element(gap.begin(), gap.end()), *std::max_element(gap.begin(), gap.end()) / 16,
      Median(first));
  std::printf("peak resident: %.0f MB\n", orvandel::bench::PeakResidentKb() / 1024.0);
  return 0;
}
