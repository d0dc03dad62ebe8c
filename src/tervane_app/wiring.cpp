/*
 * Builds the launcher shell and ties it to the saved settings in both directions. At the start,
 * and again after each save reported by the settings events, the preferences are pushed to the
 * glue and the language. The library's order and loader go the other way, from a signal to the
 * settings store through the worker. The shell needs its worker before the library can be
 * connected.
 */
#include "tervane_app/wiring.hpp"

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "tervane_app/backend.hpp"
#include "tervane_app/dispatch.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/shell/chrome.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::wiring {

void follow_library(tervane_ui::shell::LauncherShell& shell) {
  const tervane_ui::runtime::Worker& worker = shell.worker();
  // Without a pool or a service there is nothing to load from or save to, so the library keeps its
  // own defaults.
  if (!worker.pool || !worker.service) return;
  {
    // The saved values are a reference into the locked settings, so the lock is held until they
    // are applied. It ends with this block, before the connection is made, so a signal raised
    // while applying them is not saved back.
    auto settings = worker.service->settings()->lock();
    const auto& saved = settings->settings().preferences;
    shell.library().apply_preferences(saved.library_sort, saved.library_loader);
  }
  // The shell is the context object, so the connection ends with it. The worker is captured by
  // copy for the saves.
  QObject::connect(&shell.library(), &tervane_ui::features::library::Library::remembered, &shell,
                   [worker](std::uint8_t order, std::uint8_t loader) {
                     // Fire and forget: a choice that fails to save is only not remembered.
                     worker.spawn([service = worker.service, order, loader] {
                       auto settings = service->settings()->lock();
                       // Read again under the same lock that covers the write, so preferences
                       // saved since the signal are kept and just these two fields change.
                       auto preferences = settings->settings().preferences;
                       preferences.library_sort = order;
                       preferences.library_loader = loader;
                       (void)settings->set_preferences(std::move(preferences));
                     });
                   });
}

void apply_preferences(const tervane_core::settings::Preferences& preferences, tervane_ui::platform::Glue& glue,
                       bool still) {
  using tervane_core::settings::MotionPreference;
  using Wallpaper = tervane_core::settings::WallpaperChoice;
  glue.apply_appearance(preferences.appearance);
  glue.apply_look(preferences.look);
  // The switch wins over the saved motion here, so a later save cannot bring full motion back.
  glue.apply_motion(still ? MotionPreference::Reduce : preferences.motion);
  const Wallpaper& wallpaper = preferences.look.wallpaper;
  if (wallpaper.kind == Wallpaper::Kind::Picture) {
    std::error_code error;
    const std::filesystem::path picture(wallpaper.picture);
    // The last argument is true when the picture is not there as a regular file. Passing the error
    // code makes a failed check count as missing instead of throwing.
    glue.apply_wallpaper(picture, false, !std::filesystem::is_regular_file(picture, error));
  } else {
    glue.apply_wallpaper(std::nullopt, wallpaper.kind == Wallpaper::Kind::Bare, false);
  }
  tervane_ui::i18n::apply_language(preferences.language);
}

void to_updater(const tervane_ui::features::settings::SettingsEvent& /*event*/) {
  // The updater issue connects its update commands here.
}

tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue, bool still) {
  tervane_ui::shell::chrome::follow_system_appearance(window, glue);
  if (const auto worker = backend.worker(); worker.service) {
    // Copies the preferences and lets go of the lock at the end of the statement, so applying them
    // runs unlocked.
    auto saved = worker.service->settings()->lock()->settings().preferences;
    apply_preferences(saved, glue, still);
  } else {
    tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::System);
  }
  auto* shell = new tervane_ui::shell::LauncherShell(&window);
  // Turns null when the shell is destroyed, so the handler below never holds a dangling pointer.
  QPointer<tervane_ui::shell::LauncherShell> weak(shell);
  shell->with_live([weak](tervane_ui::live::LiveIntent intent, QWidget*) {
    dispatch::on_live_intent(weak, std::move(intent));
  });
  // The glue is held by reference and must outlive the shell; the still switch is copied so that
  // it holds for every later save.
  shell->with_settings_events([&glue, still](const tervane_ui::features::settings::SettingsEvent& event) {
    using Event = tervane_ui::features::settings::SettingsEvent;
    if (const auto* saved = std::get_if<Event::PreferencesSaved>(&event.value)) {
      apply_preferences(saved->preferences, glue, still);
    } else {
      to_updater(event);
    }
  });
  // Must come before follow_library, which takes the worker from the shell and returns early if it
  // has no pool or service.
  shell->with_worker(backend.worker());
  follow_library(*shell);
  shell->follow_launcher();
  return shell;
}

}  // namespace tervane_app::wiring
