#include "app/shell/help_page.h"

#include "app/shell/help_text.h"
#include "app/widgets/latin1.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

HelpPage::HelpPage(const std::string& home_page) {
  setGeometry(5, 21, 611, 410);
  SetColours(*this, QColor(Qt::black), SystemControlColour());
  PlaceLabel(titleLabel, *this, "Help Topics", {8, 43, 177, 21});
  titleLabel.setFont(NamedFont("TimesRoman", true, 20));
  helpTextArea.setParent(this);
  helpTextArea.setGeometry(25, 71, 526, 324);
  helpTextArea.setFont(NamedFont("Verdana", false, 14));
  SetColours(helpTextArea, QColor(Qt::black), QColor(Qt::white), QPalette::Base);
  helpTextArea.setLineWrapMode(QPlainTextEdit::NoWrap);
  helpTextArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  helpTextArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  helpTextArea.setPlainText(ToDisplay(HelpText(home_page)));
  helpTextArea.setReadOnly(true);  // selectable, not editable
  helpTextArea.moveCursor(QTextCursor::Start);
  NameByCaption(titleLabel, helpTextArea);
  setAccessibleName("Help Topics");
}

}  // namespace orvandel
