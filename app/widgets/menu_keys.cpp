#include "app/widgets/menu_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QShortcut>
#include <QStyleFactory>

namespace orvandel {

MnemonicCueStyle& MnemonicCueStyle::Instance() {
  // Lives until the process ends: the menus refer to it.
  static MnemonicCueStyle style;
  return style;
}

MnemonicCueStyle::MnemonicCueStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int MnemonicCueStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* return_data) const {
  switch (hint) {
    case SH_UnderlineShortcut:
      return cues_shown_ ? 1 : 0;
    case SH_MenuBar_AltKeyNavigation:
      return 1;
    default:
      return QProxyStyle::styleHint(hint, option, widget, return_data);
  }
}

MenuKeys::MenuKeys(QWidget& window, QMenuBar& bar, std::vector<QMenu*> menus)
    : window_(window), bar_(bar), menus_(std::move(menus)) {
  MnemonicCueStyle& style = MnemonicCueStyle::Instance();
  style.SetCuesShown(false);
  bar_.setStyle(&style);
  for (QMenu* menu : menus_)
    menu->setStyle(&style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window_);
  f10->setContext(Qt::WindowShortcut);
  QObject::connect(f10, &QShortcut::activated, this, [this] { OpenFirstMenu(); });
  qApp->installEventFilter(this);
}

MenuKeys::~MenuKeys() {
  qApp->removeEventFilter(this);
}

void MenuKeys::OpenFirstMenu() {
  const QList<QAction*> actions = bar_.actions();
  if (actions.isEmpty())
    return;
  keyboard_menus_ = true;
  bar_.setActiveAction(actions.front());
  Refresh();
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Alt) {
        alt_held_ = event->type() == QEvent::KeyPress;
        keyboard_menus_ = true;
      } else if (event->type() == QEvent::KeyPress &&
                 (watched == &bar_ || qobject_cast<QMenu*>(watched) != nullptr)) {
        keyboard_menus_ = true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
      keyboard_menus_ = false;
      break;
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
      if (watched == &window_ || event->type() == QEvent::ApplicationDeactivate)
        alt_held_ = false;
      break;
    case QEvent::Show:
    case QEvent::Hide:
      if (qobject_cast<QMenu*>(watched) == nullptr)
        return false;
      break;
    default:
      return false;
  }
  Refresh();
  // Once the event has done its work too: a key may have opened or closed a menu.
  QMetaObject::invokeMethod(
      this, [this] { Refresh(); }, Qt::QueuedConnection);
  return false;
}

void MenuKeys::Refresh() {
  const bool shown = alt_held_ || (keyboard_menus_ && bar_.activeAction() != nullptr);
  MnemonicCueStyle& style = MnemonicCueStyle::Instance();
  if (shown == style.CuesShown())
    return;
  style.SetCuesShown(shown);
  bar_.update();
  for (QMenu* menu : menus_) {
    if (menu->isVisible())
      menu->update();
  }
}

}  // namespace orvandel
