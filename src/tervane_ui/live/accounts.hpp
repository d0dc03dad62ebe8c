// The accounts' view-model: one `AccountRow` per saved account, as the accounts page, the
// shell's account switcher and the launch check show it. Pure functions, UI thread.
//
//   auto rows = account_rows(settings, endpoints.little_skin_api_root(), endpoints.little_skin);
//
// Row lists compare field by field (`==`); the accounts page redraws only when its list differs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/settings/launcher_settings.hpp"

namespace tervane_core {
class ServiceError;
}
namespace tervane_core::accounts {
class AuthError;
}
namespace tervane_core::accounts::yggdrasil {
class YggdrasilError;
}
namespace tervane_core::appearance::skin {
class SkinError;
class AppearanceError;
}

namespace tervane_ui::live {

struct AccountRow {
  std::string key;
  std::string name;
  std::string uuid;        // the profile id in its dashed display form
  std::string kind_label;  // "Offline", "Microsoft", or the authentication server's name
  std::optional<std::string> skin_site;
  std::optional<tervane_core::settings::SkinChoice> look;
  bool selected = false;
  bool fixed_uuid = false;
  bool microsoft = false;
  bool third_party = false;
  bool needs_sign_in = false;

  bool operator==(const AccountRow&) const = default;
};

// Where the built-in authentication server lives: its API address, matched exactly, and the
// site where its accounts manage their skins.
struct BuiltInServer {
  std::string api;
  std::string site;
};

// "LittleSkin" for the built-in server's exact address; else the name of the first server of
// the settings with that address (when it has one); else the address itself.
std::string server_name(const tervane_core::settings::LauncherSettings& settings, std::string_view address,
                        const BuiltInServer& built_in);

// The rows of all saved accounts, in the settings' order; an account whose profile id cannot be
// formed is left out.
std::vector<AccountRow> account_rows(const tervane_core::settings::LauncherSettings& settings,
                                     const BuiltInServer& built_in);

// The sentence for a failed Microsoft sign-in, by its kind.
std::string auth_message(const tervane_core::accounts::AuthError& error);
// The sentence for a failed sign-in at an authentication server; a refusal shows the server's
// own text unless it says the token is invalid or the account must move to Microsoft.
std::string yggdrasil_message(const tervane_core::accounts::yggdrasil::YggdrasilError& error);

// The sentence for a failed skin file or skin site, by its kind.
std::string skin_message(const tervane_core::appearance::skin::SkinError& error);
// The sentence for a failed read or change of an account's look or of the skin library.
std::string look_message(const tervane_core::appearance::skin::AppearanceError& error);

// A failed account operation as the user reads it, with the error's own sentence beside it.
struct AccountFailure {
  std::string message;
  std::string technical;
  bool operator==(const AccountFailure&) const = default;
};
AccountFailure account_failure(const tervane_core::ServiceError& error);

}  // namespace tervane_ui::live
