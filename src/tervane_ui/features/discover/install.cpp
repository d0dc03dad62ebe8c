/*
 * Carries out the installing actions of the Discover page: game content, modpacks, updates of
 * installed files and saved copies. Each action copies what it needs, hands the service call to
 * the page's worker through job, and turns the result into a toast. A mod takes a longer path: a
 * dependency report is fetched first, a prompt may ask the user, and kept_dependencies turns the
 * answer into the list install_body works through. state_.installing holds a project from the
 * start of its install job until the result arrives, whether that is a success or a failure.
 * Updates and saves don't use that mark.
 */
#include "tervane_ui/features/discover/install.hpp"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "tervane_core/content/intent.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_ui/features/discover/dependencies.hpp"
#include "tervane_ui/features/discover/page_job.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::discover {

namespace install_steps {

std::string format(std::string_view id, const i18n::Args& args) { return i18n::current_loader().format(id, args); }

// Conflicts count as something to ask about, so a report that holds only incompatible projects
// still leads to the prompt instead of an install at once.
bool empty(const tervane_core::content::installed::DependencyReport& report) {
  return report.required.empty() && report.optional.empty() && report.incompatible.empty();
}

}  // namespace install_steps

// The result follows the order of ids, not of the report, and that is the order install_body
// installs in. An id given twice gives two entries.
std::vector<ChosenDependency> kept_dependencies(const std::vector<std::string>& ids, const tervane_core::content::installed::DependencyReport& report) {
  // Pointers into the report, so no need is copied; they hold because the report isn't changed
  // during the call.
  std::vector<const tervane_core::content::installed::DependencyNeed*> needs;
  needs.reserve(report.required.size() + report.optional.size());
  // Required needs go in first because find_if stops at the first match: a project listed as both
  // required and optional resolves to its required entry.
  for (const auto& need : report.required) needs.push_back(&need);
  for (const auto& need : report.optional) needs.push_back(&need);
  std::vector<ChosenDependency> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    const auto found = std::ranges::find_if(needs, [&](const auto* need) { return need->project_id == id; });
    // An id the report doesn't know is skipped without an error.
    if (found == needs.end()) continue;
    // A need with no picked version gives an empty optional here and is left out by the next line,
    // since install_version has to be told which version to fetch.
    auto version = (*found)->version.transform([](const auto& picked) { return picked.id; });
    if (version) out.push_back({.project = id, .version = std::move(*version), .title = (*found)->title});
  }
  return out;
}

// Runs on the worker and touches no page state; run_install calls it with a request of its own.
// Dependencies are installed with the source and kind of the main project.
tervane_core::Result<ContentInstalled> install_body(tervane_core::launcher_service::LauncherService& service,
                                      const InstallRequest& request) {
  auto& content = service.content();
  ContentInstalled out;
  for (const auto& dependency : request.dependencies) {
    // Each install has a token of its own, so the activity page cancels one project alone.
    auto installed = content.install_version(request.game, request.source, dependency.project, dependency.version,
                                             request.kind, {});
    // Only the title and the message are kept, which is what the toast needs, and the loop goes on
    // to the next dependency.
    if (!installed) out.failed.push_back({.title = dependency.title, .error = std::string(installed.error().message())});
  }
  // A version the user picked is installed as it is; without one, install_content chooses. The
  // value_or fallback is never reached, because this branch runs only when a version is set.
  auto installed =
      request.version
          ? content.install_version(request.game, request.source, request.project,
                                    request.version.value_or(std::string()), request.kind, {})
          : content.install_content(request.game, request.source, request.project, request.kind, {});
  // Returning here drops the collected dependency failures, so the user hears only about the
  // project itself.
  if (!installed) return std::unexpected(std::move(installed.error()));
  out.file = std::move(*installed);
  return out;
}

// Tells three endings apart: the project installed but a dependency failed, everything installed,
// or the project failed. Only the first is built here; install_outcome words the other two.
toast::Toast content_install_toast(tervane_core::Result<ContentInstalled> result, const std::string& game_name,
                                   const std::string& title) {
  if (result && !result->failed.empty()) {
    std::string names;
    std::string details;
    for (const auto& failure : result->failed) {
      // Separators go in front of each entry but the first. Failures A with "gone" and B with
      // "broken" give the names "A, B" in English and the details "A: gone" and "B: broken" on two
      // lines.
      if (!names.empty()) {
        names += i18n::text("common-list-separator");
        details += '\n';
      }
      names += failure.title;
      details += failure.title + ": " + failure.error;
    }
    return toast::Toast::error(
               install_steps::format("discover-dependencies-failed", {{"dependencies", names}, {"title", title}}))
        .technical(details);
  }
  return toast::install_outcome(
      std::move(result),
      [&](const ContentInstalled& done) {
        return install_steps::format("discover-installed-into", {{"file", done.file}, {"game", game_name}});
      },
      install_steps::format("discover-install-failed", {{"title", title}}));
}

// Files that have to be fetched by hand don't make the install a failure: the toast is
// informational, but sticky so the count can be read. Successes name the pack from its record,
// while a failure has no record and uses the title passed in.
toast::Toast modpack_install_toast(tervane_core::Result<tervane_core::launcher_service::ModpackInstall> result, const std::string& title) {
  if (result && result->manual > 0) {
    return toast::Toast::info(i18n::current_loader().format(
                                  "discover-modpack-missing",
                                  {{"name", result->record.name}, {"count", static_cast<std::int64_t>(result->manual)}}))
        .sticky();
  }
  return toast::install_outcome(
      std::move(result),
      [](const tervane_core::launcher_service::ModpackInstall& done) {
        return install_steps::format("discover-modpack-installed", {{"name", done.record.name}});
      },
      install_steps::format("discover-install-failed", {{"title", title}}));
}

// A catalogue name with path parts, such as "../up.jar", gives an empty suggestion, while
// "mine-1.jar" is offered unchanged.
std::string suggested_save_name(const std::string& file_name) {
  return tervane_core::content::is_safe_file_name(file_name) ? file_name : std::string();
}

// --- the page's steps ---

void Discover::install(ProjectKind kind, std::string source, std::string project, std::string title,
                       std::optional<std::string> version, QWidget* window) {
  if (!has_worker()) return;
  // Handled before the current card is looked up, because a modpack becomes a new game and needs
  // none to be selected.
  if (kind == ProjectKind::modpack) {
    // Set before the job starts, so the page shows the project as busy at once; the result
    // callback below takes it out again.
    state_.installing.insert(project);
    state_changed();
    job(
        [service = worker().service, source, project, version]() {
          return tervane_core::launcher_service::install_modpack(*service, source, project, version,
                                                                 {});
        },
        [project, title](Discover& page, tervane_core::Result<tervane_core::launcher_service::ModpackInstall> result) {
          // Runs before the result is looked at, so a failed install doesn't leave the project
          // marked as busy.
          page.state_.installing.erase(project);
          page.state_changed();
          toast::post(modpack_install_toast(std::move(result), title));
        },
        toast::Toast::info(install_steps::format("discover-install-started", {{"title", title}})), true);
    return;
  }
  const auto* card = state_.current_card();
  if (card == nullptr) {
    toast::post(toast::Toast::info(i18n::said("discover-needs-game")));
    return;
  }
  // The game's id and name are copied now, so the install goes to the game that was current at the
  // click even if another is selected while the check or the prompt is open.
  InstallRequest request{.game = card->id,
                         .source = std::move(source),
                         .project = std::move(project),
                         .version = std::move(version),
                         .kind = kind,
                         .dependencies = {}};
  std::string game_name = card->name;
  // Only mods get a dependency check; other kinds go straight to the job.
  if (kind != ProjectKind::mod) {
    run_install(std::move(request), std::move(game_name), std::move(title));
    return;
  }
  ++dependency_checks_;
  // The request is copied into the check, because the callback below still needs its own to
  // install from.
  auto check = worker().spawn([service = worker().service, request] {
    return service->content().dependency_report(request.game, request.source, request.project, request.version,
                                                ProjectKind::mod);
  });
  // The page and the window may both be destroyed before the answer comes, so they are held as
  // QPointer, which turns null then. The handle is captured as well, since the callback takes the
  // result from it.
  check.when_finished([check, page = QPointer<Discover>(this), where = QPointer<QWidget>(window),
                       request = std::move(request), game_name = std::move(game_name),
                       title = std::move(title)]() mutable {
    auto outcome = check.take();
    std::optional<tervane_core::content::installed::DependencyReport> report;
    // A check that couldn't be completed leaves report empty, as does one that returned an error,
    // so the mod is then installed without asking. Only a panic is reported to the user.
    if (!outcome) {
      if (outcome.error().kind == runtime::JoinError::Kind::Panicked) {
        toast::post(toast::Toast::error(i18n::said("common-work-stopped"))
                        .technical(runtime::from_join(outcome.error()).message()));
      }
    } else if (*outcome && !install_steps::empty(**outcome)) {
      report = std::move(**outcome);
    }
    if (!report) {
      if (page) page->run_install(std::move(request), std::move(game_name), std::move(title));
      return;
    }
    // The prompt answers after this callback has returned, so the lambda owns copies of the
    // request and the report. The ids it receives are the dependencies to install along with the
    // mod.
    auto chosen = [page, request, game_name, title, kept = *report](const std::vector<std::string>& ids, QWidget*) mutable {
      if (!page) return;
      request.dependencies = kept_dependencies(ids, kept);
      page->run_install(request, game_name, title);
    };
    // A closed window arrives here as null; then no prompt opens and nothing is installed, as the
    // user can no longer answer.
    dependencies::open_prompt(title, *report, std::move(chosen), where.data());
  });
}

void Discover::run_install(InstallRequest request, std::string game_name, std::string title) {
  // Checked again because this can be reached long after install made the same check, once a
  // report or a prompt has been answered.
  if (!has_worker()) return;
  // Copied before the request is moved into the job, as the result callback needs the id to clear
  // the mark.
  const std::string project = request.project;
  state_.installing.insert(project);
  state_changed();
  job([service = worker().service, request = std::move(request)] { return install_body(*service, request); },
      [project, game_name = std::move(game_name), title](Discover& page, tervane_core::Result<ContentInstalled> result) {
        page.state_.installing.erase(project);
        page.state_changed();
        // Forgets which game, kind and source the installed marks were read for. Without this the
        // key would look unchanged and the new file would get no mark.
        page.installed_key_.reset();
        toast::post(content_install_toast(std::move(result), game_name, title));
      },
      toast::Toast::info(install_steps::format("discover-install-started", {{"title", title}})), true);
}

// Replaces one installed file by the given version. file_name is the name on disk, including a
// ".disabled" suffix if there is one.
void Discover::update_installed(ProjectKind kind, std::string source, std::string project, std::string title,
                                std::string file_name, std::string version) {
  const auto* card = state_.current_card();
  // Nothing is posted in either case; unlike install, an update without a current game is dropped
  // silently.
  if (card == nullptr || !has_worker()) return;
  job(
      [service = worker().service, game = card->id, kind, file_name = std::move(file_name), source = std::move(source),
       project = std::move(project), version = std::move(version)] {
        return service->content().switch_content_version(game, kind, file_name, source, project, version,
                                                         {});
      },
      [game_name = card->name, title](Discover& page, tervane_core::Result<std::string> result) {
        page.installed_key_.reset();
        toast::post(toast::install_outcome(
            std::move(result),
            [&](const std::string& file) {
              return install_steps::format("project-updated-to", {{"file", file}, {"instance", game_name}});
            },
            install_steps::format("project-update-failed", {{"title", title}})));
      },
      toast::Toast::info(install_steps::format("project-update-started", {{"title", title}})), true);
}

void Discover::save_version_as(std::string source, std::string project, std::string version,
                               const std::string& file_name, std::string title) {
  if (!has_worker()) return;
  // The launcher's root is the fallback folder, used when the environment names no home.
  const auto folder = platform::save_panel_folder(worker().service->layout().root());
  // Panels set on the page take the place of the platform's own, which lets the tests answer
  // without a real dialog.
  auto& panels = panels_ != nullptr ? *panels_ : platform::panels();
  platform::pick_save_path(
      panels, folder, suggested_save_name(file_name),
      [page = QPointer<Discover>(this), source = std::move(source), project = std::move(project),
       version = std::move(version), title = std::move(title)](std::optional<std::filesystem::path> chosen) {
        // An empty path means the panel was cancelled. The page and its worker are checked again
        // because they may have gone while the panel was open.
        if (!chosen || !page || !page->has_worker()) return;
        page->job(
            [service = page->worker().service, source, project, version, path = *chosen]() -> tervane_core::Result<std::string> {
              auto saved = service->content().save_version_as(source, project, version, path,
                                                               {});
              if (!saved) return std::unexpected(std::move(saved.error()));
              // Reports the path the user chose, in display form, for the success toast.
              return tervane_core::display(path);
            },
            [title](Discover&, tervane_core::Result<std::string> result) {
              toast::post(toast::install_outcome(
                  std::move(result),
                  [](const std::string& path) { return install_steps::format("project-saved-to", {{"path", path}}); },
                  install_steps::format("project-save-failed", {{"title", title}})));
            },
            toast::Toast::info(install_steps::format("project-save-started", {{"title", title}})), true);
      });
}

}  // namespace tervane_ui::features::discover
