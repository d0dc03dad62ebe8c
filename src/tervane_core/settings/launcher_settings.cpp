/*
 * Answers questions about accounts and the download source from the settings, and describes their
 * JSON form. `AccountEntry::key` derives the text that identifies an account; `selected_account`
 * holds such a key, and `selected` resolves it through `account`. The `json_enum` and
 * `json_record` overloads, told apart by their tag argument, pair enumerators and members with
 * their JSON names.
 */
#include "tervane_core/settings/launcher_settings.hpp"

#include <fmt/format.h>

namespace tervane_core::settings {

using tervane_json::Default;
using tervane_json::DefaultFields;
using tervane_json::Enumeration;
using tervane_json::KeepEmpty;
using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::SkipDefault;
using tervane_json::Tag;
using tervane_json::WriteNull;

// The uuid identifies a signed-in account, so its key survives a change of name. A third-party key
// also carries the server, which keeps equal uuids on two servers apart: uuid "ab" on "s" gives
// "ali:ab@s". An entry that lacks a part its kind needs falls back to the plain name, as offline
// ones do. Saved selections are compared with this text, so a new format would no longer match
// them.
std::string AccountEntry::key() const {
  if (kind == AccountKind::Microsoft && uuid) return fmt::format("msa:{}", *uuid);
  if (kind == AccountKind::ThirdParty && uuid && server) {
    return fmt::format("ali:{}@{}", *uuid, *server);
  }
  return name;
}

// A stored uuid wins for each kind of account, offline included. One that does not parse is an
// error and does not fall back to the id made from the name.
std::expected<accounts::ProfileId, accounts::ProfileError> AccountEntry::profile_id() const {
  if (uuid) return accounts::ProfileId::parse(*uuid);
  return accounts::ProfileId::offline(name);
}

std::expected<accounts::OfflineProfile, accounts::ProfileError> AccountEntry::profile() const {
  std::optional<accounts::ProfileId> id;
  // `id` stays empty just when no uuid is stored. A malformed one returns its error here, so
  // `with_id` cannot mistake it for an absent one.
  if (uuid) {
    auto parsed = accounts::ProfileId::parse(*uuid);
    if (!parsed) return std::unexpected(parsed.error());
    id = *parsed;
  }
  return accounts::OfflineProfile::with_id(name, id);
}

// `prefer_mirrors` counts only while `download_source` is absent. It chooses between the two mixed
// orders, so `OfficialOnly` takes an explicit choice.
DownloadSourcePreference LauncherSettings::effective_download_source() const noexcept {
  if (download_source) return *download_source;
  return prefer_mirrors ? DownloadSourcePreference::MirrorFirst : DownloadSourcePreference::OfficialFirst;
}

// Builds the key of each entry in turn and returns the first match, so of two offline entries
// named "Steve" the later one is not reachable by key. The pointer leads into `accounts` and is
// valid only until that vector changes.
const AccountEntry* LauncherSettings::account(std::string_view key) const noexcept {
  for (const auto& entry : accounts) {
    if (entry.key() == key) return &entry;
  }
  return nullptr;
}

// Null means either that nothing is selected or that the selected key matches no entry, for
// instance after the account was removed.
const AccountEntry* LauncherSettings::selected() const noexcept {
  return selected_account ? account(*selected_account) : nullptr;
}

// The strings belong to the file format: an enumerator can be renamed freely, but a changed string
// no longer matches settings already saved.
Enumeration<AccountKind> json_enum(Tag<AccountKind>) {
  return {"enum AccountKind",
          {{AccountKind::Offline, "offline"},
           {AccountKind::Microsoft, "microsoft"},
           {AccountKind::ThirdParty, "third_party"}}};
}

Enumeration<DownloadSourcePreference> json_enum(Tag<DownloadSourcePreference>) {
  return {"enum DownloadSourcePreference",
          {{DownloadSourcePreference::OfficialOnly, "official_only"},
           {DownloadSourcePreference::OfficialFirst, "official_first"},
           {DownloadSourcePreference::MirrorFirst, "mirror_first"}}};
}

Enumeration<JavaSource> json_enum(Tag<JavaSource>) {
  return {"enum JavaSource", {{JavaSource::Mojang, "mojang"}, {JavaSource::OracleGraalVm, "oracle_graal_vm"}}};
}

// `kind`, `uuid`, `server` and `name` feed `key`, so they must come back from the JSON unchanged
// for a saved `selected_account` to find its entry.
Record<AccountEntry> json_record(Tag<AccountEntry>) {
  return Record<AccountEntry>("struct AccountEntry", ObjectOnly)
      .field("name", &AccountEntry::name)
      .field("uuid", &AccountEntry::uuid)
      .field("kind", &AccountEntry::kind, Default | SkipDefault)
      .field("needs_sign_in", &AccountEntry::needs_sign_in, Default | SkipDefault)
      .field("server", &AccountEntry::server)
      .field("login", &AccountEntry::login)
      .field("skin", &AccountEntry::skin);
}

Record<AuthServerEntry> json_record(Tag<AuthServerEntry>) {
  return Record<AuthServerEntry>("struct AuthServerEntry", ObjectOnly)
      .field("url", &AuthServerEntry::url)
      .field("name", &AuthServerEntry::name)
      .field("non_email_login", &AuthServerEntry::non_email_login, Default | SkipDefault);
}

Record<MirrorRule> json_record(Tag<MirrorRule>) {
  return Record<MirrorRule>("struct MirrorRule", ObjectOnly)
      .field("official_prefix", &MirrorRule::official_prefix)
      .field("mirror_prefix", &MirrorRule::mirror_prefix);
}

// Names are given as text beside the member pointers, so renaming a member leaves the JSON alone,
// and a new member needs its own line here. `download_source` is listed apart from
// `prefer_mirrors` because `effective_download_source` must tell an absent choice from a made one.
Record<LauncherSettings> json_record(Tag<LauncherSettings>) {
  return Record<LauncherSettings>("struct LauncherSettings", DefaultFields | ObjectOnly)
      .field("schema", &LauncherSettings::schema)
      .field("plugins", &LauncherSettings::plugins, KeepEmpty)
      .field("default_max_memory_mb", &LauncherSettings::default_max_memory_mb, WriteNull)
      .field("default_min_memory_mb", &LauncherSettings::default_min_memory_mb, WriteNull)
      .field("extra_java_roots", &LauncherSettings::extra_java_roots, KeepEmpty)
      .field("mirrors", &LauncherSettings::mirrors, KeepEmpty)
      .field("prefer_mirrors", &LauncherSettings::prefer_mirrors)
      .field("download_source", &LauncherSettings::download_source)
      .field("accounts", &LauncherSettings::accounts, KeepEmpty)
      .field("auth_servers", &LauncherSettings::auth_servers, KeepEmpty)
      .field("selected_account", &LauncherSettings::selected_account, WriteNull)
      .field("current_instance", &LauncherSettings::current_instance, WriteNull)
      .field("preferences", &LauncherSettings::preferences)
      .field("download_concurrency", &LauncherSettings::download_concurrency, WriteNull)
      .field("disabled_java", &LauncherSettings::disabled_java, KeepEmpty)
      .field("java_source", &LauncherSettings::java_source)
      .field("auto_install_java", &LauncherSettings::auto_install_java)
      .field("auto_update", &LauncherSettings::auto_update)
      .field("auto_download_block_assets", &LauncherSettings::auto_download_block_assets)
      .field("launch", &LauncherSettings::launch)
      .field("release_notes_seen", &LauncherSettings::release_notes_seen)
      .field("terms_accepted", &LauncherSettings::terms_accepted);
}

}  // namespace tervane_core::settings
