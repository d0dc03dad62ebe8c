// GameSettingsError: the error of every game-options operation (the options file, editing,
// the engine, the preset storage), with the sentence the user reads.
//
// It converts into `ServiceError` (kind `GameSettings`) with the same text, and its text is
// what a binding keeps as its `issue`.
//
//   return std::unexpected(GameSettingsError::invalid("unknown preset"));
//   GameSettingsError::conflict({"fov", "gamma"}).message();
//       // "shared settings changed concurrently: fov, gamma"
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::game_settings {

class GameSettingsError {
 public:
  enum class Kind : std::uint8_t { Io, Database, Invalid, Conflict, Stale, SessionUnconfirmed };

  // A file-system failure; the text is the system's own.
  static GameSettingsError io(std::error_code code);
  static GameSettingsError io(std::string text, std::error_code code = {});
  static GameSettingsError database(std::string text);
  // A refusal in a fixed sentence of ours.
  static GameSettingsError invalid(std::string text);
  // Shared settings another game changed meanwhile, by key.
  static GameSettingsError conflict(std::vector<std::string> keys);
  static GameSettingsError stale();
  static GameSettingsError session_unconfirmed();

  Kind kind() const noexcept { return kind_; }
  bool is(Kind kind) const noexcept { return kind_ == kind; }
  [[nodiscard]] std::error_code io_code() const noexcept { return code_; }
  // The keys of a `Conflict`.
  const std::vector<std::string>& keys() const noexcept { return keys_; }

  const std::string& message() const noexcept { return message_; }

  bool operator==(const GameSettingsError&) const = default;

 private:
  GameSettingsError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
  std::error_code code_;
  std::vector<std::string> keys_;
};

template <class T = void>
using GameSettingsResult = std::expected<T, GameSettingsError>;

}  // namespace tervane_core::game_settings

template <>
struct tervane_core::WrappedErrorKind<tervane_core::game_settings::GameSettingsError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::GameSettings;
};
