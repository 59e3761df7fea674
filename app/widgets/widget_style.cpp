/*
 * Gives widgets their parent, place, text and colours in one call each. The Place functions set
 * the parent and geometry, then mostly leave colours to SetColours, which edits a copy of the
 * widget's palette and sets it back. A Qt parent deletes its children, so a widget passed in must
 * be on the heap or be destroyed before its parent.
 */
#include "app/widgets/widget_style.h"

#include <QApplication>

#include "app/widgets/flat_button_style.h"

namespace orvandel {

QColor SystemControlColour() {
  return QApplication::palette().color(QPalette::Window);
}

// The families are tried in order, ending in a common fallback: "Verdana" becomes Verdana, then
// DejaVu Sans. Names are compared exactly, so "dialog" would be looked up as a font of that name.
QFont NamedFont(const QString& family, bool bold, int points) {
  QFont font;
  if (family == "TimesRoman" || family == "Serif") {
    font.setFamilies({"Liberation Serif", "Times New Roman", "Times", "DejaVu Serif"});
    font.setStyleHint(QFont::Serif);
  } else if (family == "Dialog") {
    font.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
  } else {
    font.setFamilies({family, "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
  }
  // One point per pixel, as the fixed layout was measured, so every caption fits its place.
  font.setPixelSize(points);
  font.setBold(bold);
  return font;
}

QFont DefaultFont() {
  return NamedFont("Dialog", false, 12);
}

void SetColours(QWidget& widget, std::optional<QColor> foreground, std::optional<QColor> background,
                QPalette::ColorRole background_role) {
  QPalette palette = widget.palette();
  // Which role draws the text depends on the widget: labels use WindowText, fields Text and
  // buttons ButtonText. An absent colour leaves its roles as they were.
  if (foreground) {
    palette.setColor(QPalette::WindowText, *foreground);
    palette.setColor(QPalette::Text, *foreground);
    palette.setColor(QPalette::ButtonText, *foreground);
  }
  if (background)
    palette.setColor(background_role, *background);
  widget.setPalette(palette);
  // A child widget does not paint its Window colour unless told to; fields and lists fill their
  // Base themselves.
  if (background && background_role == QPalette::Window)
    widget.setAutoFillBackground(true);
}

void PlacePage(QWidget& page, QWidget& window, QRect geometry, std::optional<QColor> foreground,
               QColor background) {
  page.setParent(&window);
  page.setGeometry(geometry);
  SetColours(page, foreground, background);
}

void PlaceLabel(QLabel& label, QWidget& page, const QString& text, QRect geometry) {
  label.setParent(&page);
  // Set before the text, so that markup in it is shown as written.
  label.setTextFormat(Qt::PlainText);
  label.setText(text);
  label.setGeometry(geometry);
  SetColours(label, QColor(Qt::black), std::nullopt);
}

void PlaceButton(QPushButton& button, QWidget& page, const QString& caption, QRect geometry) {
  button.setParent(&page);
  button.setText(caption);
  button.setGeometry(geometry);
  button.setAutoDefault(false);
  // setStyle does not take ownership, so one instance can serve all the buttons.
  button.setStyle(&FlatButtonStyle::Instance());
  SetColours(button, QColor(Qt::black), QColor(160, 160, 170), QPalette::Button);
}

void PlaceField(QLineEdit& field, QWidget& page, const QString& text, QRect geometry,
                FieldColours colours) {
  field.setParent(&page);
  field.setText(text);
  field.setGeometry(geometry);
  switch (colours) {
    case FieldColours::kBlackOnWhite:
      SetColours(field, QColor(Qt::black), QColor(Qt::white), QPalette::Base);
      break;
    case FieldColours::kWhiteBackgroundOnly:
      SetColours(field, std::nullopt, QColor(Qt::white), QPalette::Base);
      break;
    case FieldColours::kTextOnly:
      SetColours(field, QColor(Qt::black), std::nullopt);
      break;
  }
}

void PlaceList(ListBox& list, QWidget& page, QRect geometry, ListColours colours) {
  list.setParent(&page);
  list.setGeometry(geometry);
  switch (colours) {
    case ListColours::kBlackOnWhite:
      SetColours(list, QColor(Qt::black), QColor(Qt::white), QPalette::Base);
      break;
    case ListColours::kWhiteBackgroundOnly:
      SetColours(list, std::nullopt, QColor(Qt::white), QPalette::Base);
      break;
    case ListColours::kToolkitDefault:
      break;
  }
}

}  // namespace orvandel
