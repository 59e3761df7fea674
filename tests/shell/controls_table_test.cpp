// Every control of the window as it is built: its page, caption, geometry, font and colours,
// captured from the real window and compared with the table below, so that a wrong caption,
// font, colour or position on any page shows, and so does any control added or left out.
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;

// Red, green and blue in decimal, as the table writes them: the button grey comes out as
// "160,160,170". Alpha is left out, so a change in transparency alone does not show.
std::string Colour(const QColor& colour) {
  return std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
         std::to_string(colour.blue());
}

// Gives for example "Liberation Serif 25 bold". The family is the one asked for, not the one the
// system found for it, so the row does not depend on which fonts are installed. The size is in
// pixels; a font set in points has a pixel size of -1 and would show as such.
std::string Font(const QFont& font) {
  return font.family().toStdString() + " " + std::to_string(font.pixelSize()) +
         (font.bold() ? " bold" : "");
}

// The caption of a labelled control, the text of a field; nothing for the others.
std::string Caption(QWidget& widget) {
  // qobject_cast gives null for a widget of another class and also accepts subclasses, so a
  // control derived from QLabel still reports its text.
  if (auto* label = qobject_cast<QLabel*>(&widget))
    return label->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(&widget))
    return button->text().toStdString();
  if (auto* field = qobject_cast<QLineEdit*>(&widget))
    return field->text().toStdString();
  // An empty caption leaves two spaces between the bars in the row, as in "menuBar | window |  |
  // 0,0 620x20". The text of helpTextArea is not compared for this reason: its row has an empty
  // caption too.
  return "";
}

// Text and background colours in the roles the control draws them with; a background that is
// not filled is "-" (the page's shows through).
std::string Colours(QWidget& widget) {
  // color() with a role alone answers for the palette's current group, so a control that is
  // disabled at the start reports its disabled colours.
  const QPalette& palette = widget.palette();
  if (qobject_cast<QPushButton*>(&widget))
    return Colour(palette.color(QPalette::ButtonText)) + " on " +
           Colour(palette.color(QPalette::Button));
  // Fields and scrolling views paint their contents on Base, not on Window; taking the Window role
  // here would report the grey around them instead of the white the user sees.
  if (qobject_cast<QLineEdit*>(&widget) || qobject_cast<QAbstractScrollArea*>(&widget))
    return Colour(palette.color(QPalette::Text)) + " on " + Colour(palette.color(QPalette::Base));
  // Pages and labels both end here. A page that fills itself gives "255,255,255 on 0,0,40"; a
  // label that does not gives "255,255,255 on -", since its Window colour is never painted and
  // comparing it would tie the row to something nobody sees.
  return Colour(palette.color(QPalette::WindowText)) + " on " +
         (widget.autoFillBackground() ? Colour(palette.color(QPalette::Window)) : "-");
}

// The position is the one within the parent, not on the window: webAddressField reads "10,69
// 251x19" on its page, whose own offset of 3,20 is not added. Moving a page therefore changes one
// row and not those of its controls.
std::string Geometry(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Ties a control to the name it has in the table. The names are not unique: titleLabel stands on
// four pages and stopSearchButton on two, so a row is told apart by its parent column and its
// place.
struct Named {
  // Must equal the first column of the control's row. For a page or the hint panel it is also what
  // its children show as their parent.
  const char* name;
  // Not owned; it points into the window passed to Controls and is valid only as long as that
  // window.
  QWidget* widget;
};

// Every control by its field name, pages first, each page's controls in its table's order.
std::vector<Named> Controls(MainWindow& w) {
  return {
      {"menuBar", &w.menuBar},
      {"creditsLabel", &w.creditsLabel},
      {"searchServersPage", &w.searchServersPage},
      {"findServersPage", &w.findServersPage},
      {"defineNewsgroupsPage", &w.defineNewsgroupsPage},
      {"aboutPage", &w.aboutPage},
      {"helpPage", &w.helpPage()},
      {"titleLabel", &w.findServersPage.titleLabel},
      {"webAddressHint", &w.findServersPage.webAddressHint},
      {"webAddressField", &w.findServersPage.webAddressField},
      {"addWebAddressButton", &w.findServersPage.addWebAddressButton},
      {"addServerCaption", &w.findServersPage.addServerCaption},
      {"serverField", &w.findServersPage.serverField},
      {"addServerButton", &w.findServersPage.addServerButton},
      {"webAddressesCaption", &w.findServersPage.webAddressesCaption},
      {"webAddressList", &w.findServersPage.webAddressList},
      {"serverListCaption", &w.findServersPage.serverListCaption},
      {"serverListBox", &w.findServersPage.serverListBox},
      {"searchPageButton", &w.findServersPage.searchPageButton},
      {"stopSearchButton", &w.findServersPage.stopSearchButton},
      {"removeWebAddressButton", &w.findServersPage.removeWebAddressButton},
      {"visitWebAddressButton", &w.findServersPage.visitWebAddressButton},
      {"clearServersButton", &w.findServersPage.clearServersButton},
      {"deleteServerButton", &w.findServersPage.deleteServerButton},
      {"saveServersButton", &w.findServersPage.saveServersButton},
      {"finderStatusLabel", &w.findServersPage.finderStatusLabel},
      {"titleLabel", &w.defineNewsgroupsPage.titleLabel},
      {"searchCaption", &w.defineNewsgroupsPage.searchCaption},
      {"searchField", &w.defineNewsgroupsPage.searchField},
      {"searchButton", &w.defineNewsgroupsPage.searchButton},
      {"groupFieldCaption", &w.defineNewsgroupsPage.groupFieldCaption},
      {"groupField", &w.defineNewsgroupsPage.groupField},
      {"submitGroupButton", &w.defineNewsgroupsPage.submitGroupButton},
      {"matchListCaption", &w.defineNewsgroupsPage.matchListCaption},
      {"requiredListCaption", &w.defineNewsgroupsPage.requiredListCaption},
      {"downloadHintPanel", &w.defineNewsgroupsPage.downloadHintPanel},
      {"matchList", &w.defineNewsgroupsPage.matchList},
      {"requiredList", &w.defineNewsgroupsPage.requiredList},
      {"updateGroupsButton", &w.defineNewsgroupsPage.updateGroupsButton},
      {"stopSearchButton", &w.defineNewsgroupsPage.stopSearchButton},
      {"addMatchButton", &w.defineNewsgroupsPage.addMatchButton},
      {"deleteRequiredButton", &w.defineNewsgroupsPage.deleteRequiredButton},
      {"moveUpButton", &w.defineNewsgroupsPage.moveUpButton},
      {"moveDownButton", &w.defineNewsgroupsPage.moveDownButton},
      {"clearRequiredButton", &w.defineNewsgroupsPage.clearRequiredButton},
      {"hintSearchLabel", &w.defineNewsgroupsPage.hintSearchLabel},
      {"hintDownloadLabel", &w.defineNewsgroupsPage.hintDownloadLabel},
      {"downloadGroupListButton", &w.defineNewsgroupsPage.downloadGroupListButton},
      {"hintUnzipLabel", &w.defineNewsgroupsPage.hintUnzipLabel},
      {"hintFolderLabel", &w.defineNewsgroupsPage.hintFolderLabel},
      {"titleLabel", &w.searchServersPage.titleLabel},
      {"serverLogCaption", &w.searchServersPage.serverLogCaption},
      {"serverLogList", &w.searchServersPage.serverLogList},
      {"resultsCaption", &w.searchServersPage.resultsCaption},
      {"resultsList", &w.searchServersPage.resultsList},
      {"startButton", &w.searchServersPage.startButton},
      {"stopButton", &w.searchServersPage.stopButton},
      {"clearButton", &w.searchServersPage.clearButton},
      {"pruneButton", &w.searchServersPage.pruneButton},
      {"timeoutField", &w.searchServersPage.timeoutField},
      {"timeoutCaption", &w.searchServersPage.timeoutCaption},
      {"connectionsField", &w.searchServersPage.connectionsField},
      {"connectionsCaption", &w.searchServersPage.connectionsCaption},
      {"goToSelectionButton", &w.searchServersPage.goToSelectionButton},
      {"saveReportButton", &w.searchServersPage.saveReportButton},
      {"scanStatusLabel", &w.searchServersPage.scanStatusLabel},
      {"productLabel", &w.aboutPage.productLabel},
      {"descriptionLabel", &w.aboutPage.descriptionLabel},
      {"logoCanvas", &w.aboutPage.logoCanvas},
      {"titleLabel", &w.helpPage().titleLabel},
      {"helpTextArea", &w.helpPage().helpTextArea},
  };
}

// name | parent | caption | x,y wxh | font | text on background colour (- not filled) | shown
// at start. Checked against the window's layout tables; the window lays itself out this way.
// clang-format off
const char* const kControls[] = {
    "menuBar | window |  | 0,0 620x20 | Liberation Sans 12 | 0,0,0 on 239,239,239 | shown",
    "creditsLabel | window | Orvandel 4.01 - open news server search | 144,407 362x25 | Liberation Sans 12 | 112,112,216 on 0,0,0 | shown",
    "searchServersPage | window |  | 4,22 613x411 | Liberation Sans 12 | 0,0,0 on 239,239,239 | hidden",
    "findServersPage | window |  | 3,20 612x410 | Liberation Sans 12 | 235,235,255 on 239,239,239 | shown",
    "defineNewsgroupsPage | window |  | 4,23 612x407 | Liberation Sans 12 | 192,192,216 on 239,239,239 | hidden",
    "aboutPage | window |  | 97,88 427x235 | Liberation Sans 12 | 255,255,255 on 0,0,40 | hidden",
    "helpPage | window |  | 5,21 611x410 | Liberation Sans 12 | 0,0,0 on 239,239,239 | hidden",
    "titleLabel | findServersPage | Find Servers | 10,29 174x23 | Liberation Serif 25 bold | 0,0,0 on - | shown",
    "webAddressHint | findServersPage | Enter a web address. Use ctrl/v to past from the clipboard. | 10,49 322x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "webAddressField | findServersPage | http:// | 10,69 251x19 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "addWebAddressButton | findServersPage | Add | 264,69 43x20 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "addServerCaption | findServersPage | Manually add Open News Server address | 356,50 247x21 | Liberation Sans 12 | 0,0,0 on - | shown",
    "serverField | findServersPage |  | 355,68 210x22 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "addServerButton | findServersPage | Add | 566,68 39x22 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "webAddressesCaption | findServersPage | Select web address to be searched | 10,90 244x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "webAddressList | findServersPage |  | 11,112 329x254 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "serverListCaption | findServersPage | Current Server List | 355,92 157x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "serverListBox | findServersPage |  | 356,112 247x256 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "searchPageButton | findServersPage | Search | 11,367 83x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "stopSearchButton | findServersPage | Stop | 95,367 61x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "removeWebAddressButton | findServersPage | Remove url | 156,367 82x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "visitWebAddressButton | findServersPage | Visit Url | 238,367 82x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "clearServersButton | findServersPage | Clear list | 356,369 82x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "deleteServerButton | findServersPage | Del | 438,369 70x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "saveServersButton | findServersPage | Save list | 508,369 82x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "finderStatusLabel | findServersPage |  | 11,389 225x19 | Liberation Sans 12 | 0,0,0 on - | shown",
    "titleLabel | defineNewsgroupsPage | Define Newsgroup List | 9,23 188x25 | Liberation Serif 18 bold | 0,0,0 on - | shown",
    "searchCaption | defineNewsgroupsPage | Search for groups containing: | 8,43 169x19 | Liberation Sans 12 | 0,0,0 on - | shown",
    "searchField | defineNewsgroupsPage |  | 9,63 230x22 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "searchButton | defineNewsgroupsPage | Search | 240,62 54x24 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "groupFieldCaption | defineNewsgroupsPage | Manually add group | 307,44 164x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "groupField | defineNewsgroupsPage |  | 307,62 229x23 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "submitGroupButton | defineNewsgroupsPage | Submit | 540,61 56x25 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "matchListCaption | defineNewsgroupsPage | Matches found | 9,84 228x14 | Liberation Sans 12 | 0,0,0 on - | shown",
    "requiredListCaption | defineNewsgroupsPage | Required NewsGroup List | 307,81 259x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "downloadHintPanel | defineNewsgroupsPage |  | 10,104 285x274 | Liberation Sans 12 | 192,192,216 on 239,239,239 | shown",
    "matchList | defineNewsgroupsPage |  | 8,101 288x279 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "requiredList | defineNewsgroupsPage |  | 307,100 291x279 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "updateGroupsButton | defineNewsgroupsPage | Update NewsGroups | 7,382 131x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "stopSearchButton | defineNewsgroupsPage | Stop | 138,382 68x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "addMatchButton | defineNewsgroupsPage | Add group > | 207,382 90x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "deleteRequiredButton | defineNewsgroupsPage | Del | 307,380 58x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "moveUpButton | defineNewsgroupsPage | up | 365,380 48x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "moveDownButton | defineNewsgroupsPage | Down | 414,380 54x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "clearRequiredButton | defineNewsgroupsPage | Clear all | 468,380 70x21 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "hintSearchLabel | downloadHintPanel | To search for newsgroups | 57,22 169x23 | Liberation Sans 12 bold | 0,0,0 on - | shown",
    "hintDownloadLabel | downloadHintPanel | Download this list of 80,000:  | 56,41 180x23 | Liberation Sans 12 bold | 0,0,0 on - | shown",
    "downloadGroupListButton | downloadHintPanel | Download Group.zip | 69,67 128x20 | Liberation Sans 12 | 0,0,0 on 239,239,239 | shown",
    "hintUnzipLabel | downloadHintPanel | Unzip this file in the same  | 59,93 146x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "hintFolderLabel | downloadHintPanel | directory as Orvandel | 62,112 146x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "titleLabel | searchServersPage | Search Servers | 11,23 156x21 | Liberation Serif 20 bold | 0,0,0 on - | shown",
    "serverLogCaption | searchServersPage | Servers searched so far: | 10,39 145x19 | Liberation Sans 12 | 0,0,0 on - | shown",
    "serverLogList | searchServersPage |  | 10,55 241x251 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "resultsCaption | searchServersPage | Search result | 260,36 93x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "resultsList | searchServersPage |  | 260,54 344x322 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "startButton | searchServersPage | Start | 10,309 93x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "stopButton | searchServersPage | Stop | 102,309 70x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "clearButton | searchServersPage | Clear | 172,309 81x19 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "pruneButton | searchServersPage | Del. unresponsive  servers | 10,329 242x20 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "timeoutField | searchServersPage | 10 | 12,354 39x16 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "timeoutCaption | searchServersPage | Server timeout ( seconds ) | 57,350 148x23 | Liberation Sans 12 | 0,0,0 on - | shown",
    "connectionsField | searchServersPage | 15 | 12,375 39x16 | Liberation Sans 12 | 0,0,0 on 255,255,255 | shown",
    "connectionsCaption | searchServersPage | simultaneous connections | 56,375 150x17 | Liberation Sans 12 | 0,0,0 on - | shown",
    "goToSelectionButton | searchServersPage | Go to selection | 262,378 121x22 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "saveReportButton | searchServersPage | Save result as html doc. | 384,378 140x22 | Liberation Sans 12 | 0,0,0 on 160,160,170 | shown",
    "scanStatusLabel | searchServersPage |  | 9,393 251x15 | Liberation Sans 12 | 0,0,0 on - | shown",
    "productLabel | aboutPage | Orvandel 4 | 47,27 332x53 | Liberation Serif 50 bold | 255,255,255 on - | shown",
    "descriptionLabel | aboutPage | Searching open news servers for newsgroups of interest. | 44,91 339x23 | Liberation Sans 12 | 255,255,255 on - | shown",
    "logoCanvas | aboutPage |  | 0,0 600x600 | Liberation Sans 12 | 255,255,255 on 0,0,40 | hidden",
    "titleLabel | helpPage | Help Topics | 8,43 177x21 | Liberation Serif 20 bold | 0,0,0 on - | shown",
    "helpTextArea | helpPage |  | 25,71 526x324 | Verdana 14 | 0,0,0 on 255,255,255 | shown",
};

// name | title | font | items
const char* const kMenus[] = {
    "fileMenu | File | Liberation Sans 12 | Open, Save, -, Exit",
    "openMenu | Open | Liberation Sans 12 | Server List",
    "saveMenu | Save | Liberation Sans 12 | Server List, Search Result",
    "projectMenu | Project | Liberation Sans 12 | Find Servers, Find Servers in Articles..., Define Search, -, Search Servers, Server Details",
    "helpMenu | Help | Liberation Sans 12 | Help Topics, About",
};
// clang-format on

std::string Row(const Named& control, const std::map<QWidget*, std::string>& names) {
  QWidget& widget = *control.widget;
  // The window itself is not in `names`, so its direct children take the "window" below. A parent
  // that is merely unlisted reads the same, which for a control meant to be on a page shows as a
  // wrong parent.
  const auto parent = names.find(widget.parentWidget());
  const std::string parent_name = parent != names.end() ? parent->second : "window";
  // Seven columns, joined exactly as in kControls, spaces included. isVisibleTo asks whether the
  // control would show if its parent did, so titleLabel on helpPage is "shown" although that page
  // is "hidden" at the start. Plain isVisible() would report every control of a hidden page as
  // hidden and lose the difference between such a page and a control hidden on its own, like
  // logoCanvas.
  return std::string(control.name) + " | " + parent_name + " | " + Caption(widget) + " | " +
         Geometry(widget.geometry()) + " | " + Font(widget.font()) + " | " + Colours(widget) +
         " | " + (widget.isVisibleTo(widget.parentWidget()) ? "shown" : "hidden");
}

// A menu caption as it reads on screen: its mnemonic's '&' is not drawn.
std::string Shown(QString caption) {
  return caption.remove('&').toStdString();
}

// A menu: its title, its font and its items (a separator as "-").
std::string MenuRow(const char* name, QMenu& menu) {
  std::string items;
  for (QAction* action : menu.actions())
    items += (items.empty() ? "" : ", ") +
             (action->isSeparator() ? std::string("-") : Shown(action->text()));
  return std::string(name) + " | " + Shown(menu.title()) + " | " + Font(menu.font()) + " | " +
         items;
}

// Fails for every row that differs from the table, showing both.
void ExpectRows(const std::vector<std::string>& rows, const std::vector<std::string>& golden) {
  // Runs to the longer of the two lists, so that a surplus on either side is reported too. With 3
  // rows against a table of 2, k = 2 compares the third row with "(none)"; stopping at the shorter
  // list would let it pass.
  for (size_t k = 0; k < std::max(rows.size(), golden.size()); ++k) {
    const std::string row = k < rows.size() ? rows[k] : "(none)";
    const std::string expected = k < golden.size() ? golden[k] : "(none)";
    // EXPECT rather than ASSERT, so one run lists all differing rows. When a long tail of rows
    // fails, the first of them is usually where a row was added or left out.
    EXPECT_EQ(row, expected) << "row " << k;
  }
}

// Checks in both directions. The rows first prove that the listed controls are as the table says;
// the search through the holders then finds widgets that nobody listed, which the rows alone could
// not reveal.
TEST(ControlsTable, EveryControlHasItsCaptionGeometryFontColoursAndVisibility) {
  WindowFixture f;  // no groups.txt: the download hint panel shows; no logo: no canvas
  MainWindow& w = f.Open();
  const std::vector<Named> controls = Controls(w);
  // Keyed by the widget and not by its name, since names repeat. It has to be complete before the
  // first Row call, which looks up parents in it, and it serves again below as the list of known
  // widgets.
  std::map<QWidget*, std::string> names;
  for (const Named& control : controls)
    names[control.widget] = control.name;
  std::vector<std::string> rows;
  for (const Named& control : controls)
    rows.push_back(Row(control, names));
  // Both sides become std::string, so the comparison is of the text and not of the addresses of
  // the literals.
  ExpectRows(rows, std::vector<std::string>(std::begin(kControls), std::end(kControls)));

  // Nothing stands on the window or a page that the table does not name.
  std::vector<QWidget*> holders = {&w};
  // The five pages and the one panel that has controls of its own; with the window that makes
  // seven holders. A name here that matches no control adds no holder and raises no failure, so a
  // renamed page must be renamed here too. A new page or panel with children has to be added, or
  // its children go unchecked. menuBar is not among them, so what Qt itself puts on the bar is not
  // looked at.
  for (const char* page : {"findServersPage", "defineNewsgroupsPage", "searchServersPage",
                           "aboutPage", "helpPage", "downloadHintPanel"}) {
    for (const Named& control : controls) {
      if (std::string(control.name) == page)
        holders.push_back(control.widget);
    }
  }
  // The message writes "window" for the window instead of looking it up, because operator[] would
  // add an empty entry for it to `names`. The other holders are in the map already, so reading
  // their names adds nothing.
  for (QWidget* holder : holders) {
    // Direct children only: a scrolling view has a viewport and scroll bars made by Qt, and a
    // search through all levels would report those as unlisted. Hidden children are found as well,
    // so a forgotten control fails even if it is never shown.
    for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(names.count(child) == 1) << child->metaObject()->className() << " on "
                                           << (holder == &w ? "window" : names[holder]);
  }
}

// Menus are checked apart from the controls, as they have titles and items in place of a caption
// and a fixed position.
TEST(ControlsTable, MenusHaveTheirTitlesItemsAndTheMenuBarsFont) {
  WindowFixture f;
  MainWindow& w = f.Open();
  // In the order of kMenus, again compared by position. A new menu needs an entry in both, since
  // nothing here searches the window for unlisted menus; one added to the bar alone would not be
  // noticed by this test.
  const std::vector<std::string> rows = {
      MenuRow("fileMenu", w.fileMenu), MenuRow("openMenu", w.openMenu),
      MenuRow("saveMenu", w.saveMenu), MenuRow("projectMenu", w.projectMenu),
      MenuRow("helpMenu", w.helpMenu)};
  ExpectRows(rows, std::vector<std::string>(std::begin(kMenus), std::end(kMenus)));
  // The same text as the font column of the five menu rows, so the bar and its menus have to
  // agree. Changing the font means changing this line, those rows and the menuBar row of kControls
  // together.
  EXPECT_EQ(Font(w.menuBar.font()), "Liberation Sans 12");
}

}  // namespace
}  // namespace orvandel
