/*
 * Draws the state of a run as one line on standard error, rewritten in place: Show lays out the
 * text with ProgressText, and Finish draws it once more and ends the line.
 */
#include "app/cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace orvandel::cli {

namespace {

std::string TwoDigits(int64_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

void WriteToStandardError(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0)
      return;  // nothing to be done about a progress line that cannot be shown
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string ElapsedText(int64_t elapsed_ms) {
  // A negative time counts as 0 and parts of a second are dropped. 65000 ms gives "1:05", 3725000
  // ms gives "1:02:05".
  const int64_t seconds = std::max<int64_t>(0, elapsed_ms) / 1000;
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds / 60 % 60;
  if (hours > 0)
    return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds % 60);
  return std::to_string(minutes) + ":" + TwoDigits(seconds % 60);
}

std::string ProgressText(const Progress& progress, size_t bar_width) {
  // Capped at the total so that `filled` cannot exceed `bar_width` and the subtraction below
  // cannot wrap. 45 of 100 in 24 cells is 1080 / 100, so 10 cells are filled.
  const size_t done = std::min(progress.done, progress.total);
  const size_t filled = progress.total == 0 ? 0 : done * bar_width / progress.total;
  const std::string total = std::to_string(progress.total);
  std::string count = std::to_string(progress.done);
  // The count keeps the total's width, so the line does not jump as it grows.
  count.insert(0, total.size() > count.size() ? total.size() - count.size() : 0, ' ');
  return "[" + std::string(filled, '#') + std::string(bar_width - filled, '.') + "]  " + count +
         "/" + total + " servers  " + std::to_string(progress.answered) + " answered  " +
         std::to_string(progress.failed) + " failed  " + ElapsedText(progress.elapsed_ms);
}

void ProgressBar::Show(const Progress& progress) {
  if (!enabled_)
    return;
  std::string line = ProgressText(progress);
  const size_t width = line.size();
  // A carriage return erases nothing, so a shorter line needs blanks over the old tail: 58
  // characters after 60 get two.
  if (last_width_ > width)
    line.append(last_width_ - width, ' ');
  last_width_ = width;
  WriteToStandardError("\r" + line);
}

void ProgressBar::Finish(const Progress& progress) {
  if (!enabled_)
    return;
  Show(progress);
  WriteToStandardError("\n");
}

bool ShouldShowProgress(bool quiet) {
  return !quiet && ::isatty(STDERR_FILENO) == 1;
}

}  // namespace orvandel::cli
