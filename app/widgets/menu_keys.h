// The menus worked from the keyboard. Their captions carry mnemonics ("&File": Alt+F opens the
// menu, F then picks the item in an open one), but the mnemonics are underlined only while Alt is
// held or the menus are being worked by keys (entered with Alt, Alt+letter or F10), so that
// otherwise the menu bar and its menus look exactly as their captions read. F10 opens the first
// menu, as Alt alone highlights it. GUI thread only.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QProxyStyle>
#include <QWidget>

#include <vector>

namespace orvandel {

// The style of the menu bar and its menus: the application's, with mnemonics underlined only
// while cued, and Alt alone working the menu bar.
class MnemonicCueStyle : public QProxyStyle {
 public:
  // The one instance, built on first use over the application's style.
  // REQUIRES: a QApplication exists; called on its thread.
  static MnemonicCueStyle& Instance();

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* return_data = nullptr) const override;

  bool CuesShown() const { return cues_shown_; }
  void SetCuesShown(bool shown) { cues_shown_ = shown; }

 private:
  MnemonicCueStyle();
  bool cues_shown_ = false;  // mnemonics are underlined
};

class MenuKeys : public QObject {
 public:
  // Gives `bar` and `menus` the cueing style and makes F10 in `window` open the bar's first menu.
  // REQUIRES: `window`, `bar` and every menu outlive this object; `bar` holds its menus.
  MenuKeys(QWidget& window, QMenuBar& bar, std::vector<QMenu*> menus);
  ~MenuKeys() override;
  MenuKeys(const MenuKeys&) = delete;
  MenuKeys& operator=(const MenuKeys&) = delete;

  // Whether the mnemonics are underlined now.
  bool CuesShown() const { return MnemonicCueStyle::Instance().CuesShown(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the bar's first menu, as from the keyboard (F10).
  void OpenFirstMenu();
  // Underlines the mnemonics or hides them, as the keys held and the menus open say; repaints
  // the bar and the open menus when that changes.
  void Refresh();

  QWidget& window_;              // whose keys work the menus
  QMenuBar& bar_;                // the menu bar
  std::vector<QMenu*> menus_;    // its menus and submenus
  bool alt_held_ = false;        // Alt is down
  bool keyboard_menus_ = false;  // the menus were entered by keys and not touched by the mouse
};

}  // namespace orvandel
