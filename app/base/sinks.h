// The narrow things a worker or a discovery's conversation writes to (and the one it reads
// back), without knowing the widgets behind them: lines of a list box (a log, results, names
// found) and a status label. Each is handed these, never the window. Every implementation is
// thread-safe: any thread may call it, and a change shows on the GUI thread later.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvandel {

// Lines appended to a list.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Append(std::string line) = 0;
  // Appends `lines` in order as one change: no other change comes between them.
  virtual void AppendMany(std::vector<std::string> lines) = 0;
  // Until the matching ResumeShowing, changes made on this thread may be shown together when it
  // comes rather than one by one; the lines are the sink's at once. Holds nest.
  virtual void HoldShowing() {}
  virtual void ResumeShowing() {}
};

// Holds the showing of a sink's changes for its scope: many changes made in one go reach the
// widget as one.
class ShowingHeld {
 public:
  explicit ShowingHeld(LineSink& sink) : sink_(sink) { sink_.HoldShowing(); }
  ~ShowingHeld() { sink_.ResumeShowing(); }
  ShowingHeld(const ShowingHeld&) = delete;
  ShowingHeld& operator=(const ShowingHeld&) = delete;

 private:
  LineSink& sink_;  // whose showing is held
};

// The lines of a list, read as they are now.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual int Count() const = 0;
  // Line `index`, or nothing when there is no such line.
  virtual std::optional<std::string> LineAt(int index) const = 0;
  virtual std::vector<std::string> Lines() const = 0;
};

// A status text; the latest one set is shown.
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void SetText(std::string text) = 0;
};

}  // namespace orvandel
