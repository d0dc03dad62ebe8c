/*
 * Builds the errors of the game options: each factory fixes the kind and the text, and those for
 * `Io` and `Conflict` also attach an error code or the keys.
 */
#include "tervane_core/game_settings/error.hpp"

#include <fmt/ranges.h>

namespace tervane_core::game_settings {

GameSettingsError GameSettingsError::io(std::error_code code) {
  GameSettingsError error(Kind::Io, code.message());
  error.code_ = code;
  return error;
}

GameSettingsError GameSettingsError::io(std::string text, std::error_code code) {
  // Without a code from the caller, `io_code()` stays empty and only the text tells what failed.
  GameSettingsError error(Kind::Io, std::move(text));
  error.code_ = code;
  return error;
}

GameSettingsError GameSettingsError::database(std::string text) { return {Kind::Database, std::move(text)}; }

GameSettingsError GameSettingsError::invalid(std::string text) { return {Kind::Invalid, std::move(text)}; }

GameSettingsError GameSettingsError::conflict(std::vector<std::string> keys) {
  // The text is formatted before `keys` is moved from; the other way round it would list nothing.
  GameSettingsError error(Kind::Conflict,
                          fmt::format("shared settings changed concurrently: {}", fmt::join(keys, ", ")));
  error.keys_ = std::move(keys);
  return error;
}

GameSettingsError GameSettingsError::stale() {
  return {Kind::Stale, "settings changed elsewhere; reload before editing"};
}

GameSettingsError GameSettingsError::session_unconfirmed() {
  return {Kind::SessionUnconfirmed, "previous game session needs confirmation that the game has closed"};
}

}  // namespace tervane_core::game_settings
