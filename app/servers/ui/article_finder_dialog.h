// The "Find Servers in Articles" dialog (Project > Find Servers in Articles...): a root server,
// its newsgroups and how many of each group's newest articles to read; "Find" reads the Path
// headers of those articles from the root server and lists the server names they hold, the
// root and the names the server list holds already marked; "Add to list" appends the new ones
// to the server list, as the web-page finder appends (nothing is added without it; the list's
// file is written only by its "Save list").
//
// The dialog is modal and built anew on each opening; closing it ("Close", its close control or
// Escape) ends a run at once. Controls are touched on the GUI thread only; the worker writes the
// names list and the status label through their sinks.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "app/servers/ui/article_finder.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class ArticleFinderDialog : public QDialog {
 public:
  // Builds the dialog over `window`, with its font. `nntp_port` is the port of an entry that
  // names none.
  // Its finder's threads are made through `threads`.
  // REQUIRES: on the GUI thread; `window`, `servers`, `interaction` and `threads` outlive the
  // dialog.
  ArticleFinderDialog(QWidget& window, ServerList& servers, Interaction& interaction,
                      uint16_t nntp_port, ThreadStarter& threads = SystemThreads());
  ~ArticleFinderDialog() override;
  ArticleFinderDialog(const ArticleFinderDialog&) = delete;
  ArticleFinderDialog& operator=(const ArticleFinderDialog&) = delete;

  // The buttons' commands.
  void Find();       // reads the fields and starts a run; a field that does not read says so
  void Stop();       // ends the run at once; the names found stay
  void AddToList();  // appends the new names found to the server list

  // ---- controls, in the order they are built ----
  QLabel titleLabel;
  QLineEdit rootField;
  QLabel rootCaption;
  QLineEdit groupsField;
  QLabel groupsCaption;
  QLineEdit articlesField;
  QLabel articlesCaption;
  QLabel namesCaption;
  ListBox namesList;
  QPushButton findButton;
  QPushButton stopButton;
  QPushButton addToListButton;
  SyncLabel statusLabel;
  QPushButton closeButton;

 protected:
  void done(int result) override;

 private:
  // The names list as the finder writes it.
  class NamesListSink : public NameListSink {
   public:
    explicit NamesListSink(ListBox& list) : list_(list) {}
    void Append(std::string line) override { list_.Append(std::move(line)); }
    void AppendMany(std::vector<std::string> lines) override { list_.AppendMany(std::move(lines)); }
    void Replace(std::vector<std::string> lines) override { list_.Replace(std::move(lines)); }

   private:
    ListBox& list_;  // the dialog's names list
  };

  void Build();
  void Wire();

  ServerList& servers_;                  // where "Add to list" appends
  Interaction& interaction_;             // whom the dialog tells of a field that does not read
  const uint16_t nntp_port_;             // port of an entry that names none
  NamesListSink names_sink_{namesList};  // namesList as the finder writes it
  ArticleFinder finder_;                 // last: its workers end first
};

// Project > Find Servers in Articles...: shows the dialog over `window` until it is closed.
// REQUIRES: on the GUI thread; as ArticleFinderDialog.
void FindServersInArticles(QWidget& window, ServerList& servers, Interaction& interaction,
                           uint16_t nntp_port, ThreadStarter& threads);

}  // namespace orvandel
