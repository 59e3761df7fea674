// Helpers for the discovery tests: a fake NNTP server on 127.0.0.1, a window whose server list
// points at it, and driving the modal Update groups dialog from inside its event loop.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/groups/ui/define_newsgroups_page.h"
#include "app/groups/ui/update_groups_dialog.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/gui_test.h"
#include "tests/support/program_threads.h"

namespace orvandel::test_support {

// The script of a server that knows NEWGROUPS with six-digit dates and reports two new groups.
inline NntpScript NewGroupsScript() {
  NntpScript script;
  script.help = FakeLines({"100 help text follows", "  date", "  newgroups yymmdd hhmmss [GMT]",
                           "  newnews newsgroups yymmdd hhmmss [GMT]", "."});
  script.date = FakeLine("111 20240315123456");
  script.newgroups =
      FakeLines({"231 list of new newsgroups follows", "alt.new.one 0000000002 0000000001 y",
                 "comp.new.two 0000000002 0000000001 m", "."});
  return script;
}

class DiscoveryTest : public ::testing::Test {
 protected:
  // Starts the fake server and the window with `servers` lines in its server list, each naming
  // the fake server, and `groups_txt` as the master list when given.
  MainWindow& Open(std::vector<NntpScript> scripts, int servers = 1,
                   const char* groups_txt = "alt.test\r\n") {
    server = std::make_unique<FakeNntpServer>(std::move(scripts));
    fixture = std::make_unique<WindowFixture>(server->port());
    std::string list;
    for (int i = 0; i < servers; ++i)
      list += "127.0.0.1\r\n";
    if (servers > 0)
      WriteBytes(fixture->dir.File("servers.txt"), list);
    if (groups_txt != nullptr)
      WriteBytes(fixture->dir.File("groups.txt"), groups_txt);
    MainWindow& opened = fixture->Open();
    NoteThreads();
    return opened;
  }
  MainWindow& window() { return *fixture->window; }
  DefineNewsgroupsPage& page() { return window().defineNewsgroupsPage; }
  // The Update groups dialog's fields, new-groups list and status label, kept between openings.
  UpdateGroupsDialog::Parts& parts() { return page().updateGroups; }
  std::string File(const std::string& name) { return fixture->dir.File(name); }

  // Presses "Update NewsGroups" and runs `inside` in the open dialog; `inside` is to close it
  // with "Ok" (it is closed for it, as a failure, when it does not).
  void InDialog(const std::function<void(UpdateGroupsDialog&)>& inside) {
    bool ran = false;
    QTimer::singleShot(0, &window(), [&] {
      auto* dialog = dynamic_cast<UpdateGroupsDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        ADD_FAILURE() << "no Update groups dialog";
        return;
      }
      ran = true;
      inside(*dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog is still open";
        dialog->accept();
      }
    });
    page().updateGroupsButton.click();
    EXPECT_TRUE(ran);
  }

  // Takes the threads running now, with no worker started yet, as those that stay.
  void NoteThreads() {
    threads_at_open_ = ProgramThreadCount();
    thread_list_at_open_ = ThreadList();
  }
  // Whether every conversation of the discovery has ended, and every fake server's conversation
  // with it (their threads bear the program's name; the engine's do not).
  bool WorkersEnded() {
    return parts().discovery.Idle() && ProgramThreadCount() == threads_at_open_;
  }

  // Presses "Find groups" and waits until the run has ended with all of its servers finished:
  // the status counts no server left, and every worker has ended.
  void FindGroups(UpdateGroupsDialog& dialog, int timeout_ms = 5000) {
    Press(dialog, "Find groups");
    EXPECT_TRUE(WaitUntil(
        [&] {
          return parts().discoveryStatusLabel.Text().rfind("Servers left 0 ", 0) == 0 &&
                 WorkersEnded();
        },
        timeout_ms))
        << parts().discoveryStatusLabel.Text();
  }

  static void Press(UpdateGroupsDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == caption) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
  }

  // The last command the server received whose verb is NEWGROUPS, or "" when none.
  std::string NewgroupsCommand() const {
    std::string found;
    for (const auto& command : server->commands()) {
      if (command.rfind("newgroups", 0) == 0)
        found = command;
    }
    return found;
  }

  std::unique_ptr<FakeNntpServer> server;
  std::unique_ptr<WindowFixture> fixture;  // after the server: the window goes first

 private:
  // A failed wait for the workers is told apart from a thread that is not the program's.
  void TearDown() override {
    if (HasFailure()) {
      ADD_FAILURE() << "program threads at open " << threads_at_open_ << ":\n"
                    << thread_list_at_open_ << "now " << ProgramThreadCount() << ":\n"
                    << ThreadList();
    }
  }

  int threads_at_open_ = -1;         // ProgramThreadCount() at NoteThreads
  std::string thread_list_at_open_;  // ThreadList() at NoteThreads
};

}  // namespace orvandel::test_support
