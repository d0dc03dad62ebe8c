// `PageModel`: what a game's page draws, decided without widgets from its `InstanceDetailView`:
// the header (title, subtitle, cover seed, play or quit key), the page-actions menu with each
// entry's state, the tab strip and which body shows; and the bookkeeping each drawing does
// first (`before_drawing`: refresh marks become section requests, the first frame with a record
// asks for the overview's sections, a deferred request of the shell is handed out).
//
//   PageModel model = PageModel::of(page);
//   for (const MenuEntry& entry : model.menu) add(entry.id, entry.enabled);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail {

// FNV-1a (32 bit) of the id's bytes: the generated cover's seed.
constexpr std::uint32_t cover_seed(std::string_view id) {
  std::uint32_t hash = 2166136261u;
  for (char c : id) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}
constexpr std::uint32_t cover_variant(std::uint32_t seed) { return (seed / 7) % 4; }

struct PrimaryKey {
  std::string_view id;     // "instance-play" or "instance-stop"
  std::string_view label;  // message id
  bool enabled = true;
  bool stops = false;
  bool operator==(const PrimaryKey&) const = default;
};

enum class MenuAction : std::uint8_t {
  InstallFiles,
  MakeCurrent,
  RepairFiles,
  CreateSnapshot,
  Reveal,
  CopyGame,
  BackupGame,
  ExportPack,
  DeleteGame,
};

struct MenuEntry {
  std::string_view id;  // also the label's message id
  MenuAction action = MenuAction::MakeCurrent;
  bool enabled = true;
  bool destructive = false;
  bool operator==(const MenuEntry&) const = default;
};

enum class Body : std::uint8_t { Loading, LoadFailed, Tab, PluginPane };

struct PageModel {
  std::string title;     // the game's name, else "instance-title"'s text
  std::string subtitle;  // "1.21.4 · Fabric"; empty without a record
  std::optional<std::uint32_t> seed;  // with a record only
  std::uint32_t variant = 0;
  tervane_core::instances::Loader loader = tervane_core::instances::Loader::Vanilla;
  std::optional<PrimaryKey> primary;  // none without a record
  std::vector<MenuEntry> menu;        // none without a record
  // The header's Edit key ("instance-rename"), which opens the rename editor: with a record
  // only, enabled unless the page is busy.
  std::optional<bool> rename_enabled;
  std::vector<std::string_view> tabs;
  std::size_t highlighted = 0;
  Body body = Body::Loading;

  static PageModel of(const InstanceDetailView& page);
};

// The intent a menu entry leads to, and whether it goes through `send` (an operation) or
// straight to the host; none for entries that open something on the page.
struct MenuOutcome {
  std::optional<InstanceIntent> intent;
  bool through_send = false;
};
MenuOutcome menu_outcome(MenuAction action);

// The bookkeeping before a drawing; returns the shell's deferred request once the record is
// there (copy, delete or a problem's action), for the page to carry out.
std::optional<InstanceIntent> before_drawing(InstanceDetailView& page, QWidget* window);

}  // namespace tervane_ui::instance_detail
