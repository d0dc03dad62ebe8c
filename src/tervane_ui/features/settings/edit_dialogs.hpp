// The dialogs behind the settings page's Edit keys, each built when its key is pressed from the
// values the page showed: memory, window, Java and game arguments, environment variables,
// commands, extra Java folders, mirror rules, downloads at once, the three fonts and the two
// themes, and the Java download. Each reader turns the typed texts into one request for the
// page (or an error text the dialog shows).
//
//   SettingsDialog::open(memory_dialog(data.settings.default_min_memory_mb, ..., data.total_memory_mb), send, window);
//
// `edit_keys` lists every Edit key of the page with its builder, for the page and its tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/settings_dialog/dialog_spec.hpp"

class QWidget;

namespace tervane_ui::features::settings {

struct SettingsData;

using EditSpec = settings_dialog::DialogSpec<live::LiveIntent>;
using EditBuilder = std::function<EditSpec()>;
using Send = std::function<void(live::LiveIntent, QWidget*)>;

EditSpec memory_dialog(std::optional<std::uint32_t> minimum_mb, std::optional<std::uint32_t> maximum_mb,
                       std::optional<std::uint64_t> machine_mb);
EditSpec window_dialog(const tervane_core::settings::LaunchTuning& defaults);
enum class ListRow : std::uint8_t { JvmArguments, GameArguments, Environment };
EditSpec list_dialog(ListRow row, const tervane_core::settings::LaunchTuning& defaults);
EditSpec commands_dialog(const tervane_core::settings::LaunchTuning& defaults);
EditSpec java_roots_dialog(const std::vector<std::filesystem::path>& roots);
EditSpec mirrors_dialog(const std::vector<tervane_core::settings::MirrorRule>& rules);
EditSpec concurrency_dialog(std::optional<std::uint32_t> count);
enum class FontRow : std::uint8_t { Sans, Mono, Cjk };
EditSpec font_dialog(FontRow row, const tervane_core::settings::Preferences& preferences,
                     const std::vector<std::string>& families);
enum class ThemeSlot : std::uint8_t { Light, Dark };
EditSpec theme_dialog(ThemeSlot slot, const tervane_core::settings::Preferences& preferences,
                      const std::vector<std::string>& themes);
// The version select preselects 21 when offered, else the last version.
EditSpec download_spec(tervane_core::settings::JavaSource source, const std::vector<std::uint32_t>& majors);

// The preferences with `theme` in the light or dark slot, as a save request.
live::LiveIntent with_preferences(tervane_core::settings::Preferences preferences, ThemeSlot slot,
                                  const std::optional<std::string>& theme);
// The installed font families, sorted, without repeats.
std::vector<std::string> installed_families();

// An Edit key: a ghost key labelled "common-edit" whose click builds the dialog and opens it in
// the window of `page` (held weakly); nothing is sent until the dialog is confirmed.
key::KeySpec edit_key(const std::string& id, EditBuilder builder, Send send, QWidget* page);

struct EditKey {
  std::string id;
  EditBuilder builder;
};
// Every Edit key of the page over `data` as it is when a key is pressed (`data` must outlive
// the builders); `themes` are the theme names the page offers.
std::vector<EditKey> edit_keys(const SettingsData& data, std::vector<std::string> themes);

}  // namespace tervane_ui::features::settings
