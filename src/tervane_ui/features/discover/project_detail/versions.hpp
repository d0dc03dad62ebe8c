// The Versions tab's models: which filtered versions one page shows, what each row says (fit,
// grouped game versions, loaders, file, date) and what its action key does, and the loader keys
// of the filter bar. At most twenty rows are built per draw, whatever the number of versions.
//
//   auto page = versions_page(view, detail);            // page.rows: at most 20
//   for (auto* v : page.rows) draw(version_row(view, detail, *v, now), version_action(view, detail, *v));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"

namespace tervane_ui::features::discover::project_detail {

struct VersionsPage {
  std::vector<const Version*> rows;
  std::size_t filtered = 0;
  std::size_t pages = 1;
  std::size_t page = 0;  // the stored page clamped to the last
};
VersionsPage versions_page(const ProjectDetailView& view, const ProjectDetail& detail);

struct VersionRow {
  bool fits = true;
  bool shows_name = false;             // the name differs from the number
  std::vector<std::string> games;      // at most three labels
  std::size_t more_games = 0;          // labels beyond the three shown
  std::vector<std::string> loaders;    // at most two, as tag labels
  std::size_t more_loaders = 0;        // loaders beyond the two shown
  const tervane_core::content::VersionFile* file = nullptr;  // the one to save; none without files
  std::string published;               // empty when the date does not read
};
VersionRow version_row(const ProjectDetailView& view, const ProjectDetail& detail, const Version& version,
                       std::uint64_t now);

struct VersionAction {
  enum class Kind : std::uint8_t { Installed, Switch, Install };
  Kind kind = Kind::Install;
  std::string_view label_id;
  bool switch_icon = false;
  bool disabled = false;
  bool busy = false;
  std::optional<DetailIntent> click;  // none: the key does nothing
};
VersionAction version_action(const ProjectDetailView& view, const ProjectDetail& detail, const Version& version);

// The distinct loader names of the versions in order of first appearance, without "mrpack".
std::vector<std::string> loader_keys(const ProjectDetail& detail);

}  // namespace tervane_ui::features::discover::project_detail
