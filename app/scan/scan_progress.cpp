#include "app/scan/scan_progress.h"

#include "app/shell/quorvane.h"

namespace orvandel {

void ForgetEntryLocked(Quorvane& window, size_t position) {
  if (position < window.counted.size() && window.counted[position])
    window.don.fetch_sub(1);
  if (position < static_cast<size_t>(window.srv.load()))
    window.srv.fetch_sub(1);
}

void ForgetAllEntriesLocked(Quorvane& window) {
  window.counted.clear();
  window.srv.store(0);
  window.don.store(0);
}

bool ScanRunsLocked(const Quorvane& window) {
  // halt is false from start-up until the first stop: a scan runs only once one has started.
  return window.scanGeneration.load() != 0 && !window.halt.load();
}

bool CompleteScanIfDoneLocked(Quorvane& window) {
  if (!ScanRunsLocked(window) || window.m.load() - window.don.load() != 0)
    return false;
  window.halt.store(true);
  window.label29.SetText("Stopped ");
  window.srv.store(0);
  return true;
}

}  // namespace orvandel
