/*
 * Keeps the launcher's settings in memory in step with their file. `open()` loads the document;
 * the setters check their input where it needs checking, then pass an edit to `change()` or an
 * edited copy to `save()`. `save()` writes the file first, replaces `current_` only on success,
 * and then tells the context hub, if there is one, what differs. The methods that add accounts
 * refuse a profile id already in use, and those that remove accounts move the selection on.
 * `source_chain()` turns the stored mirror rules into an ordered chain of download sources.
 */
#include "tervane_core/settings/settings_store.hpp"

#include <algorithm>

#include "tervane_core/settings/mirror_presets.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::settings {
namespace {

using accounts::ProfileId;
using tervane_transfer::SourceProvider;

// The account's profile id; none when its stored uuid does not parse, so such an entry is
// passed over by the duplicate checks.
std::optional<ProfileId> profile_id_of(const AccountEntry& account) {
  // Without a stored uuid the id follows from the name, so such an account still takes part in the
  // duplicate checks.
  if (!account.uuid) return ProfileId::offline(account.name);
  auto parsed = ProfileId::parse(*account.uuid);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// Looks at accounts of every kind. One without a readable id yields an empty optional, which
// equals no id.
bool profile_id_used(const std::vector<AccountEntry>& accounts, const ProfileId& id) {
  return std::any_of(accounts.begin(), accounts.end(), [&](const AccountEntry& a) { return profile_id_of(a) == id; });
}

// The selection to fall back on after a removal; none for an empty list, which clears the
// selection.
std::optional<std::string> first_key(const std::vector<AccountEntry>& accounts) {
  if (accounts.empty()) return std::nullopt;
  return accounts.front().key();
}

bool blank(std::string_view text) { return tervane_text::trim(text).empty(); }

// Folds only A to Z and compares other bytes exactly, so "Steve" equals "sTEVE". The sizes are
// compared first because this form of `std::equal` reads as many characters from `b` as `a` has.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::size_t mirror_concurrency = 16;

AccountEntry new_account(std::string_view name, std::optional<std::string> uuid, AccountKind kind) {
  AccountEntry entry;
  entry.name = std::string(name);
  entry.uuid = std::move(uuid);
  entry.kind = kind;
  return entry;
}

}  // namespace

// A load that fails comes back as a storage error and no store is made.
SettingsResult<SettingsStore> SettingsStore::open(const storage::Layout& layout, Endpoints endpoints) {
  auto path = layout.settings();
  auto loaded = storage::persist::load<LauncherSettings>(path, settings_schema);
  if (!loaded) return std::unexpected(SettingsError::storage(std::move(loaded.error())));
  return SettingsStore(std::move(path), std::move(loaded->document), std::move(loaded->recovery), std::move(endpoints));
}

namespace {

// Paths compare component by component, so "a/b" and "a//b" are the same folder.
bool same_paths(const std::vector<std::filesystem::path>& a, const std::vector<std::filesystem::path>& b) {
  // With both ends given, lists of different length are unequal. Order counts too: the same
  // folders in another order are a change.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.compare(y) == 0; });
}

}  // namespace

// The two ids are passed on as they are now, the rest as flags. Choosing another account raises
// `accounts` even when the list is the same. `now` comes first; with the arguments swapped, the
// old ids would be announced.
context::SettingsChange context_change(const LauncherSettings& now, const LauncherSettings& before) {
  return context::SettingsChange{
      .current_instance = now.current_instance,
      .selected_account = now.selected_account,
      .accounts = now.accounts != before.accounts || now.selected_account != before.selected_account ||
                  now.auth_servers != before.auth_servers,
      .java = !same_paths(now.extra_java_roots, before.extra_java_roots) ||
              !same_paths(now.disabled_java, before.disabled_java) || now.java_source != before.java_source ||
              now.auto_install_java != before.auto_install_java,
      .plugins = now.plugins != before.plugins,
  };
}

// Saves made before this call are not announced, and the call itself announces nothing.
void SettingsStore::publish_to(context::ContextHub hub) { hub_ = std::move(hub); }

SettingsResult<> SettingsStore::save(LauncherSettings next) {
  // The disk goes first: when the write fails, `current_` is unchanged and the hub hears nothing.
  if (auto saved = storage::persist::save(path_, next, settings_schema); !saved) {
    return std::unexpected(SettingsError::storage(std::move(saved.error())));
  }
  // After the swap `next` holds the old settings, which the comparison below takes as `before`.
  std::swap(current_, next);
  if (hub_) {
    auto change = context_change(current_, next);
    if (announcer_) {
      // The posted work owns its hub copy and the change, so it does not reach back into the store
      // when it runs.
      announcer_->post([hub = *hub_, change = std::move(change)]() mutable { hub.settings_saved(change); });
    } else {
      // Without an announcer the hub is told before `save()` returns.
      hub_->settings_saved(change);
    }
  }
  return {};
}

SettingsResult<tervane_transfer::SourceChain> SettingsStore::source_chain() const {
  std::vector<std::shared_ptr<const SourceProvider>> user;
  std::vector<std::shared_ptr<const SourceProvider>> fallback;
  auto order = current_.effective_download_source();
  // Official only skips the rules altogether, so an empty prefix among them is no error then.
  if (order != DownloadSourcePreference::OfficialOnly) {
    for (const auto& rule : current_.mirrors) {
      // Rules may come from the settings file without having passed `set_mirror_rules()`, so empty
      // prefixes are refused here as well.
      if (rule.official_prefix.empty() || rule.mirror_prefix.empty()) {
        return std::unexpected(SettingsError::empty_mirror_prefix());
      }
      auto mirror = tervane_transfer::PrefixMirror::create(rule.official_prefix, rule.mirror_prefix);
      if (!mirror) return std::unexpected(SettingsError::empty_mirror_prefix());
      auto provider = mirror->with_maximum_concurrency(mirror_concurrency);
      // A mirror on the user's own disk may hand out `file` URLs; every other mirror stays
      // held to http and https.
      if (tervane_transfer::url_scheme(rule.mirror_prefix) == "file") provider = provider.as_local();
      auto shared = std::make_shared<const tervane_transfer::PrefixMirror>(std::move(provider));
      (is_fallback_rule(rule, endpoints_) ? fallback : user).push_back(std::move(shared));
    }
  }
  // With user mirrors A and B and a fallback F, mirror first gives A, B, official, F; otherwise
  // the chain is official, A, B, F. Under official only both lists are empty and the official
  // source stands alone. Fallback mirrors come last in either order.
  std::vector<std::shared_ptr<const SourceProvider>> providers;
  auto official = std::make_shared<const tervane_transfer::OfficialSource>();
  if (order == DownloadSourcePreference::MirrorFirst) {
    providers = std::move(user);
    providers.push_back(official);
  } else {
    providers.push_back(official);
    providers.insert(providers.end(), user.begin(), user.end());
  }
  providers.insert(providers.end(), fallback.begin(), fallback.end());
  auto chain = tervane_transfer::SourceChain::create(std::move(providers));
  // The official source is always there, so the chain is never empty.
  return std::move(*chain);
}

SettingsResult<> SettingsStore::set_memory(std::optional<std::uint32_t> minimum_mb,
                                           std::optional<std::uint32_t> maximum_mb) {
  if (auto valid = validate_memory(minimum_mb, maximum_mb); !valid) return valid;
  // Both limits go in one edit, so a new minimum is never stored beside an old maximum it was not
  // checked against.
  return change([&](LauncherSettings& s) {
    s.default_min_memory_mb = minimum_mb;
    s.default_max_memory_mb = maximum_mb;
  });
}

SettingsResult<> SettingsStore::set_plugin(std::string_view id, PluginState state) {
  // Adds the id when it is new, and otherwise replaces its whole state.
  return change([&](LauncherSettings& s) { s.plugins[std::string(id)] = std::move(state); });
}

SettingsResult<> SettingsStore::accept_terms() {
  if (current_.terms_agreed()) return {};
  return change([](LauncherSettings& s) { s.terms_accepted = 1; });
}

SettingsResult<> SettingsStore::remove_account(std::string_view key) {
  // The removal is done on a copy, so an unknown key returns with `current_` as it was.
  LauncherSettings next = current_;
  auto removed = std::erase_if(next.accounts, [&](const AccountEntry& a) { return a.key() == key; });
  if (removed == 0) return std::unexpected(SettingsError::no_account(std::string(key)));
  // Only removing the selected account moves the selection: with A and B stored and A selected,
  // removing A selects B, and removing B leaves A.
  if (next.selected_account == key) next.selected_account = first_key(next.accounts);
  return save(std::move(next));
}

SettingsResult<> SettingsStore::select_account(std::string_view key) {
  if (!current_.account(key)) return std::unexpected(SettingsError::no_account(std::string(key)));
  return change([&](LauncherSettings& s) { s.selected_account = std::string(key); });
}

SettingsResult<> SettingsStore::set_java_roots(std::vector<std::filesystem::path> roots) {
  return change([&](LauncherSettings& s) { s.extra_java_roots = std::move(roots); });
}

SettingsResult<> SettingsStore::add_auth_server(AuthServerEntry server) {
  // The built-in server is always offered and never stored.
  if (server.url == endpoints_.little_skin_api_root()) return {};
  return change([&](LauncherSettings& s) {
    // The url identifies a server: adding a known one replaces its entry in place and keeps its
    // position in the list.
    auto found = std::find_if(s.auth_servers.begin(), s.auth_servers.end(),
                              [&](const AuthServerEntry& e) { return e.url == server.url; });
    if (found != s.auth_servers.end()) {
      *found = std::move(server);
    } else {
      s.auth_servers.push_back(std::move(server));
    }
  });
}

SettingsResult<> SettingsStore::set_auto_update(bool on) {
  return change([&](LauncherSettings& s) { s.auto_update = on; });
}

SettingsResult<> SettingsStore::set_java_source(JavaSource source) {
  return change([&](LauncherSettings& s) { s.java_source = source; });
}

SettingsResult<> SettingsStore::set_preferences(Preferences preferences) {
  return change([&](LauncherSettings& s) { s.preferences = std::move(preferences); });
}

SettingsResult<> SettingsStore::set_account_skin(std::string_view key, std::optional<SkinChoice> skin) {
  // Only offline accounts match, so the key of any other kind is answered with `no_account`.
  auto offline_with_key = [&](const AccountEntry& a) { return a.kind == AccountKind::Offline && a.key() == key; };
  auto found = std::find_if(current_.accounts.begin(), current_.accounts.end(), offline_with_key);
  if (found == current_.accounts.end()) return std::unexpected(SettingsError::no_account(std::string(key)));
  if (found->skin == skin) return {};
  // `found` points into `current_.accounts`, so the edit uses a position, which also fits the
  // record it receives as `s`.
  auto index = static_cast<std::size_t>(found - current_.accounts.begin());
  return change([&](LauncherSettings& s) { s.accounts[index].skin = std::move(skin); });
}

SettingsResult<> SettingsStore::set_mirror_rules(std::vector<MirrorRule> rules) {
  // The whole list is checked before the edit: one prefix that is empty or only whitespace refuses
  // all of it, and the old rules stay.
  for (const auto& rule : rules) {
    if (blank(rule.official_prefix) || blank(rule.mirror_prefix)) {
      return std::unexpected(SettingsError::empty_mirror_prefix());
    }
  }
  return change([&](LauncherSettings& s) { s.mirrors = std::move(rules); });
}

SettingsResult<> SettingsStore::set_disabled_java(std::vector<std::filesystem::path> paths) {
  return change([&](LauncherSettings& s) { s.disabled_java = std::move(paths); });
}

SettingsResult<> SettingsStore::set_needs_sign_in(std::string_view key, bool needs) {
  auto found = std::find_if(current_.accounts.begin(), current_.accounts.end(),
                            [&](const AccountEntry& a) { return a.key() == key; });
  if (found == current_.accounts.end()) return std::unexpected(SettingsError::no_account(std::string(key)));
  // A flag that already has this value counts as success, with no edit made.
  if (found->needs_sign_in == needs) return {};
  auto index = static_cast<std::size_t>(found - current_.accounts.begin());
  return change([&](LauncherSettings& s) { s.accounts[index].needs_sign_in = needs; });
}

SettingsResult<std::string> SettingsStore::sign_in_microsoft(const ProfileId& id, std::string_view name) {
  auto compact = id.compact();
  LauncherSettings next = current_;
  // Signing in again finds the account by its id, not its name, so a player who was renamed keeps
  // the same entry and gets the new name.
  auto found = std::find_if(next.accounts.begin(), next.accounts.end(), [&](const AccountEntry& a) {
    return a.kind == AccountKind::Microsoft && a.uuid == compact;
  });
  if (found != next.accounts.end()) {
    found->name = std::string(name);
    found->needs_sign_in = false;
  } else {
    // Checked only for a new entry, since an account signing in again would match its own id.
    // Accounts of other kinds count here too.
    if (profile_id_used(next.accounts, id)) return std::unexpected(SettingsError::profile_id_in_use(compact));
    next.accounts.push_back(new_account(name, compact, AccountKind::Microsoft));
  }
  auto key = "msa:" + compact;
  // The first account becomes the selected one; an existing choice is kept.
  if (!next.selected_account) next.selected_account = key;
  if (auto saved = save(std::move(next)); !saved) return std::unexpected(std::move(saved.error()));
  return key;
}

SettingsResult<std::vector<std::string>> SettingsStore::remove_auth_server(std::string_view url) {
  LauncherSettings next = current_;
  auto removed = std::erase_if(next.auth_servers, [&](const AuthServerEntry& e) { return e.url == url; });
  if (removed == 0) return std::unexpected(SettingsError::no_auth_server(std::string(url)));
  std::vector<std::string> keys;
  // The server's accounts go with it. The predicate runs once for each account, so each removed
  // key is collected once, before its entry is gone.
  std::erase_if(next.accounts, [&](const AccountEntry& a) {
    if (a.kind != AccountKind::ThirdParty || a.server != url) return false;
    keys.push_back(a.key());
    return true;
  });
  // If the selected account was among those removed, the first one left takes over, or none.
  if (next.selected_account && std::find(keys.begin(), keys.end(), *next.selected_account) != keys.end()) {
    next.selected_account = first_key(next.accounts);
  }
  // Server, accounts and selection are saved as one record, and the keys are returned only once
  // that has succeeded.
  if (auto saved = save(std::move(next)); !saved) return std::unexpected(std::move(saved.error()));
  return keys;
}

SettingsResult<> SettingsStore::add_offline_account(std::string_view name, std::optional<std::string_view> profile_id) {
  std::optional<ProfileId> given;
  // A blank id counts as not given; any other text must parse.
  if (profile_id && !blank(*profile_id)) {
    auto parsed = ProfileId::parse(*profile_id);
    if (!parsed) return std::unexpected(SettingsError::profile(parsed.error()));
    given = *parsed;
  }
  auto profile = accounts::OfflineProfile::with_id(name, given);
  if (!profile) return std::unexpected(SettingsError::profile(profile.error()));
  for (const auto& a : current_.accounts) {
    // Names clash only among offline accounts, whatever their case: "steve" is refused beside
    // "Steve", while a Microsoft account of that name does not stand in the way.
    if (a.kind == AccountKind::Offline && equal_ignoring_ascii_case(a.name, profile->name)) {
      return std::unexpected(SettingsError::account_exists(profile->name));
    }
  }
  if (profile_id_used(current_.accounts, profile->id)) {
    return std::unexpected(SettingsError::profile_id_in_use(profile->id.compact()));
  }
  return change([&](LauncherSettings& s) {
    // Only an id the user gave is stored. Without one the uuid stays unset, and `profile_id_of()`
    // derives the id from the name again.
    auto entry =
        new_account(profile->name, given ? std::optional(given->compact()) : std::nullopt, AccountKind::Offline);
    // The key is taken before the entry is moved into the list.
    if (!s.selected_account) s.selected_account = entry.key();
    s.accounts.push_back(std::move(entry));
  });
}

SettingsResult<> SettingsStore::set_download_source(DownloadSourcePreference source) {
  return change([&](LauncherSettings& s) {
    s.download_source = source;
    // Both fields describe the same choice and have to change together: the flag is true for
    // mirror first and false for every other source.
    s.prefer_mirrors = source == DownloadSourcePreference::MirrorFirst;
  });
}

SettingsResult<> SettingsStore::set_launch_defaults(const LaunchTuning& tuning) {
  // Validation sees the normalized values, and those same values are stored, not the ones passed
  // in.
  auto normalized = tuning.normalized();
  if (auto problem = normalized.validate()) return std::unexpected(SettingsError::tuning(std::move(*problem)));
  return change([&](LauncherSettings& s) { s.launch = std::move(normalized); });
}

SettingsResult<std::string> SettingsStore::sign_in_third_party(std::string_view server_url, const ProfileId& id,
                                                               std::string_view name, std::string_view login) {
  auto compact = id.compact();
  LauncherSettings next = current_;
  // The server is part of the match. The same id from a second server is therefore not a renewed
  // sign-in, and the duplicate check below refuses it while the first account's uuid can be read.
  auto found = std::find_if(next.accounts.begin(), next.accounts.end(), [&](const AccountEntry& a) {
    return a.kind == AccountKind::ThirdParty && a.uuid == compact && a.server == server_url;
  });
  if (found != next.accounts.end()) {
    found->name = std::string(name);
    found->login = std::string(login);
    found->needs_sign_in = false;
  } else {
    if (profile_id_used(next.accounts, id)) return std::unexpected(SettingsError::profile_id_in_use(compact));
    auto entry = new_account(name, compact, AccountKind::ThirdParty);
    entry.server = std::string(server_url);
    entry.login = std::string(login);
    next.accounts.push_back(std::move(entry));
  }
  // The server url is part of the key, unlike the Microsoft key, which holds the id alone.
  auto key = "ali:" + compact + "@" + std::string(server_url);
  if (!next.selected_account) next.selected_account = key;
  if (auto saved = save(std::move(next)); !saved) return std::unexpected(std::move(saved.error()));
  return key;
}

SettingsResult<> SettingsStore::set_current_instance(std::optional<std::string> id) {
  // Choosing the current instance again makes no edit; none clears the choice.
  if (current_.current_instance == id) return {};
  return change([&](LauncherSettings& s) { s.current_instance = std::move(id); });
}

SettingsResult<> SettingsStore::set_auto_install_java(bool on) {
  return change([&](LauncherSettings& s) { s.auto_install_java = on; });
}

SettingsResult<> SettingsStore::set_release_notes_seen(std::string_view version) {
  if (current_.release_notes_seen == version) return {};
  return change([&](LauncherSettings& s) { s.release_notes_seen = std::string(version); });
}

SettingsResult<> SettingsStore::set_download_concurrency(std::optional<std::uint32_t> count) {
  // None passes unchecked and clears the stored count, while 0 is refused.
  if (count && (*count < 1 || *count > max_download_concurrency)) {
    return std::unexpected(SettingsError::download_concurrency());
  }
  return change([&](LauncherSettings& s) { s.download_concurrency = count; });
}

SettingsResult<> SettingsStore::set_auto_download_block_assets(bool on) {
  return change([&](LauncherSettings& s) { s.auto_download_block_assets = on; });
}

}  // namespace tervane_core::settings
