// The header of a loaded project: what its main key does (install, update, switch to the
// Versions tab, or nothing when that version is installed), how the key reads, the figures
// under the title and the tag line with its environment tag. Pure models; the page widget
// draws them.
//
//   auto primary = choose_primary(view, detail);
//   auto look = primary_key(view, detail, primary);     // "Install into My game", enabled
//   run_primary(view, primary, window);                 // a click
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"
#include "tervane_ui/kit/controls.hpp"

namespace tervane_ui::features::discover::project_detail {

struct Primary {
  enum class Kind : std::uint8_t { Install, Update, SwitchVersion, Installed };
  Kind kind = Kind::Install;
  std::string file;    // Update: the installed file
  std::string update;  // Update: the newer version's id
  bool operator==(const Primary&) const = default;
};

// Installed in the target game: Update when a newer version fits, else Installed on the
// Versions tab and SwitchVersion elsewhere; anything else is Install.
Primary choose_primary(const ProjectDetailView& view, const ProjectDetail& detail);

struct PrimaryKey {
  std::string label;
  bool enabled = false;
  bool busy = false;
  bool switch_icon = false;  // up-down when installed, else download
};
PrimaryKey primary_key(const ProjectDetailView& view, const ProjectDetail& detail, const Primary& primary);

// Install and update go to the owner; switch-version shows the Versions tab.
void run_primary(ProjectDetailView& view, const Primary& primary, QWidget* window);

// The figures row as (short label, value), in drawing order: downloads always; followers,
// the last update (relative to `now`, seconds since 1970) and the licence only when known.
std::vector<std::pair<std::string, std::string>> figures(const ProjectDetail& detail, std::uint64_t now);

// Where the project runs, from what it needs on each side; none while either side is unknown
// or neither side runs it.
std::optional<tervane_core::content::Environment> environment_tag(tervane_core::content::SideSupport client,
                                                                   tervane_core::content::SideSupport server);

struct HeaderTag {
  std::string text;
  kit::TagKind kind = kit::TagKind::Plain;
  bool operator==(const HeaderTag&) const = default;
};
// The tag line: site-only, the loaders, the environment, the categories; whole and in order.
std::vector<HeaderTag> header_tags(const ProjectDetail& detail);

}  // namespace tervane_ui::features::discover::project_detail
