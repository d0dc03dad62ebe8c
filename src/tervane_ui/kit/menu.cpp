#include "tervane_ui/kit/menu.hpp"

#include <QAction>

#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::kit {

void fill_menu(QMenu& menu, const std::vector<MenuEntry>& entries) {
  menu.setToolTipsVisible(true);
  menu.setMinimumWidth(180);
  bool first = true;
  for (bool dangerous : {false, true}) {
    bool group_start = true;
    for (const MenuEntry& entry : entries) {
      if (entry.dangerous != dangerous) continue;
      if (!first && ((dangerous && group_start) || entry.separator_before)) menu.addSeparator();
      group_start = false;
      first = false;
      QAction* item = menu.addAction(QString::fromStdString(entry.label));
      if (entry.hint) item->setToolTip(QString::fromStdString(*entry.hint));
      auto handler = entry.handler;  // shared by the entry list and the item
      QObject::connect(item, &QAction::triggered, &menu, [handler] {
        if (handler && *handler) (*handler)();
      });
    }
  }
}

key::KeySpec with_menu(key::KeySpec key, std::vector<MenuEntry> entries, Qt::Corner anchor) {
  return std::move(key).dropdown_menu_with_anchor(
      anchor, [entries = std::move(entries)](QMenu& menu) { fill_menu(menu, entries); });
}

}  // namespace tervane_ui::kit
