#include "app/widgets/message_lines.h"

namespace orvandel {

namespace {

// A word that no line could hold loses its middle.
QString FitWord(const QString& word, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(word) <= width)
    return word;
  return metrics.elidedText(word, Qt::ElideMiddle, width);
}

// Appends the lines of one paragraph (no line end in it), filled word by word.
void BreakParagraph(const QString& paragraph, const QFontMetrics& metrics, int width,
                    QStringList* lines) {
  if (metrics.horizontalAdvance(paragraph) <= width) {
    lines->append(paragraph);
    return;
  }
  QString line;
  bool line_started = false;
  for (const QString& piece : paragraph.split(QLatin1Char(' '))) {
    const QString word = FitWord(piece, metrics, width);
    if (!line_started) {
      line = word;
      line_started = true;
      continue;
    }
    const QString longer = line + QLatin1Char(' ') + word;
    if (metrics.horizontalAdvance(longer) <= width) {
      line = longer;
      continue;
    }
    lines->append(line);
    line = word;  // the blank at the break goes
  }
  lines->append(line);
}

}  // namespace

QStringList MessageLines(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n')))
    BreakParagraph(paragraph, metrics, width, &lines);
  return lines;
}

}  // namespace orvandel
