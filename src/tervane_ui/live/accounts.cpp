/*
 * Turns the launcher's saved accounts into rows for display, and its account errors into
 * translated wording. Rows come from the settings alone, with the built-in server's addresses
 * handed in to name and link third-party accounts. For errors, `account_failure` is the way in: it
 * looks at the service error's kind, unwraps the error inside where there is one to word, and
 * passes it to the message function for that type. What has no wording of its own ends as the
 * general "could not save" text. Nothing is kept between calls.
 */
#include "tervane_ui/live/accounts.hpp"

#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {

using tervane_core::settings::AccountKind;
using tervane_core::settings::LauncherSettings;

// Tries the built-in server first, then the names in the settings, then falls back to the address
// itself. Addresses are compared as exact text, so one that differs by a trailing slash counts as
// another server.
std::string server_name(const LauncherSettings& settings, std::string_view address, const BuiltInServer& built_in) {
  if (address == built_in.api) return "LittleSkin";
  for (const auto& server : settings.auth_servers) {
    if (server.url != address) continue;
    if (server.name) return *server.name;
    break;  // the first entry of that address decides, even without a name
  }
  return std::string(address);
}

// Keeps the order of the settings but leaves out accounts without a profile id, so a row's index
// may differ from its account's; `key` is what ties the two together.
std::vector<AccountRow> account_rows(const LauncherSettings& settings, const BuiltInServer& built_in) {
  std::vector<AccountRow> rows;
  rows.reserve(settings.accounts.size());
  for (const auto& account : settings.accounts) {
    auto profile = account.profile_id();
    if (!profile) continue;
    AccountRow row;
    row.key = account.key();
    row.name = account.name;
    row.uuid = profile->display();
    row.look = account.skin;
    row.selected = settings.selected_account == row.key;
    row.needs_sign_in = account.needs_sign_in;
    switch (account.kind) {
      case AccountKind::Offline:
        row.kind_label = std::string(i18n::text("account-kind-offline"));
        // True only when the account has a UUID stored with it; the row's `uuid` is filled in
        // either way.
        row.fixed_uuid = account.uuid.has_value();
        break;
      case AccountKind::Microsoft:
        row.kind_label = "Microsoft";
        row.microsoft = true;
        break;
      case AccountKind::ThirdParty:
        row.third_party = true;
        if (account.server) {
          row.kind_label = server_name(settings, *account.server, built_in);
          // The built-in server has a site apart from its API address; for another server the
          // address itself serves as the site. Without a server the field keeps its default and
          // the label is the general third-party one.
          row.skin_site = *account.server == built_in.api ? built_in.site : *account.server;
        } else {
          row.kind_label = std::string(i18n::text("account-kind-third-party"));
        }
        break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string auth_message(const tervane_core::accounts::AuthError& error) {
  using Kind = tervane_core::accounts::AuthError::Kind;
  // Set before the switch, which has no default, so a kind it does not list would still get a
  // text.
  const char* id = "account-auth-protocol";
  switch (error.kind()) {
    case Kind::Declined: id = "account-auth-declined"; break;
    case Kind::CodeExpired: id = "account-auth-expired"; break;
    case Kind::Cancelled: id = "account-auth-cancelled"; break;
    case Kind::SignInRequired: id = "account-auth-sign-in-required"; break;
    case Kind::NoXboxProfile: id = "account-auth-no-xbox"; break;
    case Kind::ChildAccount: id = "account-auth-child"; break;
    case Kind::RegionUnavailable: id = "account-auth-xbox-unavailable"; break;
    case Kind::AdultVerification: id = "account-auth-adult-verification"; break;
    case Kind::Refused: id = "account-auth-services-refused"; break;
    case Kind::CredentialStore: id = "account-auth-credential-store"; break;
    case Kind::Unreachable: id = "account-auth-network"; break;
    case Kind::Unexpected: id = "account-auth-protocol"; break;
  }
  return std::string(i18n::text(id));
}

// Four kinds have a fixed text. A refusal leaves the switch and is worded from what the server
// said.
std::string yggdrasil_message(const tervane_core::accounts::yggdrasil::YggdrasilError& error) {
  using Kind = tervane_core::accounts::yggdrasil::YggdrasilError::Kind;
  switch (error.kind()) {
    case Kind::Unreachable: return std::string(i18n::text("account-yggdrasil-network"));
    case Kind::OddAnswer: return std::string(i18n::text("account-yggdrasil-malformed"));
    case Kind::Credentials: return std::string(i18n::text("account-yggdrasil-credentials"));
    case Kind::NoCharacter: return std::string(i18n::text("account-yggdrasil-no-character"));
    case Kind::Refused: break;
  }
  // The server's message when it sent one, else its error name.
  const std::string& said = error.refusal_message().value_or(error.text());
  // The two refusals with a translation are known by a piece of their English text, matched with
  // its case: "Invalid token." is translated, "invalid token" is not. Other refusals are shown in
  // the server's own words, untranslated.
  if (said.find("Invalid token") != std::string::npos) return std::string(i18n::text("account-yggdrasil-invalid-token"));
  if (said.find("no longer available") != std::string::npos) return std::string(i18n::text("account-yggdrasil-migrate"));
  return said;
}

std::string skin_message(const tervane_core::appearance::skin::SkinError& error) {
  using Kind = tervane_core::appearance::skin::SkinError::Kind;
  const char* id = "account-skin-error-invalid-api";
  switch (error.kind()) {
    case Kind::Read: id = "account-skin-error-io"; break;
    case Kind::Picture: id = "account-skin-error-picture"; break;
    case Kind::Unreachable: id = "account-skin-error-network"; break;
    case Kind::Answer: id = "account-skin-error-malformed"; break;
    case Kind::Address: id = "account-skin-error-invalid-api"; break;
  }
  return std::string(i18n::text(id));
}

// Some wordings are shared: an invalid token reads as the sign-in text of `auth_message`, and both
// rate limit kinds read the same. A kind the switch does not list would get the general save
// failure.
std::string look_message(const tervane_core::appearance::skin::AppearanceError& error) {
  using Kind = tervane_core::appearance::skin::AppearanceError::Kind;
  const char* id = "account-failure-save";
  switch (error.kind()) {
    case Kind::NoProfile: id = "account-look-error-no-profile"; break;
    case Kind::InvalidToken: id = "account-auth-sign-in-required"; break;
    case Kind::InvalidSkin: id = "account-look-error-picture"; break;
    case Kind::Request: id = "account-look-error-network"; break;
    case Kind::Unexpected: id = "account-look-error-protocol"; break;
    case Kind::Refused: id = "account-look-error-refused"; break;
    case Kind::RateLimited:
    case Kind::RetryAfter: id = "account-look-error-rate-limited"; break;
    case Kind::NameRequired: id = "collection-name-required"; break;
    case Kind::MicrosoftRequired: id = "account-look-error-read-only"; break;
    case Kind::CapeNotOwned: id = "account-look-error-cape"; break;
    case Kind::Storage: id = "account-look-error-storage"; break;
    case Kind::SkinNotInLibrary: id = "account-look-error-missing"; break;
    case Kind::InvalidOrder: id = "account-look-error-order"; break;
  }
  return std::string(i18n::text(id));
}

// Each case either returns its wording or breaks out to the general save failure at the end.
// `wrapped` gives a pointer that is tested before use, so a kind whose inner error is not of the
// expected type also ends there.
AccountFailure account_failure(const tervane_core::ServiceError& error) {
  using tervane_core::ServiceError;
  using SettingsKind = tervane_core::settings::SettingsError::Kind;
  // Pairs the translated wording with the error's own message. The text is copied into the result,
  // so passing a temporary string as the view is fine.
  auto worded = [&error](std::string_view message) { return AccountFailure{std::string(message), error.message()}; };
  switch (error.kind()) {
    case ServiceError::Kind::Settings:
      if (const auto* settings = error.wrapped<tervane_core::settings::SettingsError>()) {
        switch (settings->kind()) {
          case SettingsKind::Profile: return worded(std::string(i18n::text("account-failure-profile")));
          case SettingsKind::AccountExists:
            return worded(i18n::current_loader().format("account-failure-duplicate", {{"name", settings->subject()}}));
          case SettingsKind::ProfileIdInUse: return worded(std::string(i18n::text("account-failure-duplicate-uuid")));
          // Leaves the inner switch only; the break after it then leads to the general text.
          default: break;
        }
      }
      break;
    case ServiceError::Kind::SignInAgain:
      // The error's detail fills the place of the account's name in the text.
      return worded(i18n::current_loader().format("account-failure-sign-in-required", {{"name", error.detail()}}));
    case ServiceError::Kind::Auth:
      if (const auto* auth = error.wrapped<tervane_core::accounts::AuthError>()) return worded(auth_message(*auth));
      break;
    case ServiceError::Kind::ThirdPartyAuth:
      if (const auto* refusal = error.wrapped<tervane_core::accounts::yggdrasil::YggdrasilError>()) {
        return worded(yggdrasil_message(*refusal));
      }
      break;
    case ServiceError::Kind::Injector: return worded(std::string(i18n::text("account-failure-injector")));
    case ServiceError::Kind::Skin:
      if (const auto* skin = error.wrapped<tervane_core::appearance::skin::SkinError>()) return worded(skin_message(*skin));
      break;
    case ServiceError::Kind::Appearance:
      if (const auto* look = error.wrapped<tervane_core::appearance::skin::AppearanceError>()) {
        return worded(look_message(*look));
      }
      break;
    case ServiceError::Kind::SignInNotWaiting: return worded(std::string(i18n::text("account-failure-no-pending")));
    default: break;
  }
  // Reached by kinds without a case, by settings errors not singled out above and by wrapped
  // errors of another type. The error's own message still goes along, so the cause is not lost.
  return worded(std::string(i18n::text("account-failure-save")));
}

}  // namespace tervane_ui::live
