// The master list's start-up check, the word search controls and the download hint panel.
#include <cstdio>
#include <memory>

#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::TestMasterList() {
  // Nothing is read here: only whether the master list can be opened.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(DataFile("groups.txt").c_str(), "rb"), &std::fclose);
  if (!file) panel7.setVisible(true);
}

void Quorvane::button15_actionPerformed() {}
void Quorvane::textField1_actionPerformed() {}
void Quorvane::button21_actionPerformed() {}
void Quorvane::button14_actionPerformed() {}

}  // namespace orvandel
