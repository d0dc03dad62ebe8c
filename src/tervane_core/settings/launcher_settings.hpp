// The launcher-wide settings document `settings.json` and the small records inside it.
//
// Read once at start and written whole after every change by its single owner, the settings
// store, through `storage::persist` (schema 1). Reading checks forms and types only; value
// ranges and account rules are the settings store's checks when a change is made.
//
//   auto loaded = persist::load<LauncherSettings>(layout.settings(), 1);
//   const AccountEntry* chosen = loaded->document.selected();
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/settings/plugin_state.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_core/settings/skin_choice.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_core/version.hpp"
#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::settings {

inline constexpr std::uint32_t settings_schema = 1;

enum class AccountKind : std::uint8_t { Offline, Microsoft, ThirdParty };

struct AccountEntry {
  std::string name;
  // 32 lower-case hexadecimal digits when written by sign-in; none for an offline account
  // whose id derives from its name.
  std::optional<std::string> uuid;
  AccountKind kind = AccountKind::Offline;
  bool needs_sign_in = false;
  // ThirdParty: the url of its authentication server, and the login used there.
  std::optional<std::string> server;
  std::optional<std::string> login;
  std::optional<SkinChoice> skin;

  // The stable key by which the system addresses the account: "msa:<uuid>" for a Microsoft
  // account with a uuid, "ali:<uuid>@<server>" for a third-party account with both, else the
  // name.
  std::string key() const;
  // The stored uuid parsed; without one, the offline id of the name (never fails then).
  std::expected<accounts::ProfileId, accounts::ProfileError> profile_id() const;
  // The name with the stored uuid, or the offline id of the name; refuses a uuid that does
  // not parse and a name that breaks the offline name rules.
  std::expected<accounts::OfflineProfile, accounts::ProfileError> profile() const;
  bool operator==(const AccountEntry&) const = default;
};

struct AuthServerEntry {
  std::string url;
  std::optional<std::string> name;
  bool non_email_login = false;
  bool operator==(const AuthServerEntry&) const = default;
};

struct MirrorRule {
  std::string official_prefix;
  std::string mirror_prefix;
  bool operator==(const MirrorRule&) const = default;
};

enum class DownloadSourcePreference : std::uint8_t { OfficialOnly, OfficialFirst, MirrorFirst };

// Where a missing Java runtime is downloaded from.
enum class JavaSource : std::uint8_t { Mojang, OracleGraalVm };

struct LauncherSettings {
  std::uint32_t schema = 0;
  // By plug-in id, in ascending byte order.
  std::map<std::string, PluginState> plugins;
  std::optional<std::uint32_t> default_max_memory_mb;
  std::optional<std::uint32_t> default_min_memory_mb;
  std::vector<std::filesystem::path> extra_java_roots;
  std::vector<MirrorRule> mirrors;
  // Mirrors first when `download_source` is unset.
  bool prefer_mirrors = false;
  std::optional<DownloadSourcePreference> download_source;
  // Oldest first.
  std::vector<AccountEntry> accounts;
  std::vector<AuthServerEntry> auth_servers;
  std::optional<std::string> selected_account;
  std::optional<std::string> current_instance;
  Preferences preferences;
  // 1 to 32; none: the built-in budget.
  std::optional<std::uint32_t> download_concurrency;
  std::vector<std::filesystem::path> disabled_java;
  JavaSource java_source = JavaSource::Mojang;
  bool auto_install_java = true;
  bool auto_update = true;
  bool auto_download_block_assets = true;
  LaunchTuning launch;
  std::optional<std::string> release_notes_seen = std::string(launcher_version);
  // Unset until the user agrees to the terms; any number but 0 counts as agreed.
  std::optional<std::uint32_t> terms_accepted;

  // The download order in effect: the stored one, else by `prefer_mirrors`.
  DownloadSourcePreference effective_download_source() const noexcept;
  bool terms_agreed() const noexcept { return terms_accepted.value_or(0) != 0; }
  // The account whose key is `selected_account`, if any.
  const AccountEntry* selected() const noexcept;
  const AccountEntry* account(std::string_view key) const noexcept;

  bool operator==(const LauncherSettings&) const = default;
};

tervane_json::Enumeration<AccountKind> json_enum(tervane_json::Tag<AccountKind>);
tervane_json::Enumeration<DownloadSourcePreference> json_enum(tervane_json::Tag<DownloadSourcePreference>);
tervane_json::Enumeration<JavaSource> json_enum(tervane_json::Tag<JavaSource>);
tervane_json::Record<AccountEntry> json_record(tervane_json::Tag<AccountEntry>);
tervane_json::Record<AuthServerEntry> json_record(tervane_json::Tag<AuthServerEntry>);
tervane_json::Record<MirrorRule> json_record(tervane_json::Tag<MirrorRule>);
tervane_json::Record<LauncherSettings> json_record(tervane_json::Tag<LauncherSettings>);

}  // namespace tervane_core::settings
