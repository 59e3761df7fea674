// The Help Topics and About pages: the help text, its read-only area, and the logo rules.
#include <QImage>

#include <gtest/gtest.h>

#include "app/base/settings.h"
#include "app/shell/help_text.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;

TEST(HelpPage, TextHasItsSixtyEightLinesExactly) {
  const std::string text = HelpText("http://home.example/");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 68u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "\t\t\tSUMMARY ");
  for (int n : {2, 8, 9, 19, 21, 24, 26, 32, 43, 57}) {
    EXPECT_EQ(lines[n - 1].back(), ' ') << "line " << n;
    EXPECT_NE(lines[n - 1][lines[n - 1].size() - 2], ' ') << "line " << n;
  }
  EXPECT_EQ(lines[57], " ");
  EXPECT_EQ(lines[58], " ");
  EXPECT_EQ(lines[63], " To download the latest version of Orvandel or mail me visit the url -");
  EXPECT_EQ(lines[64], "");
  EXPECT_EQ(lines[65], "http://home.example/");
  EXPECT_EQ(lines[66], " ");
  EXPECT_EQ(lines[67], "");
  EXPECT_NE(text.find(" a. Goto the `Project` menu and select the `Define search` tab. \n"),
            std::string::npos);
}

TEST(HelpPage, AreaIsReadOnlyWithBothScrollBars) {
  WindowFixture f;
  MainWindow& w = f.Open();
  w.helpTopicsAction->trigger();
  EXPECT_TRUE(w.helpPage().helpTextArea.isReadOnly());
  // The fixture's window has the default addresses.
  EXPECT_EQ(w.helpPage().helpTextArea.toPlainText().toStdString(), HelpText(Settings{}.home_page));
  EXPECT_EQ(w.helpPage().helpTextArea.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.helpPage().helpTextArea.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.helpPage().helpTextArea.font().pixelSize(), 14);
}

// The start does not show the Help Topics page, so it is made at its first showing: in front
// of the other pages and under the menu bar, as the pages placed at the start are.
TEST(HelpPage, MadeAtItsFirstShowingInFrontOfThePages) {
  WindowFixture f;
  MainWindow& w = f.Open();
  // The window's own pages, by the names they give readers.
  auto help_pages = [&w] {
    QList<QWidget*> pages;
    for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->accessibleName() == "Help Topics")
        pages.push_back(child);
    }
    return pages;
  };
  EXPECT_TRUE(help_pages().isEmpty());
  w.helpTopicsAction->trigger();
  ASSERT_EQ(help_pages().size(), 1);
  QWidget* page = help_pages().front();
  EXPECT_EQ(page, &w.helpPage());
  EXPECT_TRUE(page->isVisible());
  const QObjectList& children = w.children();  // back to front
  EXPECT_GT(children.indexOf(page), children.indexOf(&w.aboutPage));
  EXPECT_LT(children.indexOf(page), children.indexOf(&w.menuBar));
  w.findServersAction->trigger();
  EXPECT_FALSE(page->isVisible());
}

TEST(AboutPage, LogoRules) {
  {  // no file: the canvas is hidden and the two labels show
    WindowFixture f;
    MainWindow& w = f.Open();
    EXPECT_FALSE(w.aboutPage.logoCanvas.isVisibleTo(&w.aboutPage));
    EXPECT_TRUE(w.aboutPage.productLabel.isVisibleTo(&w.aboutPage));
    EXPECT_EQ(w.aboutPage.productLabel.text(), "Orvandel 4");
    EXPECT_EQ(w.aboutPage.descriptionLabel.text(),
              "Searching open news servers for newsgroups of interest.");
  }
  {  // a file that is not a picture: the canvas stays in front and draws nothing
    WindowFixture f;
    test_support::WriteBytes(f.dir.File("orvandel.jpg"), "this is not a picture");
    MainWindow& w = f.Open();
    EXPECT_TRUE(w.aboutPage.logoCanvas.isVisibleTo(&w.aboutPage));
    EXPECT_TRUE(w.aboutPage.logoCanvas.image().isNull());
    // A plain dark blue area: the labels behind the canvas do not show through.
    w.aboutAction->trigger();
    const QImage page = w.aboutPage.grab().toImage();
    bool all_dark_blue = true;
    for (int y = 0; y < page.height(); y += 3) {
      for (int x = 0; x < page.width(); x += 3) {
        all_dark_blue = all_dark_blue && page.pixelColor(x, y) == QColor(0, 0, 40);
      }
    }
    EXPECT_TRUE(all_dark_blue);
  }
  {  // a picture: drawn at its natural size
    WindowFixture f;
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString(f.dir.File("orvandel.jpg")), "PNG"));
    MainWindow& w = f.Open();
    EXPECT_TRUE(w.aboutPage.logoCanvas.isVisibleTo(&w.aboutPage));
    EXPECT_EQ(w.aboutPage.logoCanvas.image().size(), QSize(40, 30));
  }
}

}  // namespace
}  // namespace orvandel
