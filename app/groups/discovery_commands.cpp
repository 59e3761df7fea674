// "Update NewsGroups": the Update groups dialog and the start of a discovery run.
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button20_actionPerformed() {}
void Quorvane::newnews() {}

}  // namespace orvandel
