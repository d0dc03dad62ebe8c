/*
 * Turns a project's versions into plain values for drawing: one page of rows, the text of a row,
 * the state of its key and the loader names to filter by. The pointers that versions_page hands
 * out lead into detail.versions, so the detail must outlive the page's rows. Each listed version
 * then goes through version_row and version_action, which outside modpacks both ask version_fits,
 * so the fit mark and the key agree. The functions only read the view and the detail and keep no
 * state between calls.
 */
#include "tervane_ui/features/discover/project_detail/versions.hpp"

#include <algorithm>

#include "tervane_core/content/fitting.hpp"
#include "tervane_core/content/groups.hpp"
#include "tervane_ui/features/discover/project_detail/labels.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::discover::project_detail {
namespace {

constexpr std::string_view pack_loader = "mrpack";

// Without a target, and for modpacks, every version fits.
bool version_fits(const ProjectDetailView& view, const ProjectDetail& detail, const Version& version) {
  const auto& target = view.target();
  if (detail.project.kind == ProjectKind::modpack || !target.has_value()) return true;
  return tervane_core::content::fits(version, detail.project.kind, target->game_version, target->loader);
}

}  // namespace

VersionsPage versions_page(const ProjectDetailView& view, const ProjectDetail& detail) {
  VersionsPage out;
  std::vector<const Version*> filtered;
  for (const auto& version : detail.versions) {
    if (view.filters().admits(version)) filtered.push_back(&version);
  }
  out.filtered = filtered.size();
  // Rounds up and never gives less than one page: at 20 per page, 41 matches give (41 + 19) / 20 =
  // 3, and none give 1. The next line relies on that minimum, as pages - 1 would wrap at 0.
  out.pages = std::max<std::size_t>(1, (filtered.size() + versions_per_page - 1) / versions_per_page);
  out.page = std::min(view.versions_page(), out.pages - 1);
  const std::size_t first = out.page * versions_per_page;
  const std::size_t last = std::min(filtered.size(), first + versions_per_page);
  // With 41 matches, page 2 runs from 40 to 41 and holds one row; with none, both ends are 0 and
  // the rows stay empty.
  if (first < last) out.rows.assign(filtered.begin() + static_cast<std::ptrdiff_t>(first),
                                    filtered.begin() + static_cast<std::ptrdiff_t>(last));
  return out;
}

VersionRow version_row(const ProjectDetailView& view, const ProjectDetail& detail, const Version& version,
                       std::uint64_t now) {
  VersionRow out;
  out.fits = version_fits(view, detail, version);
  out.shows_name = version.name != version.number;
  std::vector<std::string> labels;
  if (view.game_tags().empty()) {
    labels = version.game_versions;
  } else {
    for (const auto& group : tervane_core::content::version_groups(version.game_versions, view.game_tags())) {
      labels.push_back(group_label(group.label));
    }
  }
  // Counted before the resize cuts the list: five labels leave 2 here and three in games. The
  // comparison keeps the unsigned subtraction from wrapping below three.
  out.more_games = labels.size() > 3 ? labels.size() - 3 : 0;
  labels.resize(std::min<std::size_t>(labels.size(), 3));
  out.games = std::move(labels);
  std::vector<std::string> loaders;
  for (const auto& loader : version.loaders) {
    // Dropped before counting, so the pack marker neither takes one of the two places nor adds to
    // more_loaders.
    if (loader != pack_loader) loaders.push_back(loader);
  }
  out.more_loaders = loaders.size() > 2 ? loaders.size() - 2 : 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(loaders.size(), 2); ++i) out.loaders.push_back(tag_label(loaders[i]));
  out.file = version.install_file();
  if (auto when = parse_rfc3339(version.published)) {
    out.published = live::relative_time(static_cast<std::uint64_t>(*when), now).text();
  }
  return out;
}

VersionAction version_action(const ProjectDetailView& view, const ProjectDetail& detail, const Version& version) {
  VersionAction out;
  out.busy = view.installing();
  // A modpack's key depends neither on a target nor on an installed entry, so it is settled before
  // those checks.
  if (detail.project.kind == ProjectKind::modpack) {
    out.label_id = "discover-install";
    out.disabled = view.installing();
    out.click = DetailIntent{DetailIntent::Install{view.title(), version.id}};
    return out;
  }
  const bool fits = version_fits(view, detail, version);
  const auto entry = view.installed().find(detail.project.id);
  const InstalledProject* installed = entry == view.installed().end() ? nullptr : &entry->second;
  if (view.target() && installed != nullptr && installed->version_id == version.id) {
    out.kind = VersionAction::Kind::Installed;
    out.label_id = "discover-installed";
    out.disabled = true;
  } else if (installed != nullptr) {
    out.kind = VersionAction::Kind::Switch;
    out.label_id = "project-switch";
    out.switch_icon = true;
    out.disabled = view.target() && !fits;
    out.click = DetailIntent{DetailIntent::Switch{installed->file_name, version.id, view.title()}};
  } else {
    out.label_id = "discover-install";
    // version_fits answers true when there is no target, so the missing target has to be tested
    // separately to keep the key disabled.
    out.disabled = !view.target() || !fits;
    out.click = DetailIntent{DetailIntent::Install{view.title(), version.id}};
  }
  // Applied after the branches, so a running install blocks Switch and Install alike, and the
  // reset then takes the intent from a disabled key.
  out.disabled = out.disabled || view.installing();
  if (out.disabled) out.click.reset();
  return out;
}

std::vector<std::string> loader_keys(const ProjectDetail& detail) {
  std::vector<std::string> out;
  for (const auto& version : detail.versions) {
    for (const auto& loader : version.loaders) {
      // Searching the result keeps the order, which a std::set would lose: loaders {b, a} and then
      // {c, b} give b, a, c.
      if (loader != pack_loader && std::ranges::find(out, loader) == out.end()) out.push_back(loader);
    }
  }
  return out;
}

}  // namespace tervane_ui::features::discover::project_detail
