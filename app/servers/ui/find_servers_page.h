// The Find Servers page: the web-address list (kept in websites.txt), the server list (loaded
// from servers.txt, opened and saved by the user), and the finder that harvests a selected web
// page into the server list.
//
// Controls are touched on the GUI thread only; finders write the server list and the finder
// status label from their own threads, through ServerList and the label's StatusSink.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>

#include "app/base/settings.h"
#include "app/base/worker.h"
#include "app/servers/ui/queued_messages.h"
#include "app/servers/ui/server_finder.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/list_lines.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class FindServersPage : public QWidget {
 public:
  // Builds the page's controls in their places; the window places the page itself.
  // REQUIRES: on the GUI thread; `interaction` and `workers` outlive the page.
  FindServersPage(Interaction& interaction, WorkerSet& workers, std::string data_dir,
                  Settings settings);
  // Waits for an "Add" that is deciding (never for the history file).
  ~FindServersPage() override;
  FindServersPage(const FindServersPage&) = delete;
  FindServersPage& operator=(const FindServersPage&) = delete;

  // ---- commands ----
  // File > Open > Server List: replaces the server list with a file's lines, once changes not
  // saved yet are settled. Returns whether a file was chosen (the window then shows this page).
  bool OpenServerList();
  // File > Save > Server List, "Save list". Returns whether the list reached the file; the
  // finder status label then says so.
  bool SaveServerList();
  // Before the list is replaced, emptied or the window ends: with changes not saved yet, asks
  // whether to save them first. Returns whether to go on: the list was saved, the changes are to
  // be discarded, or there were none. "Cancel", a cancelled save dialog or a failed save: false.
  bool SettleUnsavedChanges();
  // "Add" beside the server field, Enter in it. Once there is a history, its banned list is read
  // off the GUI thread first, and the entry added (or refused) a moment later.
  void AddServer();
  void DeleteSelectedServer();      // "Del", the Delete key in the server list box
  void ClearServerList();           // "Clear list", once changes not saved yet are settled
  void AddWebAddress();             // "Add" beside the web-address field, Enter in it
  void RemoveSelectedWebAddress();  // "Remove url"
  void VisitSelectedWebAddress();   // "Visit Url"
  void SearchSelectedPage();        // "Search": starts a finder on the selected web address
  void StopPageSearch();            // "Stop"
  // websites.txt follows every change of the web-address list; a failure is ignored, since
  // nobody asked for this write.
  void SaveWebAddresses();
  // Start-up: websites.txt (written with the defaults when missing) and servers.txt.
  void LoadWebAddresses();
  void LoadServerList();

  // ---- the server list: its lines first, then the list over them; the box below shows them ----
  ListLines serverLines;  // the server list's lines, which serverListBox shows
  // The server list shown in serverListBox; the scan's state observes it once built. Any thread.
  ServerList serverList{serverLines};

  // ---- controls, in the order they are built (their stacking order) ----
  QLabel titleLabel;
  QLabel webAddressHint;
  QLineEdit webAddressField;
  QPushButton addWebAddressButton;
  QLabel addServerCaption;
  QLineEdit serverField;
  QPushButton addServerButton;
  QLabel webAddressesCaption;
  ListBox webAddressList;
  QLabel serverListCaption;
  ListBox serverListBox{serverLines};
  QPushButton searchPageButton;
  QPushButton stopSearchButton;
  QPushButton removeWebAddressButton;
  QPushButton visitWebAddressButton;
  QPushButton clearServersButton;
  QPushButton deleteServerButton;
  QPushButton saveServersButton;
  SyncLabel finderStatusLabel;

  // Messages other threads have for the user (banned servers kept out).
  QueuedMessages messages;

  // The finder the newest "Search" started, which "Stop" stops; nullptr before the first
  // "Search" and once that finder has ended and the window's worker set let it go.
  // GUI thread only.
  std::shared_ptr<ServerFinder> NewestFinder() const { return newest_finder_.lock(); }

 private:
  void Build();
  void Wire();
  // What a reader is told of each control: the captions name the controls under them, and the
  // buttons that read alike elsewhere say what they act on.
  void NameForReaders();
  std::string DataFile(const std::string& name) const;
  // Appends `host` as "Add" does, or says why not. Any thread.
  void AddOrSay(const std::string& host);

  // What an "Add" that reads the banned list off the GUI thread may still reach: the page,
  // until it goes.
  struct AddTarget {
    Mutex mutex;                                        // held while the page is used
    FindServersPage* page GUARDED_BY(mutex) = nullptr;  // null once the page has gone
  };

  Interaction& interaction_;                   // whom the page asks
  WorkerSet& workers_;                         // keeps every finder started until the window goes
  const std::string data_dir_;                 // folder of websites.txt and servers.txt
  const Settings settings_;                    // the default web addresses
  bool finder_started_ = false;                // a "Search" has started a finder
  std::weak_ptr<ServerFinder> newest_finder_;  // the newest "Search"'s finder; GUI thread only
  std::shared_ptr<AddTarget> add_target_;      // this page, for the "Add"s deciding
};

}  // namespace orvandel
