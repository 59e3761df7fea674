// System palettes the window is tried under: the toolkit's light one, a dark one as dark desktop
// themes give, and a high-contrast one (white on black, a cyan selection).
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <string>
#include <vector>

namespace orvandel::test_support {

// Builds three palettes as plain values and lets a test put one of them in force for a while. The
// builders leave the application alone; only PaletteScope changes it, through the single palette
// that all widgets share. A test typically walks TriedPalettes() and holds a PaletteScope for each
// entry while it looks at the window. Scopes that overlap must end in reverse order, since each
// puts back what it found.
inline QPalette FusionLightPalette() {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  // The palette is returned by value, so it outlives the style, which is deleted on return.
  return fusion->standardPalette();
}

inline QPalette DarkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(35, 35, 35), text(Qt::white);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  // Alternate rows take the window's 53 grey, so they stand out from the 35 of the base.
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Light, QColor(80, 80, 80));
  p.setColor(QPalette::Midlight, QColor(66, 66, 66));
  p.setColor(QPalette::Mid, QColor(44, 44, 44));
  p.setColor(QPalette::Dark, QColor(30, 30, 30));
  p.setColor(QPalette::Shadow, QColor(20, 20, 20));
  p.setColor(QPalette::Link, QColor(42, 130, 218));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  // Must follow the calls above: setColor without a group writes the active, inactive and disabled
  // groups alike, and would turn disabled text white again.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  return p;
}

inline QPalette HighContrastPalette() {
  QPalette p;
  const QColor black(Qt::black), white(Qt::white);
  for (QPalette::ColorRole role :
       {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
        QPalette::ToolTipBase, QPalette::Dark, QPalette::Shadow})
    p.setColor(role, black);
  // No group is named here either, so disabled text is as white as enabled text.
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
        QPalette::BrightText, QPalette::Light, QPalette::Midlight, QPalette::Mid})
    p.setColor(role, white);
  p.setColor(QPalette::Highlight, QColor(26, 235, 255));
  // Black, because white text would be hard to read on the light cyan selection.
  p.setColor(QPalette::HighlightedText, black);
  p.setColor(QPalette::Link, QColor(255, 255, 0));
  p.setColor(QPalette::PlaceholderText, QColor(200, 200, 200));
  return p;
}

struct NamedPalette {
  std::string name;
  QPalette palette;
};

inline std::vector<NamedPalette> TriedPalettes() {
  return {{"fusion-light", FusionLightPalette()},
          {"dark", DarkPalette()},
          {"high-contrast", HighContrastPalette()}};
}

// While it lives, the application's palette is `palette`; the one before comes back after.
class PaletteScope {
 public:
  // The old palette is saved in the initializer, before the body replaces it.
  explicit PaletteScope(const QPalette& palette) : before_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~PaletteScope() { QApplication::setPalette(before_); }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  QPalette before_;  // the palette to restore
};

}  // namespace orvandel::test_support
