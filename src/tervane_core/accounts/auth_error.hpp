// The sign-in error: why a Microsoft sign-in, a session or the credential store failed. Its
// message is the sentence shown to the user; it never holds a token or a password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tervane_core/error.hpp"

namespace tervane_core::accounts {

class AuthError {
 public:
  enum class Kind : std::uint8_t {
    Declined,
    CodeExpired,
    Cancelled,
    SignInRequired,
    NoXboxProfile,
    ChildAccount,
    RegionUnavailable,
    AdultVerification,
    Refused,
    CredentialStore,
    Unreachable,
    Unexpected,
  };

  explicit AuthError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  static AuthError credential_store(std::string detail) { return AuthError(Kind::CredentialStore, std::move(detail)); }
  static AuthError refused(std::string detail) { return AuthError(Kind::Refused, std::move(detail)); }
  static AuthError unreachable(std::string detail) { return AuthError(Kind::Unreachable, std::move(detail)); }
  static AuthError unexpected(std::string detail) { return AuthError(Kind::Unexpected, std::move(detail)); }

  Kind kind() const noexcept { return kind_; }
  // The text filling the placeholder of Refused, CredentialStore, Unreachable and Unexpected.
  const std::string& detail() const noexcept { return detail_; }
  std::string message() const;
  // The kind's name ("declined", "code-expired", … "unexpected"): what a launch problem carries.
  std::string_view kind_name() const noexcept;
  // Whether the kind's sentence has a placeholder that `detail` fills.
  bool has_detail() const noexcept;
  // The error of a kind's name and its detail; none for a name of no kind.
  static std::optional<AuthError> named(std::string_view kind_name, std::string detail = {});

  bool operator==(const AuthError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace tervane_core::accounts

template <>
struct fmt::formatter<tervane_core::accounts::AuthError> : fmt::formatter<std::string_view> {
  auto format(const tervane_core::accounts::AuthError& error, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(error.message(), ctx);
  }
};

template <>
struct tervane_core::WrappedErrorKind<tervane_core::accounts::AuthError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Auth;
};
