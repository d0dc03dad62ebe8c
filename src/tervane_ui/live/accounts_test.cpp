#include "tervane_ui/live/accounts.hpp"

#include <gtest/gtest.h>

#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/settings/settings_error.hpp"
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

TEST(AccountMessages, EachMicrosoftFailureHasItsSentence) {
  using Kind = tervane_core::accounts::AuthError::Kind;
  const std::pair<Kind, const char*> cases[] = {
      {Kind::Declined, "account-auth-declined"},
      {Kind::CodeExpired, "account-auth-expired"},
      {Kind::Cancelled, "account-auth-cancelled"},
      {Kind::SignInRequired, "account-auth-sign-in-required"},
      {Kind::NoXboxProfile, "account-auth-no-xbox"},
      {Kind::ChildAccount, "account-auth-child"},
      {Kind::RegionUnavailable, "account-auth-xbox-unavailable"},
      {Kind::AdultVerification, "account-auth-adult-verification"},
      {Kind::Refused, "account-auth-services-refused"},
      {Kind::CredentialStore, "account-auth-credential-store"},
      {Kind::Unreachable, "account-auth-network"},
      {Kind::Unexpected, "account-auth-protocol"},
  };
  for (const auto& [kind, id] : cases) {
    EXPECT_EQ(auth_message(tervane_core::accounts::AuthError(kind)), i18n::text(id)) << id;
    EXPECT_NE(i18n::text(id), id) << "missing from the catalogue";
  }
}

TEST(AccountMessages, AuthenticationServerFailuresAndTheServersOwnWords) {
  using tervane_core::accounts::yggdrasil::YggdrasilError;
  const std::pair<YggdrasilError, const char*> cases[] = {
      {YggdrasilError::unreachable("timeout"), "account-yggdrasil-network"},
      {YggdrasilError::odd_answer("not json"), "account-yggdrasil-malformed"},
      {YggdrasilError::credentials(), "account-yggdrasil-credentials"},
      {YggdrasilError::no_character(), "account-yggdrasil-no-character"},
      // Both phrases: the token wins.
      {YggdrasilError::refused("ForbiddenOperationException", "Invalid token; no longer available"),
       "account-yggdrasil-invalid-token"},
      {YggdrasilError::refused("Gone", "This account is no longer available"), "account-yggdrasil-migrate"},
  };
  for (const auto& [error, id] : cases) EXPECT_EQ(yggdrasil_message(error), i18n::text(id)) << id;
  EXPECT_EQ(yggdrasil_message(YggdrasilError::refused("Banned", "You are banned")), "You are banned");
  EXPECT_EQ(yggdrasil_message(YggdrasilError::refused("BannedException", std::nullopt)), "BannedException");
}

TEST(AccountMessages, AccountFailureByErrorKindWithTheSentenceAsDetail) {
  using tervane_core::ServiceError;
  using tervane_core::settings::SettingsError;
  auto format = [](const char* id, const std::string& name) {
    return i18n::current_loader().format(id, {{"name", name}});
  };
  auto text = [](const char* id) { return std::string(i18n::text(id)); };
  const std::pair<ServiceError, std::string> cases[] = {
      {ServiceError(SettingsError::profile(tervane_core::accounts::ProfileError::empty())), text("account-failure-profile")},
      {ServiceError(SettingsError::account_exists("Steve")), format("account-failure-duplicate", "Steve")},
      {ServiceError(SettingsError::profile_id_in_use("0123")), text("account-failure-duplicate-uuid")},
      {ServiceError(SettingsError::no_auth_server("https://x.example/")), text("account-failure-save")},
      {ServiceError::sign_in_again("Notch"), format("account-failure-sign-in-required", "Notch")},
      {ServiceError(tervane_core::accounts::AuthError(tervane_core::accounts::AuthError::Kind::ChildAccount)),
       text("account-auth-child")},
      {ServiceError(tervane_core::accounts::yggdrasil::YggdrasilError::credentials()),
       text("account-yggdrasil-credentials")},
      {ServiceError::sign_in_not_waiting(), text("account-failure-no-pending")},
      {ServiceError(tervane_core::accounts_service::injector::InjectorError::fetch("offline")),
       text("account-failure-injector")},
      {ServiceError::unexpected("boom"), text("account-failure-save")},
  };
  for (const auto& [error, message] : cases) {
    EXPECT_EQ(account_failure(error), (AccountFailure{message, error.message()})) << error.message();
  }
  EXPECT_NE(format("account-failure-duplicate", "Steve").find("Steve"), std::string::npos);
}

TEST(AccountMessages, SkinAndAppearanceFailuresByKind) {
  using tervane_core::ServiceError;
  using tervane_core::appearance::skin::AppearanceError;
  using tervane_core::appearance::skin::SkinError;
  const std::pair<ServiceError, const char*> cases[] = {
      {ServiceError(SkinError::read("no such file")), "account-skin-error-io"},
      {ServiceError(SkinError::picture("not a PNG")), "account-skin-error-picture"},
      {ServiceError(SkinError::unreachable("timed out")), "account-skin-error-network"},
      {ServiceError(SkinError::answer("no textures")), "account-skin-error-malformed"},
      {ServiceError(SkinError::address("ftp://x")), "account-skin-error-invalid-api"},
      {ServiceError(AppearanceError::no_profile()), "account-look-error-no-profile"},
      {ServiceError(AppearanceError::invalid_token()), "account-auth-sign-in-required"},
      {ServiceError(AppearanceError::invalid_skin("64x16")), "account-look-error-picture"},
      {ServiceError(AppearanceError::request("reset")), "account-look-error-network"},
      {ServiceError(AppearanceError::unexpected("odd")), "account-look-error-protocol"},
      {ServiceError(AppearanceError::refused(503)), "account-look-error-refused"},
      {ServiceError(AppearanceError::rate_limited()), "account-look-error-rate-limited"},
      {ServiceError(AppearanceError::retry_after(30)), "account-look-error-rate-limited"},
      {ServiceError(AppearanceError::name_required()), "collection-name-required"},
      {ServiceError(AppearanceError::microsoft_required()), "account-look-error-read-only"},
      {ServiceError(AppearanceError::cape_not_owned()), "account-look-error-cape"},
      {ServiceError(AppearanceError::storage("disk full")), "account-look-error-storage"},
      {ServiceError(AppearanceError::skin_not_in_library()), "account-look-error-missing"},
      {ServiceError(AppearanceError::invalid_order()), "account-look-error-order"},
  };
  for (const auto& [error, id] : cases) {
    EXPECT_EQ(account_failure(error), (AccountFailure{std::string(i18n::text(id)), error.message()})) << id;
    // Every sentence is in both catalogues: the fallback would be the id itself.
    EXPECT_NE(i18n::text(id), id);
  }
}

}  // namespace
}  // namespace tervane_ui::live
