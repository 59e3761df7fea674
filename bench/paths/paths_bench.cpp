// Reading the Path headers of a group's newest 10,000 of 100,000 articles from a fake server on
// loopback: the conversation alone (ReadArticlePaths with HDR), beside `grep -oE` over the same
// header lines in a file (the reference: one pass that cuts the same elements out), and through
// the real window's Find Servers in Articles dialog, offscreen, until its status says "Done",
// with the longest gap between ticks of a 1 ms timer meanwhile (how long the window was blocked).
//   bench_paths [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/servers/article_paths.h"
#include "app/servers/path_servers.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/shell/main_window.h"
#include "app/transport/line_connection.h"
#include "bench/support/timing.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/recording_interaction.h"
#include "tests/support/temp_dir.h"

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

constexpr int64_t kGroupArticles = 100000;
constexpr int64_t kRead = 10000;
constexpr int kRelays = 2000;  // distinct server names the Paths draw on

// Paths as big servers write them today: the root first, three to eight relays drawn from a
// pool (the near ones more often), now and then a verified-peer marker, a private address or a
// bare word, and the tail entry.
std::vector<std::string> MakePaths(int64_t count) {
  std::mt19937 random(17);
  std::geometric_distribution<int> near(0.01);
  std::uniform_int_distribution<int> length(3, 8);
  std::uniform_int_distribution<int> noise(0, 19);
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    std::string path = "news.root-server.example";
    for (int hop = length(random); hop > 0; --hop) {
      const int relay = near(random) % kRelays;
      path += (noise(random) == 0 ? "!!" : "!") + std::string("feed") + std::to_string(relay % 7) +
              ".news" + std::to_string(relay) + ".example.net";
    }
    switch (noise(random)) {
      case 0:
        path += "!192.168.10.4";
        break;
      case 1:
        path += "!.POSTED.10.0.0.7";
        break;
      case 2:
        path += "!news";
        break;
      default:
        break;
    }
    paths.push_back(path + "!not-for-mail");
  }
  return paths;
}

orvandel::test_support::NntpScript ServerOf(const std::string& listing) {
  orvandel::test_support::NntpScript script;
  script.groups["alt.test"] = orvandel::test_support::FakeLine("211 100000 1 100000 alt.test");
  script.custom =
      [&listing](const std::string& command) -> std::optional<orvandel::test_support::FakeReply> {
    if (command.rfind("HDR Path ", 0) == 0)
      return orvandel::test_support::FakeReply{listing};
    return std::nullopt;
  };
  return script;
}

struct Read {
  double ms = 0;
  size_t servers = 0;
  int64_t articles = 0;
};

Read ReadOnce(uint16_t port) {
  orvandel::LineConnection connection;
  orvandel::PathServerCollector collector;
  orvandel::ArticlePathsRequest request{"127.0.0.1", port, false, {"alt.test"}, kRead, 10000};
  const auto start = Clock::now();
  const orvandel::ArticlePathsResult result = orvandel::ReadArticlePaths(
      connection, request, collector, [] { return false; }, nullptr);
  Read read;
  read.ms = Ms(Clock::now() - start);
  read.servers = collector.servers().size();
  read.articles = result.read;
  return read;
}

double GrepOnce(const std::string& file) {
  const std::string command = "grep -oE '[^! ]+' '" + file + "' > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "grep failed\n");
  return Ms(Clock::now() - start);
}

struct WindowRun {
  double done_ms = -1;   // the status says "Done"
  double shown_ms = -1;  // then the names list shows every name too
  double max_gap = 0;    // longest time between two timer ticks
};

// One "Find"; waits until the status says "Done" and the list shows `names` lines.
WindowRun WindowOnce(orvandel::ArticleFinderDialog& dialog, int names) {
  WindowRun run;
  QEventLoop loop;
  QElapsedTimer clock;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  double last_tick = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    run.max_gap = std::max(run.max_gap, now - last_tick);
    last_tick = now;
    if (run.done_ms < 0 && dialog.statusLabel.text().startsWith("Done"))
      run.done_ms = now;
    if (run.done_ms >= 0 && dialog.namesList.model()->rowCount() == names) {
      run.shown_ms = now;
      loop.quit();
    }
    if (now > 30000)
      loop.quit();
  });
  clock.start();
  tick.start();
  dialog.findButton.click();
  loop.exec();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

  const std::vector<std::string> paths = MakePaths(kRead);
  const int64_t first = kGroupArticles - kRead + 1;
  std::string listing = "225 Headers follow\r\n";
  std::string lines;
  for (int64_t i = 0; i < kRead; ++i) {
    const std::string line = std::to_string(first + i) + " " + paths[static_cast<size_t>(i)];
    listing += line + "\r\n";
    lines += line + "\n";
  }
  listing += ".\r\n";
  orvandel::test_support::TempDir dir;
  const std::string headers = dir.File("headers.txt");
  std::ofstream(headers, std::ios::binary) << lines;

  orvandel::test_support::FakeNntpServer server(ServerOf(listing));
  std::vector<double> core, grep;
  Read last;
  for (int i = 0; i < runs; ++i) {
    last = ReadOnce(server.port());
    core.push_back(last.ms);
    grep.push_back(GrepOnce(headers));
  }
  std::printf(
      "paths, conversation: %lld of %lld articles (HDR, %.1f MB) read over loopback in %.1f ms "
      "(goal < 1000, ratio %.3f), %zu servers; grep -oE over the same headers %.1f ms: ratio "
      "%.2f\n",
      static_cast<long long>(last.articles), static_cast<long long>(kGroupArticles),
      static_cast<double>(listing.size()) / 1e6, Median(core), Median(core) / 1000, last.servers,
      Median(grep), Median(core) / Median(grep));

  orvandel::test_support::RecordingInteraction ui;
  orvandel::MainWindowOptions options;
  options.data_dir = dir.path();
  options.interaction = &ui;
  orvandel::MainWindow window(options);
  window.show();
  orvandel::ArticleFinderDialog dialog(window, window.findServersPage.serverList, ui, 119);
  dialog.show();
  dialog.rootField.setText(QString::fromStdString("127.0.0.1:" + std::to_string(server.port())));
  dialog.articlesField.setText(QString::number(kRead));
  std::vector<double> done, shown, gaps;
  for (int i = 0; i < runs; ++i) {
    const WindowRun run = WindowOnce(dialog, static_cast<int>(last.servers));
    done.push_back(run.done_ms);
    shown.push_back(run.shown_ms);
    gaps.push_back(run.max_gap);
  }
  std::printf(
      "paths, window: \"Done\" after %.1f ms, all %zu names shown after %.1f ms (goal < 1000, "
      "ratio %.3f; beside the conversation alone %.2f); longest event-loop gap %.1f ms (worst "
      "run %.1f; goal <= 50, ratio %.2f)\n",
      Median(done), last.servers, Median(shown), Median(shown) / 1000, Median(shown) / Median(core),
      Median(gaps), *std::max_element(gaps.begin(), gaps.end()),
      *std::max_element(gaps.begin(), gaps.end()) / 50);
  return 0;
}
