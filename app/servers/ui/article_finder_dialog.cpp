#include "app/servers/ui/article_finder_dialog.h"

#include <optional>
#include <system_error>

#include "app/base/worker.h"
#include "app/io/server_entry.h"
#include "app/servers/article_paths.h"
#include "app/widgets/latin1.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

ArticleFinderDialog::ArticleFinderDialog(QWidget& window, ServerList& servers,
                                         Interaction& interaction, uint16_t nntp_port,
                                         ThreadStarter& threads)
    : QDialog(&window),
      servers_(servers),
      interaction_(interaction),
      nntp_port_(nntp_port),
      finder_(names_sink_, statusLabel, threads) {
  setFont(window.font());  // a dialog is a window of its own: it does not inherit the font
  Build();
  Wire();
}

ArticleFinderDialog::~ArticleFinderDialog() = default;

void ArticleFinderDialog::Build() {
  setWindowTitle("Find Servers in Articles");
  setModal(true);
  setFixedSize(338, 357);
  StyleDialog(*this);
  PlaceLabel(titleLabel, *this, "Find servers in articles", {74, 3, 190, 23});
  titleLabel.setFont(NamedFont("Serif", true, 15));
  PlaceField(rootField, *this, "", {16, 27, 170, 21}, FieldColours::kBlackOnWhite);
  PlaceLabel(rootCaption, *this, "Root server", {190, 26, 140, 23});
  PlaceField(groupsField, *this, "alt.test", {16, 51, 170, 21}, FieldColours::kBlackOnWhite);
  PlaceLabel(groupsCaption, *this, "Newsgroups", {190, 50, 140, 23});
  PlaceField(articlesField, *this, "500", {16, 75, 50, 21}, FieldColours::kBlackOnWhite);
  PlaceLabel(articlesCaption, *this, "Newest articles read per group", {70, 74, 260, 23});
  PlaceLabel(namesCaption, *this, "Servers found", {14, 97, 136, 21});
  PlaceList(namesList, *this, {16, 114, 306, 160}, ListColours::kBlackOnWhite);
  PlaceButton(findButton, *this, "Find", {15, 277, 70, 22});
  PlaceButton(stopButton, *this, "Stop", {86, 277, 61, 22});
  PlaceButton(addToListButton, *this, "Add to list", {224, 277, 98, 22});
  PlaceLabel(statusLabel, *this, "", {15, 303, 307, 23});
  // Under the status line, which keeps its whole width for the longer end texts; built last, so
  // Tab reaches it after the other buttons.
  PlaceButton(closeButton, *this, "Close", {252, 329, 70, 22});
  NameByCaption(rootCaption, rootField);
  NameByCaption(groupsCaption, groupsField);
  NameByCaption(articlesCaption, articlesField);
  NameByCaption(namesCaption, namesList);
  stopButton.setAccessibleName("Stop article search");
  NameStatusLabel(statusLabel, "Article search status");
}

void ArticleFinderDialog::Wire() {
  connect(&findButton, &QPushButton::clicked, this, [this] { Find(); });
  connect(&stopButton, &QPushButton::clicked, this, [this] { Stop(); });
  connect(&addToListButton, &QPushButton::clicked, this, [this] { AddToList(); });
  connect(&closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ArticleFinderDialog::Find() {
  ArticleSearch search;
  search.root_entry = FromTyped(rootField.text());
  const std::optional<ServerEntry> root = ParseServerEntry(search.root_entry, nntp_port_);
  if (!root) {
    interaction_.ShowMessage(
        "Please enter the root server: a host, host:port, [IPv6]:port or a news:// or nntps:// "
        "address.");
    return;
  }
  search.root = *root;
  search.groups = SplitNewsgroups(FromTyped(groupsField.text()));
  if (search.groups.empty()) {
    interaction_.ShowMessage("Please enter one or more newsgroups.");
    return;
  }
  const std::optional<int64_t> articles = ReadArticleCount(FromNumberField(articlesField.text()));
  if (!articles) {
    interaction_.ShowMessage("Please enter how many articles to read per group (1 or more).");
    return;
  }
  search.articles = *articles;
  search.listed = servers_.Entries();
  search.history_file = servers_.history_file();
  try {
    finder_.Start(std::move(search));
  } catch (const std::system_error& error) {
    interaction_.ShowMessage(ThreadRefusedMessage(error));
  }
}

void ArticleFinderDialog::Stop() {
  finder_.Stop();
}

void ArticleFinderDialog::AddToList() {
  const int added = finder_.AddNewNamesTo(servers_);
  statusLabel.SetText("Added " + std::to_string(added) + " servers to the list");
}

void ArticleFinderDialog::done(int result) {
  // Every way of closing ("Close", the close control, Escape) ends the run first.
  finder_.Stop();
  QDialog::done(result);
}

void FindServersInArticles(QWidget& window, ServerList& servers, Interaction& interaction,
                           uint16_t nntp_port, ThreadStarter& threads) {
  ArticleFinderDialog dialog(window, servers, interaction, nntp_port, threads);
  dialog.exec();
}

}  // namespace orvandel
