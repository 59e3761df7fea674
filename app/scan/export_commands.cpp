// Saving results: the HTML report and the result list file.
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button19_actionPerformed() {}
void Quorvane::menuItem8_actionPerformed() {}

}  // namespace orvandel
