// Messages for the user that other threads write (a finder's banned servers kept out, "Add"'s
// answer once the banned list is read): each is shown on the GUI thread through the page's
// Interaction, in the order written. The hand-over starts a timer by name, which carries no
// data across threads.
#pragma once

#include <QTimer>

#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/widgets/interaction.h"

namespace orvandel {

class QueuedMessages final : public LineSink {
 public:
  // REQUIRES: on the GUI thread; `interaction` outlives the messages.
  explicit QueuedMessages(Interaction& interaction);
  QueuedMessages(const QueuedMessages&) = delete;
  QueuedMessages& operator=(const QueuedMessages&) = delete;

  // Any thread: each line is one message.
  void Append(std::string line) override EXCLUDES(mutex_);
  void AppendMany(std::vector<std::string> lines) override EXCLUDES(mutex_);

 private:
  // Shows every message written so far. GUI thread.
  void ShowQueued() EXCLUDES(mutex_);

  Interaction& interaction_;  // whom the page asks
  QTimer timer_;              // started by name from any thread; fires on the GUI thread
  Mutex mutex_;               // a leaf
  std::vector<std::string> queued_ GUARDED_BY(mutex_);  // written, not shown yet
  bool posted_ GUARDED_BY(mutex_) = false;              // a start of timer_ is on its way
};

}  // namespace orvandel
