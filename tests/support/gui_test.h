// Helpers for tests that run the real window offscreen.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

#include "app/shell/quorvane.h"
#include "tests/support/recording_interaction.h"
#include "tests/support/temp_dir.h"

namespace orvandel::testing {

// Runs the event loop until `done()` holds or `timeout_ms` pass; returns whether it held.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeout_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Runs the event loop for `ms` milliseconds.
inline void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A window over a temporary data folder with a recording Interaction.
struct WindowFixture {
  explicit WindowFixture(uint16_t port = 119) : port(port) {}
  // Builds the window (runs the start-up sequence on the files already in `dir`).
  Quorvane& Open() {
    QuorvaneOptions options;
    options.data_dir = dir.path();
    options.nntp_port = port;
    options.interaction = &ui;
    window = std::make_unique<Quorvane>(options);
    return *window;
  }

  TempDir dir;
  RecordingInteraction ui;
  uint16_t port;
  std::unique_ptr<Quorvane> window;  // last: goes first, before the folder and the double
};

}  // namespace orvandel::testing
