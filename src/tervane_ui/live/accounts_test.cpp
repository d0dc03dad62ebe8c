#include "tervane_ui/live/accounts.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {
namespace {

using tervane_core::settings::AccountEntry;
using tervane_core::settings::AccountKind;
using tervane_core::settings::AuthServerEntry;
using tervane_core::settings::LauncherSettings;

const BuiltInServer little_skin{"https://littleskin.cn/api/yggdrasil/", "https://littleskin.cn"};

TEST(ServerName, LittleSkinOnlyByItsExactAddressThenTheFirstListedServer) {
  ASSERT_EQ(little_skin.api.size(), 36u);
  LauncherSettings settings;
  settings.auth_servers = {AuthServerEntry{"https://a.example/api/", std::nullopt, false},
                           AuthServerEntry{"https://a.example/api/", "Named later", false},
                           AuthServerEntry{"https://littleskin.cn/api/yggdrasil", "Listed", false},
                           AuthServerEntry{"https://b.example/", "Bee", false}};
  const struct {
    const char* address;
    const char* name;
  } cases[] = {
      {"https://littleskin.cn/api/yggdrasil/", "LittleSkin"},
      {"https://littleskin.cn/api/yggdrasil", "Listed"},
      {"https://LittleSkin.cn/api/yggdrasil/", "https://LittleSkin.cn/api/yggdrasil/"},
      {"https://a.example/api/", "https://a.example/api/"},
      {"https://b.example/", "Bee"},
  };
  for (const auto& c : cases) EXPECT_EQ(server_name(settings, c.address, little_skin), c.name) << c.address;
}

TEST(AccountRows, KindsLabelsAndTheRowsLeftOut) {
  LauncherSettings settings;
  auto entry = [](std::string name, std::optional<std::string> uuid, AccountKind kind,
                  std::optional<std::string> server = std::nullopt) {
    AccountEntry account;
    account.name = std::move(name);
    account.uuid = std::move(uuid);
    account.kind = kind;
    account.server = std::move(server);
    return account;
  };
  const auto offline = entry("Steve", std::nullopt, AccountKind::Offline);
  const auto fixed = entry("Alex", "0123456789abcdef0123456789abcdef", AccountKind::Offline);
  const auto broken = entry("Bad", "not-a-uuid", AccountKind::Offline);
  const auto nowhere = entry("Ygg", "11111111111111111111111111111111", AccountKind::ThirdParty);
  const auto skin = entry("Skin", "22222222222222222222222222222222", AccountKind::ThirdParty, little_skin.api);
  auto ms = entry("Notch", "33333333333333333333333333333333", AccountKind::Microsoft);
  ms.needs_sign_in = true;
  settings.accounts = {offline, fixed, broken, nowhere, skin, ms};
  settings.selected_account = fixed.key();
  const auto rows = account_rows(settings, little_skin);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].kind_label, i18n::text("account-kind-offline"));
  EXPECT_FALSE(rows[0].fixed_uuid);
  EXPECT_TRUE(rows[1].fixed_uuid);
  EXPECT_TRUE(rows[1].selected);
  EXPECT_EQ(rows[1].uuid, "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(rows[2].kind_label, i18n::text("account-kind-third-party"));
  EXPECT_FALSE(rows[2].skin_site);
  EXPECT_EQ(rows[3].kind_label, "LittleSkin");
  EXPECT_EQ(rows[3].skin_site, little_skin.site);
  EXPECT_EQ(rows[4].kind_label, "Microsoft");
  EXPECT_TRUE(rows[4].microsoft && rows[4].needs_sign_in);
  EXPECT_TRUE(account_rows(LauncherSettings{}, little_skin).empty());
}

}  // namespace
}  // namespace tervane_ui::live
