// The program keeps texts as bytes, one byte per character (ISO 8859-1). These convert at the
// edge to the window toolkit's texts.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace orvandel {

// For display: each byte becomes the character of that code.
inline QString ToDisplay(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Text typed by the user: each character is kept as its low 8 bits.
inline std::string FromTyped(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text)
    bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
  return bytes;
}

// A settings field's text, for reading a number: a character outside ISO 8859-1 can be no
// digit, so it becomes '?' rather than its low 8 bits (U+0131 would otherwise read as '1').
inline std::string FromNumberField(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text)
    bytes.push_back(c.unicode() > 0xFF ? '?' : static_cast<char>(c.unicode()));
  return bytes;
}

}  // namespace orvandel
