// The window under any palette: the colours the layout names stay as they are, and every text
// it shows reads on what it stands on, 4.5:1 or more, measured on a grab of each page under the
// toolkit's light palette, a dark one and a high-contrast one.
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/widgets/contrast.h"
#include "tests/support/gui_test.h"
#include "tests/support/palettes.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;

// Where a text is drawn, in the window's coordinates.
struct TextPlace {
  std::string what;
  QRect rect;
};

std::string Describe(QWidget& widget, const QString& text) {
  return std::string(widget.metaObject()->className()) + " \"" + text.left(40).toStdString() + "\"";
}

// Whether `widget` is what the window shows at `point` (of `widget`): nothing covers it there.
bool Uncovered(MainWindow& w, QWidget& widget, QPoint point) {
  const QWidget* top = w.childAt(widget.mapTo(&w, point));
  for (; top != nullptr; top = top->parentWidget()) {
    if (top == &widget)
      return true;
  }
  return false;
}

// A text of `width` pixels at the left of `box` (of `widget`), centred up and down in it.
QRect LeftText(const QRect& box, int width, const QFontMetrics& metrics) {
  const int height = std::min(box.height(), metrics.height());
  return QRect(box.x(), box.y() + (box.height() - height) / 2, std::min(width, box.width()),
               height);
}

void AddPlace(std::vector<TextPlace>& places, MainWindow& w, QWidget& widget, const QRect& local,
              const std::string& what) {
  const QRect inside = local.intersected(widget.rect());
  if (inside.isEmpty() || !Uncovered(w, widget, inside.center()))
    return;
  places.push_back({what, QRect(widget.mapTo(&w, inside.topLeft()), inside.size())});
}

// Every text the window shows now: labels, buttons, fields, list rows, the help text and the
// menu bar's captions.
std::vector<TextPlace> TextsShown(MainWindow& w) {
  std::vector<TextPlace> places;
  for (QWidget* widget : w.findChildren<QWidget*>()) {
    if (!widget->isVisible())
      continue;
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().isEmpty())
        continue;
      const QRect text =
          label->style()->itemTextRect(metrics, label->contentsRect(),
                                       static_cast<int>(label->alignment()), true, label->text());
      AddPlace(places, w, *label, text, Describe(*label, label->text()));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const QRect text = metrics.boundingRect(button->rect(), Qt::AlignCenter, button->text());
      AddPlace(places, w, *button, text, Describe(*button, button->text()));
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      if (field->text().isEmpty())
        continue;
      const QRect box = field->rect().adjusted(3, 2, -3, -2);
      AddPlace(places, w, *field,
               LeftText(box, metrics.horizontalAdvance(field->text()) + 4, metrics),
               Describe(*field, field->text()));
    } else if (auto* list = qobject_cast<ListBox*>(widget)) {
      for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString text = index.data().toString();
        QRect rect = list->visualRect(index);
        rect.setWidth(std::min(rect.width(), metrics.horizontalAdvance(text) + 6));
        rect.moveTopLeft(list->viewport()->mapTo(list, rect.topLeft()));
        AddPlace(places, w, *list, rect.intersected(list->viewport()->geometry()),
                 Describe(*list, text) + (list->SelectedIndex() == row ? " selected" : ""));
      }
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
      const QRect top = area->viewport()->geometry().adjusted(0, 0, 0, -100);
      AddPlace(places, w, *area, top, Describe(*area, "help text"));
    }
  }
  for (QAction* action : w.menuBar.actions())
    AddPlace(places, w, w.menuBar, w.menuBar.actionGeometry(action),
             Describe(w.menuBar, action->text()));
  return places;
}

// The contrast of the text drawn in `rect` of `image`: between the colour most of it has (the
// background) and the pixel that stands out from it most (the text's own colour, in the cores
// of its strokes).
double TextContrast(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x)
      ++counts[image.pixel(x, y)];
  }
  QRgb background = 0;
  int most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      background = colour;
    }
  }
  double best = 1.0;
  for (const auto& [colour, count] : counts)
    best = std::max(best, ContrastRatio(QColor(background), QColor(colour)));
  return best;
}

// Fills the window with something of every kind to read: lines in each list with one selected,
// texts in the fields and the status labels.
void FillWindow(MainWindow& w) {
  w.findServersPage.serverList.Replace({"news.example.org", "nntps://news.example.net:563"});
  w.findServersPage.serverListBox.Select(1);
  w.findServersPage.webAddressList.Select(0);
  w.findServersPage.serverField.setText("news.typed.example");
  w.findServersPage.finderStatusLabel.SetText("Found 2 servers");
  w.defineNewsgroupsPage.searchField.setText("comp lang");
  w.defineNewsgroupsPage.groupField.setText("alt.typed");
  w.defineNewsgroupsPage.matchList.Replace({"comp.lang.c", "comp.lang.python"});
  w.defineNewsgroupsPage.requiredList.Replace({"alt.test", "comp.lang.c"});
  w.defineNewsgroupsPage.requiredList.Select(0);
  w.searchServersPage.serverLogList.Replace({"news.example.org   found 1 newsgroups"});
  w.searchServersPage.serverLogList.Select(0);
  w.searchServersPage.resultsList.Replace(
      {"news.example.org", "200 news.example.org ready", "alt.test    1500 to 1622"});
  w.searchServersPage.scanStatusLabel.SetText("Stopped ");
}

struct Page {
  const char* name;
  QAction* MainWindow::*item;
};

const Page kPages[] = {{"find-servers", &MainWindow::findServersAction},
                       {"define-newsgroup-list", &MainWindow::defineSearchAction},
                       {"search-servers", &MainWindow::searchServersAction},
                       {"help-topics", &MainWindow::helpTopicsAction},
                       {"about", &MainWindow::aboutAction}};

TEST(PaletteContrast, EveryTextOfEveryPageReadsUnderEachPalette) {
  for (const test_support::NamedPalette& tried : test_support::TriedPalettes()) {
    SCOPED_TRACE(tried.name);
    test_support::PaletteScope scope(tried.palette);
    for (bool hint_shown : {true, false}) {
      WindowFixture f;
      if (!hint_shown)
        test_support::WriteBytes(f.dir.File("groups.txt"), "comp.lang.c\r\n");
      MainWindow& w = f.Open();
      FillWindow(w);
      w.show();
      QApplication::setActiveWindow(&w);
      for (const Page& page : kPages) {
        double lowest = 21;
        std::string lowest_what;
        (w.*page.item)->trigger();
        test_support::Pump(30);
        const QImage image = w.grab().toImage();
        const std::vector<TextPlace> places = TextsShown(w);
        EXPECT_GT(places.size(), 3u) << page.name;
        for (const TextPlace& place : places) {
          const double contrast = TextContrast(image, place.rect);
          EXPECT_GE(contrast, kReadableContrast) << page.name << ": " << place.what;
          if (contrast < lowest) {
            lowest = contrast;
            lowest_what = place.what;
          }
        }
        std::printf("%s%s, %s: %zu texts, lowest contrast %.2f:1 (%s)\n", tried.name.c_str(),
                    hint_shown ? " (download hint shown)" : "", page.name, places.size(), lowest,
                    lowest_what.c_str());
      }
    }
  }
}

// What the layout names is shown under every palette.
TEST(PaletteContrast, TheLayoutsColoursStayUnderEachPalette) {
  for (const test_support::NamedPalette& tried : test_support::TriedPalettes()) {
    SCOPED_TRACE(tried.name);
    test_support::PaletteScope scope(tried.palette);
    WindowFixture f;
    MainWindow& w = f.Open();
    const QColor black(Qt::black), white(Qt::white), face(160, 160, 170);
    for (QPushButton* button : w.findChildren<QPushButton*>()) {
      if (button == &w.defineNewsgroupsPage.downloadGroupListButton)
        continue;
      EXPECT_EQ(button->palette().color(QPalette::Button), face) << button->text().toStdString();
      EXPECT_EQ(button->palette().color(QPalette::ButtonText), black);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{
             &w.findServersPage.webAddressField, &w.findServersPage.webAddressList,
             &w.findServersPage.serverListBox, &w.defineNewsgroupsPage.requiredList,
             &w.helpPage().helpTextArea}) {
      EXPECT_EQ(field->palette().color(QPalette::Text), black);
      EXPECT_EQ(field->palette().color(QPalette::Base), white);
    }
    EXPECT_EQ(w.searchServersPage.resultsList.palette().color(QPalette::Base), white);
    EXPECT_EQ(w.searchServersPage.timeoutField.palette().color(QPalette::Base), white);
    EXPECT_EQ(w.findServersPage.serverField.palette().color(QPalette::Text), black);
    EXPECT_EQ(w.findServersPage.titleLabel.palette().color(QPalette::WindowText), black);
    EXPECT_EQ(w.aboutPage.palette().color(QPalette::Window), QColor(0, 0, 40));
    EXPECT_EQ(w.aboutPage.productLabel.palette().color(QPalette::WindowText), white);
    EXPECT_EQ(w.palette().color(QPalette::Window), black);
    EXPECT_EQ(w.findServersPage.palette().color(QPalette::WindowText), QColor(235, 235, 255));
    // Where the layout leaves both colours to the system, both are the system's.
    for (QWidget* system :
         std::initializer_list<QWidget*>{&w.searchServersPage.serverLogList, &w.menuBar}) {
      EXPECT_EQ(system->palette().color(QPalette::Text), tried.palette.color(QPalette::Text));
      EXPECT_EQ(system->palette().color(QPalette::Base), tried.palette.color(QPalette::Base));
    }
    EXPECT_EQ(w.menuBar.palette().color(QPalette::Window), tried.palette.color(QPalette::Window));
  }
}

}  // namespace
}  // namespace orvandel
