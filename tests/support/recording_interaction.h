// A test double for the window's Interaction: records messages and opened addresses, answers
// file dialogs from a script, and records EndProcess instead of ending the test.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/interaction.h"

namespace orvandel::test_support {

class RecordingInteraction : public Interaction {
 public:
  void ShowMessage(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(text);
  }
  // Answers from a script (AnswerNextQuestion); unscripted, "Discard", so that what went on
  // before there was a question goes on as it did.
  SaveChoice AskSaveChanges(const std::string& question) override {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(question);
    if (choices_.empty())
      return SaveChoice::kDiscard;
    const SaveChoice choice = choices_.front();
    choices_.pop_front();
    return choice;
  }
  std::optional<std::string> AskOpenFile(const std::string& title,
                                         const std::string& folder) override {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.push_back({title, folder, {}});
    return NextAnswer();
  }
  std::optional<std::string> AskSaveFile(const std::string& title, const std::string& folder,
                                         const std::string& file_name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.push_back({title, folder, file_name});
    return NextAnswer();
  }
  bool OpenAddress(const std::string& address) override {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(address);
    return open_succeeds_;
  }
  void EndProcess(int status) override {
    std::lock_guard<std::mutex> lock(mutex_);
    exit_statuses_.push_back(status);
  }

  // The next file dialog returns `path` (nothing: cancelled).
  void AnswerNextDialog(std::optional<std::string> path) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(std::move(path));
  }
  // The next question about unsaved changes is answered `choice`.
  void AnswerNextQuestion(SaveChoice choice) {
    std::lock_guard<std::mutex> lock(mutex_);
    choices_.push_back(choice);
  }
  void SetOpenSucceeds(bool succeeds) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_succeeds_ = succeeds;
  }

  struct Dialog {
    std::string title, folder, file_name;
  };
  std::vector<std::string> messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::vector<std::string> questions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
  }
  std::vector<Dialog> dialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogs_;
  }
  std::vector<std::string> opened() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
  }
  std::vector<int> exit_statuses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exit_statuses_;
  }

 private:
  std::optional<std::string> NextAnswer() {
    if (answers_.empty())
      return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  mutable std::mutex mutex_;                        // workers may ask too
  std::vector<std::string> messages_;               // texts shown, in order
  std::vector<std::string> questions_;              // questions about unsaved changes asked
  std::deque<SaveChoice> choices_;                  // scripted answers to them
  std::vector<Dialog> dialogs_;                     // file dialogs asked for
  std::deque<std::optional<std::string>> answers_;  // scripted dialog answers
  std::vector<std::string> opened_;                 // addresses opened
  std::vector<int> exit_statuses_;                  // EndProcess calls
  bool open_succeeds_ = true;                       // what OpenAddress reports
};

}  // namespace orvandel::test_support
