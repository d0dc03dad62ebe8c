// Popup menus of keys: `MenuEntry` is one entry (its handler shared by the menu's items, a
// label, an optional hint shown as the row's tooltip, a separator before it, the dangerous
// flag that lists it last in `danger_text`, the disabled flag), `with_menu` makes a key the
// trigger of a drop-down menu of entries, `more_key` is the ellipsis key of rows, cards and
// headers, and `PageActions` is a page header's action group: at most two keys, every further
// command behind its more key.
//
//   more->apply(with_menu(KeySpec("game-more").icon(UiIcon::Ellipsis).kind(KeyFace::Bare),
//                         {{rename, text("common-edit")}, {remove, text("common-delete"), {}, false, true}},
//                         Qt::BottomRightCorner));
#pragma once

#include <QMenu>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/key/key.hpp"

namespace tervane_ui::kit {

struct MenuEntry {
  std::shared_ptr<std::function<void()>> handler;
  std::string label;
  std::optional<std::string> hint;
  bool separator_before = false;
  bool dangerous = false;  // listed in the second group, after a separator
  bool disabled = false;   // shown, never chosen

  MenuEntry() = default;
  MenuEntry(std::shared_ptr<std::function<void()>> handler_, std::string label_,
            std::optional<std::string> hint_ = std::nullopt, bool separator_before_ = false, bool dangerous_ = false,
            bool disabled_ = false)
      : handler(std::move(handler_)),
        label(std::move(label_)),
        hint(std::move(hint_)),
        separator_before(separator_before_),
        dangerous(dangerous_),
        disabled(disabled_) {}
  MenuEntry(std::string_view label_, std::function<void()> handler_)
      : handler(std::make_shared<std::function<void()>>(std::move(handler_))), label(label_) {}
};

// One line of a built menu: the entry it shows and whether a separator goes above it.
struct MenuLine {
  std::size_t entry = 0;
  bool separator_before = false;
  bool operator==(const MenuLine&) const = default;
};

// The menu's lines: ordinary entries, then the dangerous ones, each group in the order given;
// a separator before the first dangerous entry and before a separated one, never before the
// first line and never two at once.
std::vector<MenuLine> menu_layout(const std::vector<MenuEntry>& entries);

// Fills a menu of at least 180 px by `menu_layout`; dangerous labels are drawn in `danger_text`.
void fill_menu(QMenu& menu, const std::vector<MenuEntry>& entries);

// A text for a menu item as it is written: a menu reads "&" as a shortcut mark, and names of
// games, sources and files may hold one ("Create & Chill").
QString menu_text(std::string_view text);

key::KeySpec with_menu(key::KeySpec key, std::vector<MenuEntry> entries, Qt::Corner anchor);

// The ellipsis key with the tooltip "common-more", opening its menu below with the right edges
// aligned; regular size everywhere but on game cards and skin tiles (small).
key::KeySpec more_key(std::string_view id, std::vector<MenuEntry> entries, key::KeySize size = key::KeySize::Regular);
key::KeySpec more_key(std::string_view name, std::size_t index, std::vector<MenuEntry> entries,
                      key::KeySize size = key::KeySize::Regular);

// A page header's actions.
struct PageActions {
  std::optional<key::KeySpec> first;
  std::optional<key::KeySpec> second;
  std::vector<MenuEntry> entries;
  std::string more_id;

  bool empty() const { return !first && !second && entries.empty(); }
  // The keys of the row in order: first, second, then the more key when there are entries.
  std::vector<key::KeySpec> keys() const;
  // Nothing for an empty group; otherwise the row of keys, 0.5 rem apart.
  QWidget* render() const;
};

}  // namespace tervane_ui::kit
