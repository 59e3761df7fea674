// Helpers for tests that run the real window offscreen.
#pragma once

#include <memory>

#include "app/shell/main_window.h"
#include "tests/support/event_loop.h"
#include "tests/support/recording_interaction.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_refusal.h"

namespace orvandel::test_support {

// A window over a temporary data folder with a recording Interaction.
struct WindowFixture {
  explicit WindowFixture(uint16_t port = 119) : port(port) {}
  // Builds the window (runs the start-up sequence on the files already in `dir`).
  MainWindow& Open() {
    MainWindowOptions options;
    options.data_dir = dir.path();
    options.nntp_port = port;
    options.interaction = &ui;
    options.threads = &threads;
    window = std::make_unique<MainWindow>(options);
    return *window;
  }

  TempDir dir;
  RecordingInteraction ui;
  RefusableThreads threads;  // what the window's threads are made through; refusable
  uint16_t port;
  std::unique_ptr<MainWindow> window;  // last: goes first, before the folder and the double
};

// The page of `window` that is visible, or nullptr when none is.
inline QWidget* VisiblePage(MainWindow& window) {
  QWidget* const pages[] = {&window.findServersPage, &window.defineNewsgroupsPage,
                            &window.searchServersPage, &window.aboutPage, &window.helpPage()};
  for (QWidget* page : pages) {
    if (page->isVisibleTo(&window))
      return page;
  }
  return nullptr;
}

}  // namespace orvandel::test_support
