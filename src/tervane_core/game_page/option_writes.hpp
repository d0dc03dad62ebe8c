// The game options work of a game's page: the read before the option dialog or the "Choose
// preset" dialog opens, and the writes those dialogs and the options group send: one option,
// the preset binding, the decision on options the game changed, and the confirmation that the
// last session ended. Every write takes the game's lease (refused while the game runs) and the
// store's lock, and releases both on every path. A write's answer is the notice to show, as a
// message id with its arguments; an empty id shows none.
//
//   auto read = game_page::read_options(service, "pack");         // options and every preset
//   auto done = game_page::write_option(service, "pack", option_write::Recover{});
//   if (!done) toast(game_page::options_failure(done.error()));   // "options-stale", ...
//
// Blocks; run it on a worker thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/game_page/write.hpp"
#include "tervane_core/game_settings/records.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_core::game_page {

struct OptionsRead {
  game_settings::InstanceOptions options;
  // Ordered by name, then id.
  std::vector<game_settings::SettingsPreset> presets;
};

// The game's options and every preset; fails as a whole when either read fails.
[[nodiscard]] Result<OptionsRead> read_options(launcher_service::LauncherService& service, std::string_view id);

namespace option_write {
// One option set to `value`, or with none back to the preset's value. `shown` is the view the
// page showed; a view that changed since refuses the write.
struct Edit {
  game_settings::GameSettingsView shown;
  std::string key;
  std::optional<game_settings::GameSettingValue> value;
};
// The user's answer for options the game changed while it shares them with its preset.
struct Resolve {
  game_settings::GameSettingsView shown;
  std::vector<std::string> keys;
  game_settings::SettingResolution resolution = game_settings::SettingResolution::Local;
};
// The user confirmed that the game's last session has ended.
struct Recover {};
}  // namespace option_write

using OptionWrite = std::variant<option_write::Edit, option_write::Resolve, option_write::Recover>;

struct OptionNotice {
  std::string message;  // message id; empty: no notice
  WriteArguments arguments;
  bool operator==(const OptionNotice&) const = default;
};

// The game `id` for a recovery; an edit or a decision writes the game its view names.
[[nodiscard]] std::expected<OptionNotice, ServiceError> write_option(launcher_service::LauncherService& service,
                                                                     std::string_view id, const OptionWrite& request);

// Binds the game to the preset, or with none removes its binding. Choosing the preset the game
// is already bound to writes nothing.
[[nodiscard]] Result<void> choose_preset(launcher_service::LauncherService& service, std::string_view id,
                                         std::optional<std::int64_t> preset);

// The message id a failed options write is shown with: "options-stale" when the options
// changed since the page read them, "options-save-failed" otherwise.
std::string_view options_failure(const ServiceError& error) noexcept;

}  // namespace tervane_core::game_page
