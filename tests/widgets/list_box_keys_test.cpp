// Picking a row with the keys alone: a key that moves along the rows selects the row it lands
// on, also when that is already the current row (the first row after Tab, the only row).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "app/widgets/list_box.h"
#include "app/widgets/widget_style.h"
#include "tests/support/event_loop.h"
#include "tests/widgets/numbered_rows.h"

namespace orvandel {
namespace {

TEST(ListBoxKeys, AMoveKeySelectsTheRowItLandsOnEvenTheCurrentOne) {
  struct Case {
    const char* what;
    int rows;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int selected;  // then, -1 for none
  };
  const Case cases[] = {
      {"the only row, Down", 1, Qt::Key_Down, Qt::NoModifier, 0},
      {"the only row, Up", 1, Qt::Key_Up, Qt::NoModifier, 0},
      {"the first row, Home", 3, Qt::Key_Home, Qt::NoModifier, 0},
      {"the first row, Page Up", 3, Qt::Key_PageUp, Qt::NoModifier, 0},
      {"the first row, Down moves on", 3, Qt::Key_Down, Qt::NoModifier, 1},
      {"End", 3, Qt::Key_End, Qt::NoModifier, 2},
      {"Ctrl+Home moves without selecting", 3, Qt::Key_Home, Qt::ControlModifier, -1},
      {"a letter selects nothing new", 3, Qt::Key_Z, Qt::NoModifier, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.setFont(DefaultFont());
    window.resize(320, 140);
    ListBox box;
    PlaceList(box, window, QRect(10, 10, 300, 120), ListColours::kBlackOnWhite);
    box.Replace(test_support::Rows(c.rows));
    window.show();
    QApplication::setActiveWindow(&window);
    box.setFocus(Qt::TabFocusReason);
    test_support::Pump(5);
    // Tab makes the first row current and selects none.
    ASSERT_EQ(box.currentIndex().row(), 0);
    ASSERT_EQ(box.SelectedIndex(), -1);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(&box, &press);
    EXPECT_EQ(box.SelectedIndex(), c.selected);
  }
}

}  // namespace
}  // namespace orvandel
