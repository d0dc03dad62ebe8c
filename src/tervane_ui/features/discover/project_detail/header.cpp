#include "tervane_ui/features/discover/project_detail/header.hpp"

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::discover::project_detail {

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
      view.select_tab(versions_tab);
      return;
    case Primary::Kind::Installed:
      return;
  }
}

std::vector<std::pair<std::string, std::string>> figures(const ProjectDetail& detail) {
  // The catalogue model carries no update date or licence; followers are always counted.
  return {{"DL", count_label(detail.project.downloads)}, {"FAV", count_label(detail.project.followers)}};
}

}  // namespace tervane_ui::features::discover::project_detail
