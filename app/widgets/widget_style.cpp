#include "app/widgets/widget_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

#include "app/widgets/contrast.h"
#include "app/widgets/flat_button_style.h"

namespace orvandel {

namespace {

// The highlighted text that reads on `highlight`: `text` where it does, else black or white,
// whichever reads better (one of them always does). The highlight itself stays: it also draws the
// style's focus frames.
QColor ReadableHighlightedText(const QColor& text, const QColor& highlight) {
  if (Readable(text, highlight))
    return text;
  const QColor black(Qt::black), white(Qt::white);
  return ContrastRatio(black, highlight) >= ContrastRatio(white, highlight) ? black : white;
}

}  // namespace

const QPalette& LayoutPalette() {
  static const QPalette palette = [] {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
  }();
  return palette;
}

QColor SystemColourBeside(QPalette::ColorRole role, const QColor& partner) {
  const QColor system = QApplication::palette().color(role);
  return Readable(partner, system) ? system : LayoutPalette().color(role);
}

QColor SystemControlColour() {
  return SystemColourBeside(QPalette::Window, QColor(Qt::black));
}

QPalette WithReadableSelection(QPalette palette) {
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::HighlightedText,
                     ReadableHighlightedText(palette.color(group, QPalette::HighlightedText),
                                             palette.color(group, QPalette::Highlight)));
  }
  return palette;
}

QPalette SystemPaletteForControl() {
  QPalette palette = WithReadableSelection(QApplication::palette());
  palette.setResolveMask(~QPalette::ResolveMask(0));  // every role its own, none inherited
  return palette;
}

void StyleDialog(QWidget& dialog) {
  SetColours(dialog, std::nullopt, SystemControlColour());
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

namespace {

// Text on a white background: black, or the system's text where the layout leaves it to the
// system and it reads on white.
void SetTextOnWhite(QWidget& widget, bool system_text) {
  const QColor text =
      system_text ? SystemColourBeside(QPalette::Text, QColor(Qt::white)) : QColor(Qt::black);
  SetColours(widget, text, QColor(Qt::white), QPalette::Base);
}

// The selection of a field or a list box reads whatever the palette's highlight.
void MakeSelectionReadable(QWidget& widget) {
  widget.setPalette(WithReadableSelection(widget.palette()));
}

}  // namespace

void PlaceField(QLineEdit& field, QWidget& page, const QString& text, QRect geometry,
                FieldColours colours) {
  field.setParent(&page);
  field.setText(text);
  field.setGeometry(geometry);
  switch (colours) {
    case FieldColours::kBlackOnWhite:
      SetTextOnWhite(field, false);
      break;
    case FieldColours::kWhiteBackgroundOnly:
      SetTextOnWhite(field, true);
      break;
    case FieldColours::kTextOnly:
      SetColours(field, QColor(Qt::black), SystemColourBeside(QPalette::Base, QColor(Qt::black)),
                 QPalette::Base);
      break;
  }
  MakeSelectionReadable(field);
}

void PlaceList(ListBox& list, QWidget& page, QRect geometry, ListColours colours) {
  list.setParent(&page);
  list.setGeometry(geometry);
  switch (colours) {
    case ListColours::kBlackOnWhite:
      SetTextOnWhite(list, false);
      break;
    case ListColours::kWhiteBackgroundOnly:
      SetTextOnWhite(list, true);
      break;
    case ListColours::kToolkitDefault:
      // Text and background both the system's, not the page's foreground on the system's base.
      list.setPalette(SystemPaletteForControl());
      break;
  }
  MakeSelectionReadable(list);
}

}  // namespace orvandel
