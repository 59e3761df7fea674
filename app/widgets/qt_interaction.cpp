#include "app/widgets/qt_interaction.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <cstdio>
#include <cstdlib>

#include "app/io/open_address.h"
#include "app/widgets/message_box.h"

namespace orvandel {

namespace {

// Returns the chosen path in the file system's 8-bit encoding, or nothing when the dialog is
// cancelled.
std::optional<std::string> RunFileDialog(QWidget* owner, const std::string& title,
                                         const std::string& folder, const std::string& file_name,
                                         QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner, QString::fromLocal8Bit(title.c_str()),
                     QString::fromLocal8Bit(folder.c_str()));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(mode);
  // Opening demands a file that exists; saving must also accept a name not yet on disk.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  // The program replaces files without asking, as a plain save does.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!file_name.empty())
    dialog.selectFile(QString::fromLocal8Bit(file_name.c_str()));
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty())
    return std::nullopt;
  return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace

void QtInteraction::ShowMessage(const std::string& text) {
  MessageBox box(owner_, text);
  box.exec();
}

SaveChoice QtInteraction::AskSaveChanges(const std::string& question) {
  MessageBox box(owner_, question, {"Save", "Discard", "Cancel"});
  box.exec();
  switch (box.Answer()) {
    case 0:
      return SaveChoice::kSave;
    case 1:
      return SaveChoice::kDiscard;
    default:
      return SaveChoice::kCancel;
  }
}

std::optional<std::string> QtInteraction::AskOpenFile(const std::string& title,
                                                      const std::string& folder) {
  return RunFileDialog(owner_, title, folder, {}, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtInteraction::AskSaveFile(const std::string& title,
                                                      const std::string& folder,
                                                      const std::string& file_name) {
  return RunFileDialog(owner_, title, folder, file_name, QFileDialog::AcceptSave);
}

bool QtInteraction::OpenAddress(const std::string& address) {
  // The qualified name reaches the free function; unqualified, it would find this method and
  // recurse without end.
  return orvandel::OpenAddress(address);
}

void QtInteraction::EndProcess(int status) {
  // _Exit runs no destructors or exit handlers and need not write out buffered output, so stdout
  // is flushed first.
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace orvandel
