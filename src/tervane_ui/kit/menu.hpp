// Popup menus of keys: `MenuEntry` is one entry (its handler shared by the menu's items, a
// label, an optional hint shown as the row's tooltip, a separator before it, the dangerous
// flag that lists it last in `danger_text`), and `with_menu` makes a key the trigger of a
// drop-down menu of entries.
//
//   more->apply(with_menu(KeySpec("game-more").icon(UiIcon::Ellipsis).kind(KeyFace::Bare),
//                         {{rename, text("common-edit")}, {remove, text("common-delete"), {}, false, true}},
//                         Qt::BottomRightCorner));
#pragma once

#include <QMenu>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/key/key.hpp"

namespace tervane_ui::kit {

struct MenuEntry {
  std::shared_ptr<std::function<void()>> handler;
  std::string label;
  std::optional<std::string> hint;
  bool separator_before = false;
  bool dangerous = false;  // listed in the second group, after a separator
};

// Fills a menu: ordinary entries, then the dangerous ones after a separator.
void fill_menu(QMenu& menu, const std::vector<MenuEntry>& entries);

key::KeySpec with_menu(key::KeySpec key, std::vector<MenuEntry> entries, Qt::Corner anchor);

}  // namespace tervane_ui::kit
