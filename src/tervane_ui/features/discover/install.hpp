// The worker halves and outcome toasts of the Discover page's installs: a project with the
// dependencies the user kept into one game, and a modpack as a new game. The page's own steps
// (`Discover::install`, `run_install`, `update_installed`, `save_version_as`) live in install.cpp.
//
//   auto done = install_body(*service, {.game = id, .source = "tervane.modrinth", .project = "sodium", ...});
//   toast::post(content_install_toast(std::move(done), "My game", "Sodium"));
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/launcher_service/modpack_install.hpp"
#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::features::discover {

// A dependency the user kept, with the version picked for the game.
struct ChosenDependency {
  std::string project;
  std::string version;
  std::string title;
  bool operator==(const ChosenDependency&) const = default;
};

struct InstallRequest {
  std::string game;
  std::string source;
  std::string project;
  std::optional<std::string> version;  // none: the newest that fits the game
  model::ProjectKind kind = model::ProjectKind::mod;
  std::vector<ChosenDependency> dependencies;
};

struct DependencyFailure {
  std::string title;
  std::string error;
  bool operator==(const DependencyFailure&) const = default;
};

struct ContentInstalled {
  std::string file;
  std::vector<DependencyFailure> failed;
};

// Each kept id's first need in the report (required before optional), when it has a version.
std::vector<ChosenDependency> kept_dependencies(const std::vector<std::string>& ids,
                                                const tervane_core::content::installed::DependencyReport& report);

// The dependencies one after another, then the project even when some failed; the project's
// own failure is the answer.
tervane_core::Result<ContentInstalled> install_body(tervane_core::launcher_service::LauncherService& service,
                                                    const InstallRequest& request);

// One toast: a dependency failure takes the place of the success.
toast::Toast content_install_toast(tervane_core::Result<ContentInstalled> result, const std::string& game_name,
                                   const std::string& title);
toast::Toast modpack_install_toast(tervane_core::Result<tervane_core::launcher_service::ModpackInstall> result,
                                   const std::string& title);

// The name the save panel offers: the version's file name only when it is a plain safe name.
std::string suggested_save_name(const std::string& file_name);

}  // namespace tervane_ui::features::discover
