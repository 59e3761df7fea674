// The required newsgroup list: its commands, test.txt and its start-up load.
#include "app/io/lines_file.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::LoadRequiredList() {
  const std::string path = DataFile("test.txt");
  LinesRead read = ReadLinesFile(path);
  if (read.status == ReadStatus::kCannotOpen) {
    // The default list; when even that file cannot be written the list starts empty.
    if (WriteFileReplacing(path, "alt.test").ok) list5.Append("alt.test");
    return;
  }
  // A file that fails part-way keeps the lines read so far and is never replaced.
  list5.AppendMany(std::move(read.lines));
}

void Quorvane::save_test() { WriteLinesFile(DataFile("test.txt"), list5.Lines()); }

void Quorvane::button2_actionPerformed() {}
void Quorvane::button3_actionPerformed() {}
void Quorvane::button4_actionPerformed() {}
void Quorvane::button5_actionPerformed() {}
void Quorvane::button6_actionPerformed() {}
void Quorvane::textField2_actionPerformed() {}
void Quorvane::button22_actionPerformed() {}

}  // namespace orvandel
