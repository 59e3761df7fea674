// The master list's start-up check, the word search controls and the download hint panel.
#include <system_error>

#include "app/io/lines_file.h"
#include "app/shell/quorvane.h"
#include "app/widgets/latin1.h"

namespace orvandel {

void Quorvane::TestMasterList() {
  // Nothing is read here: only whether the master list opens as the word search and the merge
  // open it. A folder, a FIFO or a device in its place counts as missing.
  if (!OpenRegularFile(DataFile("groups.txt")).valid())
    panel7.setVisible(true);
}

void Quorvane::button15_actionPerformed() {
  try {
    wordSearch.Start(FromTyped(textField1.text()));
  } catch (const std::system_error& error) {
    popup(ThreadRefusedMessage(error));
  }
}

void Quorvane::textField1_actionPerformed() {
  button15_actionPerformed();
}

void Quorvane::button21_actionPerformed() {
  wordSearch.Stop();
}

void Quorvane::button14_actionPerformed() {
  if (interaction().OpenAddress(settings.group_zip))
    panel7.setVisible(false);
}

}  // namespace orvandel
