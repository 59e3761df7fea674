// "Update NewsGroups": the Update groups dialog and the start of a discovery run.
#include <system_error>

#include "app/groups/update_groups_dialog.h"
#include "app/shell/quorvane.h"
#include "app/widgets/latin1.h"

namespace orvandel {

void Quorvane::button20_actionPerformed() {
  if (list4.Count() == 0) {
    popup("No servers found.");
    return;
  }
  UpdateGroupsDialog dialog(*this);
  popup("This is only an exsperimentle add-on!.");
  dialog.exec();
}

void Quorvane::newnews() {
  try {
    discovery.Start(FromNumberField(days.text()), FromNumberField(sec.text()),
                    FromNumberField(thread.text()));
  } catch (const std::system_error& error) {
    popup(ThreadRefusedMessage(error));
  }
}

}  // namespace orvandel
