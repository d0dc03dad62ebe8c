// Brings the saved preferences into the running window: once at start (read in the
// background; the library's and Discover's remembered choices go to their pages then only)
// and after every change on the settings page. Applying sets the appearance, the look, the
// wallpaper picture, motion and language, and tells the plug-ins the language in force.
//
//   settings::apply_saved_preferences(wiring, window, [] { /* start-up words */ });
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_app/live/wiring.hpp"
#include "tervane_ui/i18n/texts.hpp"

class QWidget;

namespace tervane_app::live::settings {

// The wallpaper step's answer: the picture to show, or none; `missing` when a chosen picture
// cannot be shown.
struct WallpaperPick {
  std::optional<std::filesystem::path> picture;
  bool missing = false;
  bool operator==(const WallpaperPick&) const = default;
};

// A name that stands for a file in one folder: not empty, not "." or "..", no separator.
bool plain_file_name(std::string_view name);

// The background half of the wallpaper step. No name (the pixel world or none): every
// "wallpaper-" file of `themes` is removed. A name: the regular file of that name in `themes`,
// else missing; a name that is not a plain file name is never looked up.
WallpaperPick apply_wallpaper(const std::filesystem::path& themes, const std::optional<std::string>& name);

// The locale the plug-ins are told: "zh-CN" while the interface shows Simplified Chinese.
std::string_view plugin_locale(tervane_ui::i18n::Locale locale);

// Applies `preferences` in `window` and keeps them as the wiring's copy.
void apply_preferences(const wiring::Wiring& wiring, const tervane_core::settings::Preferences& preferences,
                       QWidget* window);

// Reads the saved preferences in the background and applies them; then `done` runs, also after
// a failed read (which posts "common-work-stopped").
void apply_saved_preferences(const wiring::Wiring& wiring, QWidget* window, std::function<void()> done);

}  // namespace tervane_app::live::settings
