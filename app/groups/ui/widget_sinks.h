// Scaffolding, issue 11: a list box as a LineSink and a label as a StatusSink, for the workers of
// the newsgroup subsystem, until ListBox and SyncLabel implement the sinks themselves; then this
// file goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/base/sinks.h"
#include "app/shell/list_box.h"
#include "app/shell/sync_label.h"

namespace orvandel::groups_scaffolding {

class ListBoxLines final : public LineSink {
 public:
  explicit ListBoxLines(ListBox& box) : box_(box) {}
  void Append(std::string line) override { box_.Append(std::move(line)); }
  void AppendMany(std::vector<std::string> lines) override { box_.AppendMany(std::move(lines)); }

 private:
  ListBox& box_;  // the list box appended to
};

class LabelText final : public StatusSink {
 public:
  explicit LabelText(SyncLabel& label) : label_(label) {}
  void SetText(std::string text) override { label_.SetText(std::move(text)); }

 private:
  SyncLabel& label_;  // the label shown
};

}  // namespace orvandel::groups_scaffolding
