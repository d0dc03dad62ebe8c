// The sign-in protocol of one Yggdrasil authentication server: authenticate with a login and a
// password, refresh a session (optionally binding a character), validate and invalidate it.
//
//   YggdrasilClient client(transport, server.address);
//   auto session = client.authenticate(login, password, client_token);
//   if (!session) show(session.error().message());
//
// Every answer is read from its body alone (the status is never consulted). The client keeps
// nothing between calls and logs nothing; passwords and tokens only go into request bodies,
// and no error text quotes them: excerpts of answers mask token values. Requests carrying a
// secret follow redirects only within the server's origin. Calls block the calling worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/accounts/answer.hpp"
#include "tervane_core/error.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::accounts::yggdrasil {

class YggdrasilError {
 public:
  enum class Kind : std::uint8_t { Unreachable, OddAnswer, Refused, Credentials, NoCharacter };

  static YggdrasilError unreachable(std::string text) { return {Kind::Unreachable, std::move(text), {}}; }
  static YggdrasilError odd_answer(std::string text) { return {Kind::OddAnswer, std::move(text), {}}; }
  static YggdrasilError refused(std::string error, std::optional<std::string> message) {
    return {Kind::Refused, std::move(error), std::move(message)};
  }
  static YggdrasilError credentials() { return {Kind::Credentials, {}, {}}; }
  static YggdrasilError no_character() { return {Kind::NoCharacter, {}, {}}; }

  Kind kind() const noexcept { return kind_; }
  // Unreachable, OddAnswer: the reason; Refused: the server's error code.
  const std::string& text() const noexcept { return text_; }
  const std::optional<std::string>& refusal_message() const noexcept { return message_; }
  std::string message() const;

  bool operator==(const YggdrasilError&) const = default;

 private:
  YggdrasilError(Kind kind, std::string text, std::optional<std::string> message)
      : kind_(kind), text_(std::move(text)), message_(std::move(message)) {}
  Kind kind_;
  std::string text_;
  std::optional<std::string> message_;
};

// A character offered by the server.
struct Profile {
  std::string name;
  ProfileId id;
  bool operator==(const Profile&) const = default;
};

struct Session {
  std::string access_token;
  // The token that was sent (the server echoed it).
  std::string client_token;
  std::optional<Profile> selected_profile;
  std::vector<Profile> available_profiles;
  std::map<std::string, std::string> user_properties;
};

class YggdrasilClient {
 public:
  // A slash is appended to `api_root` unless it ends with one.
  YggdrasilClient(const tervane_transfer::Transport& transport, std::string_view api_root);

  const std::string& api_root() const noexcept { return api_root_; }

  // How long each request may take.
  std::chrono::milliseconds request_limit{accounts::request_limit};

  std::expected<Session, YggdrasilError> authenticate(std::string_view login, std::string_view password,
                                                      std::string_view client_token) const;
  std::expected<Session, YggdrasilError> refresh(std::string_view access_token, std::string_view client_token,
                                                 const std::optional<Profile>& character) const;
  // False when the server rejects the tokens as invalid.
  std::expected<bool, YggdrasilError> validate(std::string_view access_token, std::string_view client_token) const;
  // With `cancel`, a cancellation abandons the request at once.
  std::expected<void, YggdrasilError> invalidate(std::string_view access_token, std::string_view client_token,
                                                 const tervane_transfer::CancellationToken* cancel = nullptr) const;

 private:
  std::expected<std::string, YggdrasilError> post(std::string_view path, std::string body,
                                                  const tervane_transfer::CancellationToken* cancel = nullptr) const;

  const tervane_transfer::Transport* transport_;
  std::string api_root_;
};

// The refusal an answer body holds, if any; an unreadable non-blank body is an odd answer.
std::optional<YggdrasilError> refusal(std::string_view body);
// The session an authenticate or refresh answer gives, checked against the sent client token.
std::expected<Session, YggdrasilError> session_from(std::string_view body, std::string_view client_token);

}  // namespace tervane_core::accounts::yggdrasil

template <>
struct fmt::formatter<tervane_core::accounts::yggdrasil::YggdrasilError> : fmt::formatter<std::string_view> {
  auto format(const tervane_core::accounts::yggdrasil::YggdrasilError& error, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(error.message(), ctx);
  }
};

template <>
struct tervane_core::WrappedErrorKind<tervane_core::accounts::yggdrasil::YggdrasilError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::ThirdPartyAuth;
};
