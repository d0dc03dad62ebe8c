/*
 * Carries preferences into the running launcher: language, platform look, wallpaper, motion,
 * translation and plugin locale. apply_saved_preferences reads them on a worker and passes them to
 * apply_preferences, then sets up the shell's discover and library pages. File checks and plugin
 * calls go to the pool, and the wallpaper result returns through an answer callback. Parts of the
 * wiring may be absent, and each step is skipped when what it needs is not there.
 */
#include "tervane_app/live/settings.hpp"

#include <QPointer>
#include <QWidget>
#include <system_error>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/wallpaper/wallpaper.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::live::settings {

using tervane_core::settings::Preferences;
using tervane_core::settings::WallpaperChoice;

// Accepts a single path component only: "sky.png" passes, while "..", "a/b" and "a\b" do not. This
// keeps the joined path directly inside the themes folder.
bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
}

WallpaperPick apply_wallpaper(const std::filesystem::path& themes, const std::optional<std::string>& name) {
  // No name means that no picture is wanted, so the result is empty but not marked missing.
  if (!name) {
    tervane_core::wallpaper::remove_wallpapers(themes, std::nullopt);
    return {};
  }
  if (!plain_file_name(*name)) return {std::nullopt, true};
  std::filesystem::path picture = themes / *name;
  std::error_code error;
  // The error_code overload reports a failed lookup without throwing; an absent file, a folder and
  // a failed lookup all count as missing.
  if (!std::filesystem::is_regular_file(picture, error) || error) return {std::nullopt, true};
  return {std::move(picture), false};
}

std::string_view plugin_locale(tervane_ui::i18n::Locale locale) {
  // Every locale other than ZhCn maps to "en".
  return locale == tervane_ui::i18n::Locale::ZhCn ? "zh-CN" : "en";
}

void apply_preferences(const wiring::Wiring& wiring, const Preferences& preferences, QWidget* window) {
  using tervane_core::settings::MotionPreference;
  if (wiring.state) wiring.state->preferences = preferences;
  // Before the look: the fallback typefaces follow the language.
  tervane_ui::i18n::apply_language(preferences.language);
  tervane_ui::platform::Glue* glue = wiring.glue;
  if (glue != nullptr) {
    glue->apply_appearance(preferences.appearance);
    glue->apply_look(preferences.look);
  }
  const WallpaperChoice& wallpaper = preferences.look.wallpaper;
  const bool bare = wallpaper.kind == WallpaperChoice::Kind::Bare;
  std::optional<std::string> name;
  // The name stays empty for every other kind; bare is passed on separately because an empty name
  // alone cannot tell Bare from the rest.
  if (wallpaper.kind == WallpaperChoice::Kind::Picture) name = wallpaper.picture;
  if (wiring.worker.pool && wiring.worker.service && glue != nullptr) {
    // The themes path is taken before the spawn, so the worker needs only its own copies of the
    // path and name.
    auto task = wiring.worker.spawn([themes = wiring.worker.service->layout().themes(), name] {
      return apply_wallpaper(themes, name);
    });
    tervane_ui::runtime::answer<WallpaperPick>(std::move(task), window, [glue, bare](std::optional<WallpaperPick> pick) {
      // Without a result the glue is not called and the wallpaper stays as it was.
      if (pick) glue->apply_wallpaper(pick->picture, bare, pick->missing);
    });
  }
  // A still wiring overrides the saved motion choice with Reduce.
  if (glue != nullptr) glue->apply_motion(wiring.still ? MotionPreference::Reduce : preferences.motion);
  if (wiring.shell) wiring.shell->set_translate(preferences.translation.enabled);
  if (wiring.worker.pool && wiring.worker.service) {
    (void)wiring.worker.pool->spawn(
        [plugins = wiring.worker.service->plugins(), tag = std::string(plugin_locale(tervane_ui::i18n::locale()))] {
          if (plugins) plugins->set_locale(tag);
        });
  }
}

void apply_saved_preferences(const wiring::Wiring& wiring, QWidget* window, std::function<void()> done) {
  if (!wiring.worker.pool || !wiring.worker.service) {
    // done is called on this path too, so a caller waiting for it can go on without a backend.
    if (done) done();
    return;
  }
  auto task = wiring.worker.spawn(
      [service = wiring.worker.service] { return service->settings_operations().settings().preferences; });
  // The user's theme files, read beside the preferences.
  if (wiring.shell) wiring.shell->settings().reload_themes();
  QPointer<QWidget> main(window);
  // Without a receiver: the start-up words follow even when the window has gone.
  tervane_ui::runtime::answer<Preferences>(
      std::move(task), nullptr, [wiring, main, done = std::move(done)](std::optional<Preferences> saved) {
        if (saved) {
          if (main) apply_preferences(wiring, *saved, main);
          if (wiring.shell) {
            wiring.shell->discover().apply_preferences(saved->discover);
            wiring.shell->library().apply_preferences(saved->library_sort, saved->library_loader);
          }
        }
        // Runs after the preferences are applied, and also when the read gave nothing or the
        // window has gone.
        if (done) done();
      });
}

}  // namespace tervane_app::live::settings
