#include "tervane_ui/live/accounts.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {

using tervane_core::settings::AccountKind;
using tervane_core::settings::LauncherSettings;

std::string server_name(const LauncherSettings& settings, std::string_view address, const BuiltInServer& built_in) {
  if (address == built_in.api) return "LittleSkin";
  for (const auto& server : settings.auth_servers) {
    if (server.url != address) continue;
    if (server.name) return *server.name;
    break;  // the first entry of that address decides, even without a name
  }
  return std::string(address);
}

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

}  // namespace tervane_ui::live
