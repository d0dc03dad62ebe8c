/*
 * Turns the view and the loaded project into plain values to draw. One Primary goes both to the
 * key's look and to its click, so what the key says and what it does come from the same choice.
 * That choice depends on the view's target, installed projects and tab, so it has to be made again
 * when one of these changes. Figures and tags come from the project alone and leave out what it
 * does not tell.
 */
#include "tervane_ui/features/discover/project_detail/header.hpp"

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::discover::project_detail {

using tervane_core::content::SideSupport;

// Without a target game the installed list is not consulted and the answer is Install. An update
// wins on each tab; the tab matters only when there is none.
Primary choose_primary(const ProjectDetailView& view, const ProjectDetail& detail) {
  if (view.target().has_value()) {
    if (auto entry = view.installed().find(detail.project.id); entry != view.installed().end()) {
      const InstalledProject& installed = entry->second;
      if (installed.update.has_value()) return {Primary::Kind::Update, installed.file_name, installed.update.value()};
      return {view.tab() == versions_tab ? Primary::Kind::Installed : Primary::Kind::SwitchVersion, {}, {}};
    }
  }
  return {};
}

PrimaryKey primary_key(const ProjectDetailView& view, const ProjectDetail& detail, const Primary& primary) {
  PrimaryKey out;
  out.busy = view.installing();
  out.switch_icon = view.target() && view.installed().contains(detail.project.id);
  out.enabled = true;
  // The order of these cases matters. A running install hides all others, and a modpack is tested
  // before the target because it becomes a game of its own and needs none. Any other project
  // without a target has nowhere to go, so its key is disabled.
  if (view.installing()) {
    out.label = i18n::said("discover-installing");
    out.enabled = false;
  } else if (primary.kind == Primary::Kind::Installed) {
    out.label = i18n::said("discover-installed");
    out.enabled = false;
  } else if (primary.kind == Primary::Kind::Update) {
    out.label = i18n::said("discover-update");
  } else if (primary.kind == Primary::Kind::SwitchVersion) {
    out.label = i18n::said("project-switch-version");
  } else if (detail.project.kind == ProjectKind::modpack) {
    out.label = i18n::said("project-install-as-new-game");
  } else if (const auto& target = view.target(); target.has_value()) {
    out.label = i18n::current_loader().format("project-install-into", {{"name", target->name}});
  } else {
    out.label = i18n::said("discover-install");
    out.enabled = false;
  }
  return out;
}

void run_primary(ProjectDetailView& view, const Primary& primary, QWidget* window) {
  switch (primary.kind) {
    case Primary::Kind::Install:
      view.send({DetailIntent::Install{view.title(), std::nullopt}}, window);
      return;
    case Primary::Kind::Update:
      view.send({DetailIntent::Switch{primary.file, primary.update, view.title()}}, window);
      return;
    case Primary::Kind::SwitchVersion:
      // On that tab choose_primary answers Installed for the same project, so the key is disabled
      // after this click.
      view.select_tab(versions_tab);
      return;
    case Primary::Kind::Installed:
      return;
  }
}

std::vector<std::pair<std::string, std::string>> figures(const ProjectDetail& detail, std::uint64_t now) {
  const auto& project = detail.project;
  std::vector<std::pair<std::string, std::string>> out{{"DL", count_label(project.downloads)}};
  // Tests for a value, not for a number above zero: 0 followers are shown as "0".
  if (project.followers.has_value()) out.emplace_back("FAV", count_label(project.followers.value()));
  // A date that cannot be read drops the figure instead of failing the row.
  if (auto updated = parse_rfc3339(project.updated)) {
    out.emplace_back("UPD", live::relative_time(static_cast<std::uint64_t>(*updated), now).text());
  }
  if (project.license.has_value()) out.emplace_back("LICENSE", project.license.value());
  return out;
}

std::optional<Environment> environment_tag(SideSupport client, SideSupport server) {
  using enum SideSupport;
  // Taken out first, so the cases below deal with three values for each side. For example, an
  // optional client with a required server gives Server, and with an unsupported server Client.
  if (client == Unknown || server == Unknown) return std::nullopt;
  if (client == Required) return server == Required ? Environment::ClientAndServer : Environment::Client;
  if (client == Optional) {
    if (server == Required) return Environment::Server;
    return server == Optional ? Environment::ClientOrServer : Environment::Client;
  }
  // The client does without it: a server mod, unless the server does too.
  if (server == Unsupported) return std::nullopt;
  return Environment::Server;
}

std::vector<HeaderTag> header_tags(const ProjectDetail& detail) {
  const auto& project = detail.project;
  std::vector<HeaderTag> out;
  // The 2 is room for the site-only and the environment tag, each added at most once.
  out.reserve(project.loaders.size() + project.categories.size() + 2);
  if (project.website_only) out.push_back({i18n::said("discover-site-only"), kit::TagKind::Solid});
  // Repeated loaders are kept: fabric, quilt, fabric gives three tags.
  for (const auto& loader : project.loaders) out.push_back({tag_label(loader), kit::TagKind::Solid});
  if (auto environment = environment_tag(project.client_side, project.server_side)) {
    out.push_back({environment_label(*environment), kit::TagKind::Plain});
  }
  for (const auto& category : project.categories) out.push_back({tag_label(category), kit::TagKind::Plain});
  return out;
}

}  // namespace tervane_ui::features::discover::project_detail
