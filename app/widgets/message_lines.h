// Breaking a message into the lines the message box shows, so that every message reads whole
// within the box's width: lines break at blanks, and a word wider than a whole line (a long
// path) keeps its start and its end with "…" in place of its middle.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace orvandel {

// The lines of `text` in `metrics`' font, none wider than `width` pixels. A text that fits on
// one line is that one line, unchanged (leading and repeated blanks kept). Line ends in the
// text start new lines.
QStringList MessageLines(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace orvandel
