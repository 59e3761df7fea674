// The Search Servers page: start, stop, clear, open a result, prune unresponsive servers.
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button10_actionPerformed() {}
void Quorvane::button11_actionPerformed() {}
void Quorvane::button16_actionPerformed() {}
void Quorvane::button9_actionPerformed() {}
void Quorvane::button8_actionPerformed() {}
void Quorvane::list1_actionPerformed(int) {}

}  // namespace orvandel
