#include "tervane_core/accounts/auth_error.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace tervane_core::accounts {
namespace {

constexpr std::array<std::string_view, 12> kind_names{
    "declined", "code-expired", "cancelled", "sign-in-required", "no-xbox-profile", "child-account",
    "region-unavailable", "adult-verification", "refused", "credential-store", "unreachable", "unexpected"};

}  // namespace

std::string_view AuthError::kind_name() const noexcept { return kind_names.at(static_cast<std::size_t>(kind_)); }

bool AuthError::has_detail() const noexcept {
  return kind_ == Kind::Refused || kind_ == Kind::CredentialStore || kind_ == Kind::Unreachable ||
         kind_ == Kind::Unexpected;
}

std::optional<AuthError> AuthError::named(std::string_view kind_name, std::string detail) {
  for (std::size_t i = 0; i < kind_names.size(); ++i) {
    if (kind_names[i] == kind_name) return AuthError(static_cast<Kind>(i), std::move(detail));
  }
  return std::nullopt;
}

std::string AuthError::message() const {
  switch (kind_) {
    case Kind::Declined: return "sign-in was declined in the browser";
    case Kind::CodeExpired: return "the sign-in code expired before it was used";
    case Kind::Cancelled: return "sign-in was cancelled";
    case Kind::SignInRequired: return "the account must sign in again";
    case Kind::NoXboxProfile: return "this Microsoft account has no Xbox profile";
    case Kind::ChildAccount: return "this is a child account; an adult must allow it to play online";
    case Kind::RegionUnavailable: return "Xbox Live is not available in this region";
    case Kind::AdultVerification: return "this account needs adult verification on the Xbox site first";
    case Kind::Refused: return fmt::format("Minecraft services refused this launcher: {}", detail_);
    case Kind::CredentialStore: return fmt::format("the system credential store is not usable: {}", detail_);
    case Kind::Unreachable: return fmt::format("could not reach the sign-in service: {}", detail_);
    case Kind::Unexpected: return fmt::format("unexpected sign-in answer: {}", detail_);
  }
  return {};
}

}  // namespace tervane_core::accounts
