// The real Interaction: the program's message box, Qt's file dialogs, xdg-open and _Exit.
#pragma once

#include <QWidget>

#include "app/widgets/interaction.h"

namespace orvandel {

class QtInteraction : public Interaction {
 public:
  // `owner` is the window the dialogs are modal over; it must outlive this object.
  explicit QtInteraction(QWidget* owner) : owner_(owner) {}

  void ShowMessage(const std::string& text) override;
  SaveChoice AskSaveChanges(const std::string& question) override;
  std::optional<std::string> AskOpenFile(const std::string& title,
                                         const std::string& folder) override;
  std::optional<std::string> AskSaveFile(const std::string& title, const std::string& folder,
                                         const std::string& file_name) override;
  bool OpenAddress(const std::string& address) override;
  [[noreturn]] void EndProcess(int status) override;

 private:
  QWidget* owner_;  // the main window
};

}  // namespace orvandel
