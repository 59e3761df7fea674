// Placing controls at fixed positions with the window's common styles: buttons grey-blue with
// black text, labels black on their page's background, fields and list boxes black on white.
//
// The colours the layout names are set whatever the system's palette. Where the layout leaves a
// colour to the system beside one it names (the pages' control colour under black captions, a
// field's background under black text, a list's text on white), the system's colour is taken
// when the named one reads on it, and the layout palette's (the toolkit's standard light one,
// which the layout was drawn with) when it does not, so a dark or high-contrast palette never
// puts black on dark grey. Where the layout leaves both colours of a control to the system, both
// come from the system's palette.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <optional>

#include "app/widgets/list_box.h"

namespace orvandel {

// The toolkit's standard light palette, which the layout's colours were chosen with.
// REQUIRES: a QApplication exists.
const QPalette& LayoutPalette();

// The system palette's colour of `role` where `partner` reads on it (contrast 4.5:1 or more),
// else the layout palette's.
QColor SystemColourBeside(QPalette::ColorRole role, const QColor& partner);

// The toolkit's colour of panels and dialogs, as black captions stand on it.
QColor SystemControlColour();

// `palette` with a selection that reads: where its highlighted text does not read on its
// highlight (Fusion's own white on blue is 3.7:1), the text is black or white instead, whichever
// reads; the highlight stays.
QPalette WithReadableSelection(QPalette palette);

// The system's own palette for a control that takes every colour from it (the menu bar and its
// menus, a list box whose colours the layout leaves to the toolkit): nothing inherited from the
// page it stands on, and a selection that reads.
QPalette SystemPaletteForControl();

// A dialog of the program's (the message box, the Update groups dialog): the page's control
// colour behind its black labels.
void StyleDialog(QWidget& dialog);

// A font of one of the program's families (TimesRoman, Dialog, Serif, Verdana), with a
// matching style hint where the family is missing. A point is laid out as one pixel.
QFont NamedFont(const QString& family, bool bold, int points);

// The toolkit default of the window's controls: plain sans serif of 12.
QFont DefaultFont();

// Sets foreground and background; `background_role` names what the background colours.
void SetColours(QWidget& widget, std::optional<QColor> foreground, std::optional<QColor> background,
                QPalette::ColorRole background_role = QPalette::Window);

void PlacePage(QWidget& page, QWidget& window, QRect geometry, std::optional<QColor> foreground,
               QColor background);
void PlaceLabel(QLabel& label, QWidget& page, const QString& text, QRect geometry);
// Buttons are drawn flat in their background colour (FlatButtonStyle).
void PlaceButton(QPushButton& button, QWidget& page, const QString& caption, QRect geometry);

enum class FieldColours { kBlackOnWhite, kWhiteBackgroundOnly, kTextOnly };
void PlaceField(QLineEdit& field, QWidget& page, const QString& text, QRect geometry,
                FieldColours colours);

enum class ListColours { kBlackOnWhite, kWhiteBackgroundOnly, kToolkitDefault };
void PlaceList(ListBox& list, QWidget& page, QRect geometry, ListColours colours);

}  // namespace orvandel
