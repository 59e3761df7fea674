// The window keeps up with a search: the real main window (offscreen) searches an 80,000-line
// groups.txt for a word that every line holds. Measures the time until the match list box
// shows every line and the closing line, the time until it shows the first, and the longest gap
// between ticks of a 1 ms timer meanwhile (how long the event loop was blocked).
//   bench_search_gui DATA_FOLDER [RUNS]   (DATA_FOLDER holds groups.txt)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/groups/word_search.h"
#include "app/shell/quorvane.h"
#include "bench/support/timing.h"
#include "tests/support/recording_interaction.h"

namespace {

using orvandel::bench::Median;

// Lines of the file that match `text`, as the search counts them.
int CountMatches(const std::string& path, const std::string& text) {
  struct Counter : orvandel::SearchListener {
    bool StopRequested() override { return false; }
    void Matched(std::string_view) override { ++count; }
    int count = 0;
  } counter;
  orvandel::SearchMasterList(path, orvandel::WordMatcher(*orvandel::ParseSearchText(text)),
                             counter);
  return counter.count;
}

struct Figures {
  double all_ms = -1;     // every line shown
  double first_ms = -1;   // the first line shown
  double max_gap_ms = 0;  // longest time between two timer ticks
};

Figures RunOnce(orvandel::Quorvane& w, const std::string& text, int expected_rows) {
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
    const int rows = w.list7.model()->rowCount();
    if (rows > 0 && figures.first_ms < 0)
      figures.first_ms = now;
    if (rows == expected_rows) {
      figures.all_ms = now;
      loop.quit();
    }
    if (now > 10000)
      loop.quit();
  });
  w.textField1.setText(QString::fromLatin1(text.c_str()));
  clock.start();
  tick.start();
  w.button15.click();
  loop.exec();
  return figures;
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
  orvandel::testing::RecordingInteraction ui;
  orvandel::QuorvaneOptions options;
  options.data_dir = folder;
  options.interaction = &ui;
  orvandel::Quorvane w(options);
  w.show();
  w.menuItem2_actionPerformed();  // the Define Newsgroup List page, with the match list box
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

  for (const std::string text : {".", "comp lang"}) {
    const int expected = CountMatches(folder + "/groups.txt", text) + 1;
    std::vector<double> all, first, gap;
    for (int i = 0; i < runs; ++i) {
      const Figures f = RunOnce(w, text, expected);
      all.push_back(f.all_ms);
      first.push_back(f.first_ms);
      gap.push_back(f.max_gap_ms);
    }
    std::printf(
        "window search \"%s\": %d lines shown after %.1f ms (goal < 1000, ratio %.2f), first "
        "after %.1f ms (goal < 50, ratio %.2f), longest event-loop gap %.1f ms (worst run %.1f; "
        "goal <= 50, ratio %.2f)\n",
        text.c_str(), expected, Median(all), Median(all) / 1000, Median(first), Median(first) / 50,
        Median(gap), *std::max_element(gap.begin(), gap.end()),
        *std::max_element(gap.begin(), gap.end()) / 50);
  }
  return 0;
}
