// The finder's "Search" and "Stop" on the Find Servers page.
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button12_actionPerformed() {}
void Quorvane::button17_actionPerformed() {}

}  // namespace orvandel
