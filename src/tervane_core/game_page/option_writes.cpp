/*
 * Passes a game page's option reads and writes to the service's game settings and turns the
 * answers into what the page needs. An edit or a decision carries the view the user was looking
 * at, so a change made since then can be refused instead of overwritten. Success comes back as a
 * notice, failure as an error that options_failure maps to a message id. Nothing is kept between
 * calls.
 */
#include "tervane_core/game_page/option_writes.hpp"

#include <utility>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"

namespace tervane_core::game_page {

using launcher_service::LauncherService;

// The options come first, so an unknown game fails before the presets are read.
Result<OptionsRead> read_options(LauncherService& service, std::string_view id) {
  auto options = service.game_settings().game_options(id);
  if (!options) return std::unexpected(std::move(options.error()));
  auto presets = service.game_settings().settings_presets();
  if (!presets) return std::unexpected(std::move(presets.error()));
  return OptionsRead{.options = std::move(*options), .presets = std::move(*presets)};
}

// Whatever is neither an edit nor a decision falls through to the recovery, so a new alternative
// in OptionWrite needs its own branch above that call. Only the recovery uses `id`.
std::expected<OptionNotice, ServiceError> write_option(LauncherService& service, std::string_view id,
                                                       const OptionWrite& request) {
  auto& settings = service.game_settings();
  if (const auto* edit = std::get_if<option_write::Edit>(&request)) {
    auto edited = settings.edit_game_option(edit->shown.instance, edit->key, edit->value, edit->shown);
    if (!edited) return std::unexpected(std::move(edited.error()));
    return OptionNotice{};
  }
  if (const auto* resolve = std::get_if<option_write::Resolve>(&request)) {
    auto resolved =
        settings.resolve_game_settings(resolve->shown.instance, resolve->keys, resolve->resolution, resolve->shown);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    // Counts the keys sent in the request: three keys give a count of 3.
    return OptionNotice{.message = "options-resolved",
                        .arguments = {{"count", static_cast<std::int64_t>(resolve->keys.size())}}};
  }
  auto recovered = settings.recover_game_settings(id);
  if (!recovered) return std::unexpected(std::move(recovered.error()));
  return OptionNotice{.message = "options-checked", .arguments = {}};
}

Result<void> choose_preset(LauncherService& service, std::string_view id, std::optional<std::int64_t> preset) {
  return service.game_settings().bind_settings_preset(id, preset);
}

// An error that wraps no game settings error gives a null pointer and, like any kind other than
// Stale, the general message.
std::string_view options_failure(const ServiceError& error) noexcept {
  const auto* settings = error.wrapped<game_settings::GameSettingsError>();
  if (settings != nullptr && settings->is(game_settings::GameSettingsError::Kind::Stale)) return "options-stale";
  return "options-save-failed";
}

}  // namespace tervane_core::game_page
