/*
 * Builds one quit action that is triggered either from a menu or by an event filter on the
 * application that catches the key press. Both ways end in the same connected callback, which does
 * the quitting.
 */
#include "tervane_ui/shell/quit.hpp"

#include <QCoreApplication>
#include <QKeyEvent>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::shell {
namespace {

class QuitKey final : public QObject {
 public:
  QuitKey(QAction* action, QObject* parent) : QObject(parent), action_(action) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt reports the command key as the control modifier on every platform.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // The modifiers must match exactly, so Ctrl+Shift+Q passes through to the widgets.
    if (key->key() != Qt::Key_Q || modifiers != Qt::ControlModifier) return false;
    action_->trigger();
    return true;
  }

 private:
  QAction* action_;
};

}  // namespace

QAction* install_quit(QCoreApplication& app, std::function<void()> quit) {
  auto* action = new QAction(QString::fromUtf8(i18n::text("app-quit")), &app);
  action->setObjectName(QString::fromUtf8(quit_action_name.data(), static_cast<qsizetype>(quit_action_name.size())));
  action->setMenuRole(QAction::QuitRole);
  if (!quit) quit = [] { QCoreApplication::quit(); };
  QObject::connect(action, &QAction::triggered, &app, [quit = std::move(quit)] { quit(); });
  // The action is also the filter's parent, so the filter is deleted with it and action_ stays
  // valid.
  app.installEventFilter(new QuitKey(action, action));
  return action;
}

}  // namespace tervane_ui::shell
