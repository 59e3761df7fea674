// The one-line progress bar on standard error while servers are asked: servers done of the
// total, how many answered and failed, and the time since the start. Drawn only when standard
// error is a terminal and -q was not given; otherwise nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvandel::cli {

struct Progress {
  size_t done = 0;  // servers answered or failed (not those cut off by Ctrl-C)
  size_t total = 0;
  size_t answered = 0;
  size_t failed = 0;
  int64_t elapsed_ms = 0;
};

// The bar's text without line end or carriage return, e.g.
// "[#########...........]  45/100 servers  40 answered  5 failed  0:07".
// A bar of `bar_width` cells; a total of 0 shows an empty bar.
std::string ProgressText(const Progress& progress, size_t bar_width = 24);

// "m:ss" below an hour, "h:mm:ss" from there on.
std::string ElapsedText(int64_t elapsed_ms);

class ProgressBar {
 public:
  // Draws only when `enabled` (see ShouldShowProgress).
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Redraws the line in place.
  void Show(const Progress& progress);
  // Draws the last state and ends the line, so later messages start on a line of their own.
  void Finish(const Progress& progress);

 private:
  const bool enabled_;     // standard error is a terminal and -q was not given
  size_t last_width_ = 0;  // characters of the line drawn last, to blank what is left of it
};

// Whether a bar is drawn: standard error is a terminal and the user did not ask for quiet.
bool ShouldShowProgress(bool quiet);

}  // namespace orvandel::cli
