// Moved: include app/servers/ui/server_list.h.
//
// Scaffolding, issue 11: the window-wide forms other folders' tests and benchmarks still call;
// each forwards to the window's ServerList (defined in app/shell/quorvane.cpp).
#pragma once

#include <string>
#include <vector>

#include "app/base/sinks.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class Quorvane;

// ServerList::Replace on the window's server list.
void ReplaceServers(Quorvane& window, std::vector<std::string> hosts);
// ServerList::RemoveAt on the window's server list.
bool RemoveServerAt(Quorvane& window, int index);

// A label as the StatusSink the server list writes, until SyncLabel is one itself.
class LabelStatus final : public StatusSink {
 public:
  explicit LabelStatus(SyncLabel& label) : label_(label) {}
  void SetText(std::string text) override { label_.SetText(std::move(text)); }

 private:
  SyncLabel& label_;  // the label shown
};

}  // namespace orvandel
