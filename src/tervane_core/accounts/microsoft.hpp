// The Microsoft sign-in protocols: the identity platform's device-code and refresh-token
// grants, Xbox Live user and XSTS tokens, and the game services' login and player profile.
//
//   MicrosoftClient client(transport, endpoints, clock::now_seconds);
//   auto code = client.request_device_code();          // show code->user_code, verification_uri
//   auto tokens = client.wait_for_sign_in(*code, cancel);
//   auto login = client.minecraft_login(tokens->access_token);
//
// The client keeps no state between calls and stores nothing; its callers save the tokens.
// Tokens never reach an error text: answers are quoted only as masked excerpts, and reader
// messages name keys and kinds. Every request carrying a secret follows redirects only within
// its own origin. Calls block the calling worker; the device-code wait sleeps through an
// injectable sleeper and a cancellation ends it at once, asleep or waiting for an answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/accounts/answer.hpp"
#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::accounts::microsoft {

// TERVANE_MS_CLIENT_ID when set to more than white space (used exactly as set), else the
// built-in public application id.
std::string client_id();

struct DeviceCode {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::uint64_t expires_in = 0;
  std::uint64_t interval = 5;
};

struct OAuthTokens {
  std::string access_token;
  std::string refresh_token;
};

struct MinecraftLogin {
  std::string access_token;
  // Whole seconds since the Unix epoch.
  std::uint64_t expires_at = 0;
  ProfileId id;
  std::string name;
};

class MicrosoftClient {
 public:
  // Sleeps `duration` unless the token is cancelled first; false when cancelled.
  using Sleeper = std::function<bool(std::chrono::seconds duration, const tervane_transfer::CancellationToken&)>;
  using Monotonic = std::function<std::chrono::steady_clock::time_point()>;

  MicrosoftClient(const tervane_transfer::Transport& transport, Endpoints endpoints,
                  std::function<std::uint64_t()> now);

  std::string client_id;
  // Added to the polling interval on every "slow_down".
  std::chrono::seconds slow_down{5};
  Sleeper sleep;
  Monotonic monotonic;
  // How long each request may take: a service that accepts the connection and then stalls
  // must not hold a sign-in or a launch for ever.
  std::chrono::milliseconds request_limit{accounts::request_limit};

  std::expected<DeviceCode, AuthError> request_device_code() const;
  std::expected<OAuthTokens, AuthError> wait_for_sign_in(const DeviceCode& code,
                                                         const tervane_transfer::CancellationToken& cancel) const;
  std::expected<OAuthTokens, AuthError> refresh(std::string_view refresh_token) const;
  std::expected<MinecraftLogin, AuthError> minecraft_login(std::string_view access_token) const;

 private:
  struct Reply {
    std::uint16_t status = 0;
    std::string body;
  };
  std::expected<Reply, AuthError> send(tervane_transfer::HttpRequest request,
                                       const tervane_transfer::CancellationToken* cancel) const;
  std::expected<Reply, AuthError> form(const std::string& url,
                                       const std::vector<std::pair<std::string, std::string>>& pairs,
                                       const tervane_transfer::CancellationToken* cancel) const;
  std::expected<Reply, AuthError> json(const std::string& url, std::string body) const;

  const tervane_transfer::Transport* transport_;
  Endpoints endpoints_;
  std::function<std::uint64_t()> now_;
};

// "status {}: {}" with the first 300 characters of the body, token values masked.
std::string describe(std::uint16_t status, std::string_view body);
// The "error" of an OAuth error answer.
std::optional<std::string> oauth_error(std::string_view body);
AuthError xbox_failure(std::uint16_t status, std::string_view body);
}  // namespace tervane_core::accounts::microsoft
