// The Server Details window opened over a scan of 10,000 servers of three wanted newsgroups
// whose history file holds 100 scans of them: the time from the open command (Project > Server
// Details, Ctrl+D: ServerDetailsWindow::Open) until the table shows the history's columns filled
// and that paint is done, beside a plain QTableView over a QStandardItemModel of the same cells
// (the same texts, 10,000 rows of the same columns) shown the same way (columns fitted, then
// shown, until its first paint is done). The window is made anew for each run, as the program
// makes it, and filled by the scan's reports before it opens; resident memory before and after
// the first opening. Median of RUNS each.
//   bench_details HISTORY_FILE DATA_FOLDER [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scan/server_details.h"
#include "app/scan/ui/server_details_history.h"
#include "app/scan/ui/server_details_window.h"
#include "bench/details/details_servers.h"
#include "bench/support/process_memory.h"
#include "bench/support/timing.h"

namespace {

// Opening the window asks nothing; a question would be a fault of the benchmark.
class NoQuestions final : public orvandel::Interaction {
 public:
  void ShowMessage(const std::string& /*text*/) override {}
  orvandel::SaveChoice AskSaveChanges(const std::string& /*question*/) override {
    return orvandel::SaveChoice::kCancel;
  }
  std::optional<std::string> AskOpenFile(const std::string& /*title*/,
                                         const std::string& /*dir*/) override {
    return std::nullopt;
  }
  std::optional<std::string> AskSaveFile(const std::string& /*title*/, const std::string& /*dir*/,
                                         const std::string& /*name*/) override {
    return std::nullopt;
  }
  bool OpenAddress(const std::string& /*address*/) override { return false; }
  void EndProcess(int /*status*/) override {}
};

using orvandel::bench::Median;

constexpr int kLastScan = 99;       // the scan the table shows: the history's newest
constexpr double kLimitMs = 30000;  // only catches a window that never shows its history

// Calls `painted` once a paint of `widget` is done (the turn of the event loop after it began,
// so that the backing store was flushed too), for as long as `wanted` says so.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget& widget, std::function<bool()> wanted, std::function<void()> painted)
      : wanted_(std::move(wanted)), painted_(std::move(painted)) {
    widget.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && wanted_())
      QTimer::singleShot(0, this, [this] { painted_(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  const std::function<bool()> wanted_;
  const std::function<void()> painted_;
};

void Settle(int ms) {
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The scan's reports as the window's details get them.
void FillDetails(orvandel::ServerDetails& details) {
  details.Clear(orvandel::bench::DetailsGroups());
  for (int server = 0; server < orvandel::bench::kDetailsServers; ++server) {
    details.Add(orvandel::bench::DetailsEntry(server),
                orvandel::bench::DetailsResult(server, kLastScan),
                orvandel::bench::ScanAt(kLastScan) + 600);
  }
  details.ScanOver();
}

struct OpenFigures {
  double wall = -1;            // the open command until the history's columns are painted
  double open_call_ms = -1;    // the open command itself
  double first_paint_ms = -1;  // the first paint done, history or not
  double history_ms = -1;      // the history in the table
  long resident_before_kb = 0;
  long resident_after_kb = 0;
};

OpenFigures OpenDetails(const std::string& history_path, const std::string& data_folder,
                        bool& filled) {
  OpenFigures figures;
  NoQuestions no_questions;
  orvandel::ServerDetails details;
  auto window = std::make_unique<orvandel::ServerDetailsWindow>(details, no_questions, data_folder,
                                                                history_path);
  FillDetails(details);
  Settle(50);
  figures.resident_before_kb = orvandel::bench::ResidentKb();

  QEventLoop loop;
  QElapsedTimer clock;
  const auto history_shown = [&] {
    return !details.rows().empty() && details.rows().front().history.has_value();
  };
  QObject::connect(&window->model, &QAbstractItemModel::layoutChanged, [&] {
    if (figures.history_ms < 0 && history_shown())
      figures.history_ms = clock.nsecsElapsed() / 1e6;
  });
  PaintWatch first(
      *window->detailsTable.viewport(), [&] { return figures.first_paint_ms < 0; },
      [&] {
        if (figures.first_paint_ms < 0)
          figures.first_paint_ms = clock.nsecsElapsed() / 1e6;
      });
  PaintWatch filled_paint(
      *window->detailsTable.viewport(), [&] { return figures.history_ms >= 0; },
      [&] {
        if (figures.wall < 0)
          figures.wall = clock.nsecsElapsed() / 1e6;
        loop.quit();
      });
  QTimer::singleShot(static_cast<int>(kLimitMs), &loop, [&] { loop.quit(); });
  clock.start();
  window->Open();
  figures.open_call_ms = clock.nsecsElapsed() / 1e6;
  loop.exec();
  figures.resident_after_kb = orvandel::bench::ResidentKb();
  // The history's first column, as the table shows it, holds the server's first scan.
  const int first_seen = static_cast<int>(window->model.columnCount()) - 5;
  filled = figures.wall >= 0 &&
           window->model.headerData(first_seen, Qt::Horizontal).toString() == "First seen" &&
           !window->model.index(0, first_seen).data().toString().isEmpty();
  window->close();
  window.reset();
  Settle(50);
  return figures;
}

// The cells the window shows, once it has read the history, in a plain item model.
std::unique_ptr<QStandardItemModel> SameCells(const std::string& history_path) {
  orvandel::ServerDetails details;
  FillDetails(details);
  const orvandel::HistoryReading reading = orvandel::ReadDetailsHistory(history_path);
  for (size_t k = 0; k < details.rows().size(); ++k) {
    auto [history, banned] = orvandel::HistoryOfRow(reading, details.rows()[k].entry);
    details.SetHistory(k, std::move(history), banned);
  }
  const std::vector<orvandel::DetailsColumn> columns = orvandel::DetailsColumns(details.groups());
  auto model = std::make_unique<QStandardItemModel>(static_cast<int>(details.rows().size()),
                                                    static_cast<int>(columns.size()));
  for (size_t c = 0; c < columns.size(); ++c)
    model->setHorizontalHeaderItem(static_cast<int>(c),
                                   new QStandardItem(QString::fromStdString(columns[c].title)));
  for (size_t k = 0; k < details.rows().size(); ++k) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const orvandel::DetailsCell cell = orvandel::CellOf(details.rows()[k], columns[c]);
      auto* item = new QStandardItem(QString::fromStdString(cell.text));
      item->setTextAlignment(cell.number ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
      model->setItem(static_cast<int>(k), static_cast<int>(c), item);
    }
  }
  return model;
}

// A plain table over `model`, set up and shown as the window's: columns fitted, then shown.
double ShowPlainTable(QStandardItemModel& model) {
  double painted_ms = -1;
  QEventLoop loop;
  QElapsedTimer clock;
  QTableView table;
  table.setModel(&model);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setAlternatingRowColors(true);
  table.setWordWrap(false);
  table.verticalHeader()->setVisible(false);
  table.horizontalHeader()->setDefaultSectionSize(90);
  table.resize(980, 480);
  PaintWatch watch(
      *table.viewport(), [&] { return painted_ms < 0; },
      [&] {
        painted_ms = clock.nsecsElapsed() / 1e6;
        loop.quit();
      });
  QTimer::singleShot(static_cast<int>(kLimitMs), &loop, [&] { loop.quit(); });
  clock.start();
  table.resizeColumnsToContents();
  for (int column = 0; column < model.columnCount(); ++column) {
    if (table.horizontalHeader()->sectionSize(column) >
        orvandel::ServerDetailsWindow::kWidestColumn)
      table.horizontalHeader()->resizeSection(column, orvandel::ServerDetailsWindow::kWidestColumn);
  }
  table.show();
  table.raise();
  table.activateWindow();
  loop.exec();
  table.close();
  Settle(50);
  return painted_ms;
}

QtMessageHandler platform_said = nullptr;  // Qt's own handler, for every other message

// The offscreen platform's word on every raise() of the window says nothing here.
void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support"))
    return;
  platform_said(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HISTORY_FILE DATA_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  platform_said = qInstallMessageHandler(QuietPlatform);
  QApplication application(argc, argv);
  const std::string history_path = argv[1];
  const std::string data_folder = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;

  std::vector<double> read_ms;
  for (int run = 0; run < runs; ++run) {
    const auto start = orvandel::bench::Clock::now();
    const orvandel::HistoryReading reading = orvandel::ReadDetailsHistory(history_path);
    read_ms.push_back(orvandel::bench::Ms(orvandel::bench::Clock::now() - start));
    if (reading.error) {
      std::fprintf(stderr, "the history: %s\n", reading.error->c_str());
      return 1;
    }
    if (reading.servers.size() != orvandel::bench::kDetailsServers) {
      std::fprintf(stderr, "%s holds %zu servers, not the benchmark's %d\n", history_path.c_str(),
                   reading.servers.size(), orvandel::bench::kDetailsServers);
      return 1;
    }
  }

  bool all_filled = true;
  OpenFigures first_open;
  std::vector<OpenFigures> opens;
  for (int run = 0; run < runs; ++run) {
    bool filled = false;
    opens.push_back(OpenDetails(history_path, data_folder, filled));
    all_filled = all_filled && filled;
    if (run == 0)
      first_open = opens.back();
  }
  const auto median_of = [&](double OpenFigures::*field) {
    std::vector<double> values;
    for (const OpenFigures& open : opens)
      values.push_back(open.*field);
    return Median(values);
  };

  const auto min_of = [&](double OpenFigures::*field) {
    double least = opens.front().*field;
    for (const OpenFigures& open : opens)
      least = std::min(least, open.*field);
    return least;
  };
  const auto max_of = [&](double OpenFigures::*field) {
    double most = opens.front().*field;
    for (const OpenFigures& open : opens)
      most = std::max(most, open.*field);
    return most;
  };

  const std::unique_ptr<QStandardItemModel> cells = SameCells(history_path);
  std::vector<double> plain_ms;
  for (int run = 0; run < runs; ++run)
    plain_ms.push_back(ShowPlainTable(*cells));

  const double window_ms = median_of(&OpenFigures::wall);
  const double plain = Median(plain_ms);
  std::printf("platform %s, %d servers, 100 scans of history, median of %d runs\n",
              qPrintable(QGuiApplication::platformName()), orvandel::bench::kDetailsServers, runs);
  if (!all_filled)
    std::printf("the window did not show its history within %.0f ms in every run\n", kLimitMs);
  std::printf("history read alone (ReadDetailsHistory): %.0f ms\n", Median(read_ms));
  std::printf(
      "Server Details opened until the history's columns are painted: %.0f ms (the open command "
      "%.0f ms, first paint %.0f ms, history in the table %.0f ms)\n",
      window_ms, median_of(&OpenFigures::open_call_ms), median_of(&OpenFigures::first_paint_ms),
      median_of(&OpenFigures::history_ms));
  std::printf("  each run: min %.0f ms, max %.0f ms\n", min_of(&OpenFigures::wall),
              max_of(&OpenFigures::wall));
  std::printf("plain QTableView over a QStandardItemModel of the same cells: %.0f ms\n", plain);
  std::printf("ratio window / plain table: %.2f\n", window_ms / plain);
  std::printf("resident memory at the first opening: %.1f MB before, %.1f MB after (+%.1f MB)\n",
              first_open.resident_before_kb / 1024.0, first_open.resident_after_kb / 1024.0,
              (first_open.resident_after_kb - first_open.resident_before_kb) / 1024.0);
  std::printf("peak resident: %.1f MB\n", orvandel::bench::PeakResidentKb() / 1024.0);
  return all_filled ? 0 : 1;
}
