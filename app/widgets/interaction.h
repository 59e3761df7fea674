// What the main window asks of the person in front of it and of the desktop: modal messages,
// file choices, opening addresses and ending the process. The window is given one of these, so
// tests answer dialogs and record messages without blocking.
#pragma once

#include <optional>
#include <string>

namespace orvandel {

// The answer to a question about changes not saved yet.
enum class SaveChoice {
  kSave,     // save them first, then go on
  kDiscard,  // go on without saving them
  kCancel,   // do not go on
};

class Interaction {
 public:
  virtual ~Interaction() = default;

  // Shows `text` in the modal message box and returns once it has been closed.
  virtual void ShowMessage(const std::string& text) = 0;

  // Asks `question` in the message box's style with "Save", "Discard" and "Cancel"; Escape and
  // the close control answer "Cancel".
  virtual SaveChoice AskSaveChanges(const std::string& question) = 0;

  // A modal file dialog for opening a file; the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> AskOpenFile(const std::string& title,
                                                 const std::string& folder) = 0;

  // A modal file dialog for saving, with `file_name` preset; the chosen path, or nothing.
  virtual std::optional<std::string> AskSaveFile(const std::string& title,
                                                 const std::string& folder,
                                                 const std::string& file_name) = 0;

  // Opens an address or file with the desktop's program for it, without waiting.
  // Returns whether it could be started.
  virtual bool OpenAddress(const std::string& address) = 0;

  // Ends the whole process at once with `status`; does not return in the real program.
  virtual void EndProcess(int status) = 0;
};

}  // namespace orvandel
