// The quick measure of a text: its sums, and that it never falls short of the text as the
// toolkit lays it out in the fonts the window draws its lists in.
#include <gtest/gtest.h>

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/latin1.h"
#include "app/widgets/text_widths.h"
#include "app/widgets/widget_style.h"

namespace orvandel {
namespace {

TEST(TextWidthsTest, SumsEachByteAndAddsTheOverhangOnce) {
  std::array<int32_t, 256> advances{};
  advances['a'] = 64;
  advances[0xE9] = 128;  // above 0x7F: read as the byte it is, not a negative char
  advances[0xFF] = 192;
  const TextWidths widths(advances, 320, 32);
  struct Case {
    std::string text;
    bool then_ellipsis;
    int64_t width;
  };
  const std::vector<Case> cases = {
      {"", false, 0},          {"a", false, 64 + 32},
      {"aa", false, 128 + 32}, {"\xe9\xff", false, 128 + 192 + 32},
      {"b", false, 32},  // a character of no advance
      {"", true, 320 + 32},    {"a", true, 64 + 320 + 32},
  };
  for (const Case& c : cases)
    EXPECT_EQ(widths.Width(c.text, c.then_ellipsis), c.width) << c.text << " " << c.then_ellipsis;
}

// Whatever a text's length says, a text wider than the floor is summed: a tab, which may advance
// more than any character, included.
TEST(TextWidthsTest, ATextThatMayPassTheFloorIsSummed) {
  std::array<int32_t, 256> advances{};
  advances['a'] = 64;
  advances['W'] = 192;  // the widest character
  advances['\t'] = 5000;
  const TextWidths widths(advances, 320, 32);
  struct Case {
    std::string text;
    int64_t floor;
  };
  const std::vector<Case> cases = {
      {"aaa", 0},     {"aaa", 224}, {"aaa", 10000}, {"WWW", 607}, {"WWW", 608},
      {"a\ta", 1000}, {"\t", 100},  {"", 0},        {"", 10000},
  };
  for (const Case& c : cases) {
    for (const bool then_ellipsis : {false, true}) {
      SCOPED_TRACE(c.text + " over " + std::to_string(c.floor) + (then_ellipsis ? " and …" : ""));
      const int64_t width = widths.Width(c.text, then_ellipsis);
      const int64_t above = widths.WidthAbove(c.floor, c.text, then_ellipsis);
      if (width > c.floor)
        EXPECT_EQ(above, width);
      else
        EXPECT_LE(above, c.floor);
    }
  }
}

TEST(TextWidthsTest, PixelsRoundUpAndStayInRange) {
  const std::vector<std::pair<int64_t, int>> cases = {
      {0, 0}, {1, 1}, {64, 1}, {65, 2}, {640, 10}, {int64_t{1} << 40, TextWidths::kMostPixels}};
  for (const auto& [width, pixels] : cases)
    EXPECT_EQ(TextWidths::Pixels(width), pixels) << width;
}

// How wide the toolkit lays `text` out on one line, as a list row's text is measured.
int LaidOutWidth(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  layout.endLayout();
  return static_cast<int>(std::ceil(line.naturalTextWidth()));
}

// Texts that try the measure: every character alone, between others and last; pairs that
// kerning and ligatures join; tabs that fall just short of a tab stop; a soft hyphen, which is
// drawn only at the end; control characters; real rows of the window.
std::vector<std::string> TryingTexts() {
  std::vector<std::string> texts;
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    texts.push_back(std::string(1, c));
    texts.push_back(std::string("a") + c + "a");
    texts.push_back(std::string("ab") + c);
    texts.push_back(std::string(7, c));
  }
  for (const char* pair : {"AV", "To", "Ty", "r.", "LT", "ffi", "fl", "/f", "Wa", "'A"})
    texts.push_back(std::string(pair) + pair + pair);
  // A tab whose pen stands within a pixel before a stop goes on to the next stop.
  for (int before = 0; before < 28; ++before) {
    for (const char* tail : {"", "i", "i.", ".", "f", "l", "-"}) {
      const std::string start = std::string(static_cast<size_t>(before), 'o') + tail;
      texts.push_back(start + "\tP");
      texts.push_back(start + "\t" + start + "\t" + start + "\tT");
    }
  }
  texts.push_back("news.example.com\xad");
  texts.push_back("a\x01\x1b\x7f\x85\x9c\xa0z");
  texts.push_back("inn-peer.test InterNetNews NNRP server INN 2.7.1 ready (posting ok)");
  texts.push_back("nntps://127.0.0.1:5563   found 2 newsgroups");
  std::string mixed;
  for (int i = 0; i < 4096; ++i)
    mixed.push_back(static_cast<char>(32 + (i * 37) % 224));
  texts.push_back(mixed);
  return texts;
}

TEST(TextWidthsTest, NeverShortOfTheLaidOutTextInTheWindowsFonts) {
  QFont italic = DefaultFont();
  italic.setItalic(true);
  QFont mono("DejaVu Sans Mono");
  mono.setPixelSize(12);
  const std::vector<std::pair<const char*, QFont>> fonts = {
      {"the window's font", DefaultFont()},
      {"a bold serif", NamedFont("TimesRoman", true, 18)},
      {"a small sans serif", NamedFont("Dialog", false, 9)},
      {"an italic", italic},
      {"a fixed width", mono},
  };
  const std::vector<std::string> texts = TryingTexts();
  for (const auto& [what, font] : fonts) {
    SCOPED_TRACE(what);
    const TextWidths widths = TextWidths::Of(font);
    for (const std::string& text : texts) {
      const QString shown = ToDisplay(text);
      EXPECT_GE(TextWidths::Pixels(widths.Width(text)), LaidOutWidth(shown, font))
          << shown.toStdString();
      EXPECT_GE(TextWidths::Pixels(widths.Width(text, true)),
                LaidOutWidth(shown + QChar(0x2026), font))
          << shown.toStdString() << " and an ellipsis";
    }
  }
}

}  // namespace
}  // namespace orvandel
