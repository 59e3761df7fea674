// Placing controls at fixed positions with the window's common styles: buttons grey-blue with
// black text, labels black on their page's background, fields and list boxes black on white.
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

// The toolkit's colour of panels and dialogs.
QColor SystemControlColour();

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
