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
