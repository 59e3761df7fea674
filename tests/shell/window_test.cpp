// The main window: layout, pages, menus, the message box, ending, help and about pages.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "app/widgets/message_box.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;

TEST(Window, TitleSizeAndStartPage) {
  WindowFixture f;
  MainWindow& w = f.Open();
  EXPECT_EQ(w.windowTitle(), "Orvandel 4.01");
  EXPECT_EQ(w.size(), QSize(620, 435));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // not resizable
  EXPECT_EQ(test_support::VisiblePage(w), &w.findServersPage);
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::black));
}

// Half of the space left over goes to the left and the top, rounded down and not below zero. For
// 1024 x 768 that is (1024 - 620) / 2 = 202 and (768 - 435) / 2 = 166.5, taken as 166.
TEST(Window, CentringClampsToTheScreen) {
  EXPECT_EQ(MainWindow::CentredPosition({1024, 768}, {620, 435}), QPoint(202, 166));
  // 600 - 620 is negative, so centring alone would put the left edge off the screen at -10; it is
  // held at 0. The next case does the same for the height.
  EXPECT_EQ(MainWindow::CentredPosition({600, 768}, {620, 435}), QPoint(0, 166));
  EXPECT_EQ(MainWindow::CentredPosition({1024, 400}, {620, 435}), QPoint(202, 0));
  // Here the width is the odd one: 405 / 2 gives 202, while 334 / 2 is exactly 167.
  EXPECT_EQ(MainWindow::CentredPosition({1025, 769}, {620, 435}), QPoint(202, 167));
}

TEST(Window, CreateAndShowShowsTheFindServersPage) {
  test_support::TempDir dir;
  test_support::RecordingInteraction ui;
  MainWindowOptions options;
  options.data_dir = dir.path();
  options.interaction = &ui;
  auto w = MainWindow::CreateAndShow({u"ignored", u"args"}, options);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(test_support::VisiblePage(*w), &w->findServersPage);
  // Centred on the primary screen (800 x 600 on the offscreen platform), keeping its size.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(w->pos(), MainWindow::CentredPosition(screen, {620, 435}));
  EXPECT_EQ(w->size(), QSize(620, 435));
}

TEST(Window, MenuItemsSwitchToExactlyOnePage) {
  WindowFixture f;
  MainWindow& w = f.Open();
  struct Case {
    QAction* item;
    QWidget* page;
  } cases[] = {{w.searchServersAction, &w.searchServersPage},
               {w.defineSearchAction, &w.defineNewsgroupsPage},
               {w.helpTopicsAction, &w.helpPage()},
               {w.aboutAction, &w.aboutPage},
               {w.findServersAction, &w.findServersPage}};
  for (const auto& c : cases) {
    c.item->trigger();
    EXPECT_EQ(test_support::VisiblePage(w), c.page) << c.item->text().toStdString();
    int visible = 0;
    QWidget* const pages[] = {&w.findServersPage, &w.defineNewsgroupsPage, &w.searchServersPage,
                              &w.aboutPage, &w.helpPage()};
    for (QWidget* page : pages)
      visible += page->isVisibleTo(&w);
    EXPECT_EQ(visible, 1);
  }
  w.HideAllPages();
  EXPECT_EQ(test_support::VisiblePage(w), nullptr);
}

// The captions as they read on screen (a mnemonic's '&' is not drawn).
TEST(Window, MenusHoldTheirItemsInOrder) {
  WindowFixture f;
  MainWindow& w = f.Open();
  auto shown = [](QString caption) { return caption.remove('&'); };
  auto texts = [&](QMenu& menu) {
    QStringList list;
    for (QAction* a : menu.actions())
      list << (a->isSeparator() ? "-" : shown(a->text()));
    return list;
  };
  QStringList bar;
  for (QAction* a : w.menuBar.actions())
    bar << shown(a->text());
  EXPECT_EQ(bar, (QStringList{"File", "Project", "Help"}));
  EXPECT_EQ(texts(w.fileMenu), (QStringList{"Open", "Save", "-", "Exit"}));
  EXPECT_EQ(texts(w.openMenu), (QStringList{"Server List"}));
  EXPECT_EQ(texts(w.saveMenu), (QStringList{"Server List", "Search Result"}));
  EXPECT_EQ(texts(w.projectMenu),
            (QStringList{"Find Servers", "Find Servers in Articles...", "Define Search", "-",
                         "Search Servers", "Server Details"}));
  EXPECT_EQ(texts(w.helpMenu), (QStringList{"Help Topics", "About"}));
}

TEST(Window, ControlsStandWhereTheyBelong) {
  WindowFixture f;
  MainWindow& w = f.Open();
  struct Case {
    QWidget* control;
    QWidget* page;
    QRect geometry;
  } cases[] = {
      {&w.searchServersPage, &w, {4, 22, 613, 411}},
      {&w.findServersPage, &w, {3, 20, 612, 410}},
      {&w.defineNewsgroupsPage, &w, {4, 23, 612, 407}},
      {&w.aboutPage, &w, {97, 88, 427, 235}},
      {&w.helpPage(), &w, {5, 21, 611, 410}},
      {&w.creditsLabel, &w, {144, 407, 362, 25}},
      {&w.findServersPage.webAddressField, &w.findServersPage, {10, 69, 251, 19}},
      {&w.findServersPage.serverListBox, &w.findServersPage, {356, 112, 247, 256}},
      {&w.findServersPage.saveServersButton, &w.findServersPage, {508, 369, 82, 21}},
      {&w.findServersPage.finderStatusLabel, &w.findServersPage, {11, 389, 225, 19}},
      {&w.defineNewsgroupsPage.downloadHintPanel, &w.defineNewsgroupsPage, {10, 104, 285, 274}},
      {&w.defineNewsgroupsPage.matchList, &w.defineNewsgroupsPage, {8, 101, 288, 279}},
      {&w.defineNewsgroupsPage.downloadGroupListButton,
       &w.defineNewsgroupsPage.downloadHintPanel,
       {69, 67, 128, 20}},
      {&w.defineNewsgroupsPage.clearRequiredButton, &w.defineNewsgroupsPage, {468, 380, 70, 21}},
      {&w.searchServersPage.resultsList, &w.searchServersPage, {260, 54, 344, 322}},
      {&w.searchServersPage.pruneButton, &w.searchServersPage, {10, 329, 242, 20}},
      {&w.searchServersPage.scanStatusLabel, &w.searchServersPage, {9, 393, 251, 15}},
      {&w.helpPage().helpTextArea, &w.helpPage(), {25, 71, 526, 324}},
      {&w.aboutPage.logoCanvas, &w.aboutPage, {0, 0, 600, 600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.control->parentWidget(), c.page) << c.control->metaObject()->className();
    EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();
  }
  EXPECT_EQ(w.searchServersPage.pruneButton.text(), "Del. unresponsive  servers");
  EXPECT_EQ(w.searchServersPage.timeoutField.text(), "10");
  EXPECT_EQ(w.searchServersPage.connectionsField.text(), "15");
  EXPECT_EQ(w.findServersPage.webAddressField.text(), "http://");
  EXPECT_EQ(w.findServersPage.webAddressHint.text(),
            "Enter a web address. Use ctrl/v to past from the clipboard.");
  EXPECT_TRUE(w.findServersPage.titleLabel.font().bold());
  EXPECT_EQ(w.findServersPage.titleLabel.font().pixelSize(), 25);
  EXPECT_EQ(w.findServersPage.addWebAddressButton.palette().color(QPalette::Button),
            QColor(160, 160, 170));
  EXPECT_EQ(w.aboutPage.palette().color(QPalette::Window), QColor(0, 0, 40));
}

// The two widgets overlap, so the order decides which is seen: with the list in front, the hint
// would be hidden behind it.
TEST(Window, DefineNewsgroupPageStacksTheHintPanelInFrontAndTheMatchListBackmost) {
  WindowFixture f;
  MainWindow& w = f.Open();
  const QObjectList children = w.defineNewsgroupsPage.children();  // back to front
  // Children that are not widgets are dropped, which leaves the order of the others as it was.
  QList<QWidget*> widgets;
  for (QObject* child : children) {
    if (auto* widget = qobject_cast<QWidget*>(child))
      widgets << widget;
  }
  ASSERT_FALSE(widgets.isEmpty());
  EXPECT_EQ(widgets.front(), &w.defineNewsgroupsPage.matchList);
  EXPECT_EQ(widgets.back(), &w.defineNewsgroupsPage.downloadHintPanel);
  // A lower index is further back, so the required list lies behind the search field.
  EXPECT_LT(widgets.indexOf(&w.defineNewsgroupsPage.requiredList),
            widgets.indexOf(&w.defineNewsgroupsPage.searchField));
}

TEST(Window, ExitAndTheCloseControlEndTheProcessWithZero) {
  WindowFixture f;
  MainWindow& w = f.Open();
  w.exitAction->trigger();
  // An event starts out accepted, so finding it not accepted below proves that the window refused
  // the close. The exit is requested through the interaction instead, with one status for the menu
  // item and one for the close.
  QCloseEvent close;
  QApplication::sendEvent(&w, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(f.ui.exit_statuses(), (std::vector<int>{0, 0}));
}

TEST(Window, ShowMessageGoesThroughTheInteraction) {
  WindowFixture f;
  MainWindow& w = f.Open();
  w.ShowMessage("Hello");
  EXPECT_EQ(f.ui.messages(), (std::vector<std::string>{"Hello"}));
}

// "OK", Escape and the close control each close the box; only "OK" answers it.
TEST(MessageBoxTest, OkEscapeAndTheCloseControlCloseIt) {
  WindowFixture f;
  MainWindow& w = f.Open();
  struct Case {
    const char* way;
    std::function<void(MessageBox&)> close;
    int answer;
  };
  const Case cases[] = {
      {"OK", [](MessageBox& box) { box.findChildren<QPushButton*>().front()->click(); }, 0},
      {"Escape",
       [](MessageBox& box) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(box.focusWidget() != nullptr ? box.focusWidget() : &box, &escape);
       },
       -1},
      {"close control",
       [](MessageBox& box) {
         QCloseEvent close;
         QApplication::sendEvent(&box, &close);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    MessageBox box(&w, "Blimey! You've got this one already, mate!");
    EXPECT_EQ(box.windowTitle(), "Message");
    EXPECT_EQ(box.geometry(), QRect(200, 200, 250, 75));
    EXPECT_TRUE(box.isModal());
    auto buttons = box.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), "OK");
    EXPECT_EQ(buttons.front()->geometry(), QRect(96, 45, 67, 24));
    bool was_open = false;
    QTimer::singleShot(0, &box, [&] {
      was_open = box.isVisible();
      c.close(box);
    });
    box.exec();
    EXPECT_TRUE(was_open);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.Answer(), c.answer);
    auto labels = box.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), "Blimey! You've got this one already, mate!");
  }
}

// A question in the message box's style: one button per answer on "OK"'s line, the first the
// default; each answers its place, Escape and the close control none.
TEST(MessageBoxTest, AQuestionHasAButtonPerAnswer) {
  WindowFixture f;
  MainWindow& w = f.Open();
  MessageBox box(&w, "Save the changes to the server list?", {"Save", "Discard", "Cancel"});
  EXPECT_EQ(box.windowTitle(), "Message");
  EXPECT_EQ(box.geometry(), QRect(200, 200, 250, 75));
  const auto buttons = box.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 3);
  QStringList captions;
  for (QPushButton* button : buttons) {
    captions << button->text();
    EXPECT_EQ(button->size(), QSize(67, 24));
    EXPECT_EQ(button->y(), 45);
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(160, 160, 170));
  }
  EXPECT_EQ(captions, (QStringList{"Save", "Discard", "Cancel"}));
  EXPECT_TRUE(buttons[0]->isDefault());
  EXPECT_LT(buttons[0]->geometry().right(), buttons[1]->x());
  EXPECT_LT(buttons[1]->geometry().right(), buttons[2]->x());
  EXPECT_NEAR(buttons[0]->x(), 250 - 1 - buttons[2]->geometry().right(), 1) << "centred";
  for (int place = 0; place < 3; ++place) {
    QTimer::singleShot(0, &box, [&] { buttons[place]->click(); });
    box.exec();
    EXPECT_EQ(box.Answer(), place);
  }
}

// Needs a box with at least one label, as front() on an empty list is undefined. The label belongs
// to the box, so the reference lasts only as long as the box does.
QLabel& TextOf(MessageBox& box) {
  return *box.findChildren<QLabel*>().front();
}

// Has the same need and lifetime as TextOf, for the push button.
QPushButton& OkOf(MessageBox& box) {
  return *box.findChildren<QPushButton*>().front();
}

// Every message of the program's own that fits one line is shown in the box as it always was:
// 250 x 75, the text unchanged in its place, "OK" at its place.
TEST(MessageBoxTest, TheProgramsOwnMessagesKeepTheBoxAsItIs) {
  WindowFixture f;
  MainWindow& w = f.Open();
  for (const char* text :
       {"Blimey! You've got this one already, mate!", "Please select a web address to remove.",
        "Please select a web address to search.", "No servers found.",
        "You have to complete a search session first.", "Found nothing to display.",
        "This is only an exsperimentle add-on!.", " Deleted 1999 servers : 80000 severs left"}) {
    // The box is neither shown nor run, so its text and geometry have to be settled by the
    // constructor.
    MessageBox box(&w, text);
    EXPECT_EQ(box.geometry(), QRect(200, 200, 250, 75)) << text;
    EXPECT_EQ(TextOf(box).text(), text);
    EXPECT_EQ(TextOf(box).geometry(), QRect(8, 4, 242, 55)) << text;
    EXPECT_EQ(OkOf(box).geometry(), QRect(96, 45, 67, 24)) << text;
  }
}

// A message wider than the box is broken into lines that each fit its width, the box growing
// downwards with "OK" below the text; a path wider than a line keeps its start and its end.
TEST(MessageBoxTest, ALongMessageIsShownWholeOnLinesThatFit) {
  WindowFixture f;
  MainWindow& w = f.Open();
  // At 318 characters without a blank, the path cannot be broken between words and has to be
  // shortened.
  const std::string long_path = "/tmp/" + std::string(300, 'd') + "/servers.txt:";
  struct Case {
    std::string text;
    std::string joined;  // the lines joined by blanks
  } cases[] = {
      // Every word whole: only the breaks between lines differ from the text.
      {"Could not save the server list to /home/user/Orvandel/servers.txt: Permission denied",
       "Could not save the server list to /home/user/Orvandel/servers.txt: Permission denied"},
      // The path is wider than a line: its middle gives way.
      {"Could not save " + long_path + " No space left on device",
       "Could not save /tmp/dd…dd/servers.txt: No space left on device"},
  };
  for (const Case& c : cases) {
    MessageBox box(&w, c.text);
    const QString shown = TextOf(box).text();
    const QStringList lines = shown.split('\n');
    EXPECT_GT(lines.size(), 1) << c.text;
    // Measured in the label's own font, since a width from another font would say nothing about
    // whether the drawn line fits. The limit, 242, is the label's width in the ordinary box.
    const QFontMetrics metrics(TextOf(box).font());
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), 242) << line.toStdString();
    // Lines are broken at blanks, so joining them with blanks restores the message apart from the
    // shortened path.
    QString joined = lines.join(' ');
    // However many d's the width leaves, two are enough to name the path here.
    joined.replace(QRegularExpression("d+…d+"), "dd…dd");
    EXPECT_EQ(joined.toStdString(), c.joined);
    const QRect text = TextOf(box).geometry();
    EXPECT_EQ(text.topLeft(), QPoint(8, 4));
    EXPECT_GE(text.height(), static_cast<int>(lines.size()) * metrics.lineSpacing());
    // Takes the text as centred vertically in its label, so its lower edge is the label's top plus
    // half of the label's height and the text's height together. With three lines of 17 pixels in
    // a label 55 high at y = 4, that is 4 + (55 + 51) / 2 = 57. The button may reach at most 2
    // pixels above that edge.
    EXPECT_GE(OkOf(box).y() + 2,
              text.y() + (text.height() + lines.size() * metrics.lineSpacing()) / 2)
        << "OK covers the text";
    EXPECT_EQ(OkOf(box).geometry().size(), QSize(67, 24));
    // bottom() is the last row inside the rectangle, y + height - 1. The ordinary box follows the
    // same rule: 45 + 24 - 1 = 68, and 68 + 7 = 75.
    EXPECT_EQ(box.height(), OkOf(box).geometry().bottom() + 7);
    EXPECT_EQ(box.width(), 250);
    EXPECT_EQ(box.pos(), QPoint(200, 200));
  }
}

// Whether every pixel of the button's face between its edge and its caption, a band down its
// left side, is `face`: a flat face, with no gradient and no focus frame in another colour.
::testing::AssertionResult HasFlatFace(QPushButton& button, const QColor& face) {
  const QImage image = button.grab().toImage();
  // The first and last rows and column 0 are skipped as the edge. For a button 24 high this leaves
  // rows 1 to 22 in columns 1 to 4, and the first pixel that differs is reported with its place
  // and colour.
  for (int y = 1; y < image.height() - 1; ++y) {
    for (int x = 1; x < 5; ++x) {
      if (image.pixelColor(x, y) != face)
        return ::testing::AssertionFailure()
               << button.text().toStdString() << " at " << x << "," << y << ": "
               << image.pixelColor(x, y).name().toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Looks, ButtonsAreFlatInTheirFaceColour) {
  WindowFixture f;
  MainWindow& w = f.Open();
  w.searchServersAction->trigger();
  for (QPushButton* button : {&w.searchServersPage.startButton, &w.searchServersPage.pruneButton,
                              &w.searchServersPage.saveReportButton})
    EXPECT_TRUE(HasFlatFace(*button, QColor(160, 160, 170)));
  w.defineSearchAction->trigger();
  // This button is held to the colour in its own palette instead of a fixed one, so the check is
  // that the drawing follows the palette.
  EXPECT_TRUE(HasFlatFace(
      w.defineNewsgroupsPage.downloadGroupListButton,
      w.defineNewsgroupsPage.downloadGroupListButton.palette().color(QPalette::Button)));
}

// Tab, as the user presses it in `window`.
void PressTab(QWidget& window) {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(window.focusWidget() != nullptr ? window.focusWidget() : &window, &tab);
  test_support::Pump(50);
}

// A pixel counts when its blue exceeds its red by more than 30; green plays no part. The face
// colour (160, 160, 170) differs by only 10 and black by 0, so neither counts, while a blue such
// as (40, 120, 200) does.
bool HasBluishPixel(QPushButton& button) {
  const QImage image = button.grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > c.red() + 30)
        return true;
    }
  }
  return false;
}

// The message box's "OK", the default button with the focus, looks like every other button
// (the same style draws them all); reached with the keyboard it shows a dotted line in its text
// colour, not the style's blue frame.
TEST(Looks, TheMessageBoxOkIsLikeEveryOtherButton) {
  WindowFixture f;
  MainWindow& w = f.Open();
  MessageBox box(&w, "No servers found.");
  box.show();
  test_support::Pump(50);
  QPushButton& ok = OkOf(box);
  ASSERT_TRUE(ok.hasFocus());
  EXPECT_EQ(ok.palette().color(QPalette::Button), QColor(160, 160, 170));
  EXPECT_TRUE(HasFlatFace(ok, QColor(160, 160, 170)));
  PressTab(box);  // the only button keeps the focus, now shown for the keyboard
  ASSERT_TRUE(ok.hasFocus());
  EXPECT_FALSE(HasBluishPixel(ok));
  EXPECT_EQ(ok.grab().toImage().pixelColor(3, 12), QColor(Qt::black));  // the dotted line
  box.accept();
}

}  // namespace
}  // namespace orvandel
