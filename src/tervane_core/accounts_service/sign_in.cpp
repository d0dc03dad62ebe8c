/*
 * Signs Microsoft accounts in, renews and stores their tokens, and gives launches a session, while
 * also keeping the lists of accounts and sign-in servers. An account lives in two places under one
 * key: its entry in settings_ and its tokens in credentials_. Code here that changes stored tokens
 * holds the key's lock from session_locks_, because a renewal spends the old refresh token and a
 * late write could bring back a removed account's secrets. Where both are needed at once, that
 * lock is taken before the settings lock, which is held for a single call at a time.
 */
#include "tervane_core/accounts_service/sign_in.hpp"

#include <condition_variable>
#include <thread>

#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"

namespace tervane_core::accounts_service {

namespace tt = tervane_transfer;
using settings::AccountEntry;
using settings::AccountKind;

// Members are initialised in the order the class declares them, not the order of this list, so
// options_ must be declared before credentials_. The fallback reads options_ because the parameter
// has been moved from.
Accounts::Accounts(std::shared_ptr<settings::SharedSettings> settings, network::Network network, storage::Layout layout,
                   AccountsOptions options)
    : network_(std::move(network)),
      layout_(std::move(layout)),
      options_(std::move(options)),
      settings_(std::move(settings)),
      credentials_(options_.credentials ? options_.credentials : std::make_shared<accounts::SystemCredentials>()) {}

void Accounts::set_appearance(std::shared_ptr<AppearanceLink> appearance) {
  tervane_runtime::MutexLock lock(appearance_mutex_);
  appearance_ = std::move(appearance);
}

std::uint64_t Accounts::now() const { return options_.now ? options_.now() : clock::now(); }

accounts::microsoft::MicrosoftClient Accounts::microsoft_client() const {
  // The client may outlive this call on the executor (an abandoned login): it holds no `this`.
  std::function<std::uint64_t()> seconds = options_.now ? options_.now : [] { return clock::now(); };
  accounts::microsoft::MicrosoftClient client(*network_.transport(), options_.endpoints, std::move(seconds));
  if (options_.sleep) client.sleep = options_.sleep;
  client.request_limit = options_.request_limit;
  return client;
}

accounts::yggdrasil::YggdrasilClient Accounts::third_party_client(std::string_view api_root) const {
  accounts::yggdrasil::YggdrasilClient client(*network_.transport(), api_root);
  client.request_limit = options_.request_limit;
  return client;
}

// --- Servers ---

std::vector<accounts::yggdrasil::AuthServer> Accounts::auth_servers() {
  const auto copy = settings_->snapshot();
  // The built-in server comes first, so auth_server returns it when a settings entry has the same
  // address.
  std::vector<accounts::yggdrasil::AuthServer> servers{accounts::yggdrasil::little_skin(options_.endpoints)};
  for (const auto& entry : copy.auth_servers) {
    servers.push_back({entry.url, entry.name, {}, entry.non_email_login});
  }
  return servers;
}

std::optional<accounts::yggdrasil::AuthServer> Accounts::auth_server(std::string_view address) {
  for (auto& server : auth_servers()) {
    if (server.address == address) return std::move(server);
  }
  return std::nullopt;
}

Result<void> Accounts::add_auth_server(const accounts::yggdrasil::AuthServer& server) {
  auto added = settings_->lock()->add_auth_server({server.address, server.name, server.non_email_login});
  if (!added) return std::unexpected(ServiceError(std::move(added.error())));
  return {};
}

Result<void> Accounts::remove_auth_server(std::string_view address) {
  // The settings lock is released at the end of this statement, before any session lock is taken.
  // Holding it would risk a deadlock with microsoft_session, which takes the settings lock while
  // it holds a session lock.
  auto keys = settings_->lock()->remove_auth_server(address);
  if (!keys) return std::unexpected(ServiceError(std::move(keys.error())));
  for (const auto& key : *keys) {
    // After a session of the account still in flight, which would store its tokens again.
    const auto session_lock = session_locks_.for_key(key);
    tervane_runtime::MutexLock session(*session_lock);
    if (auto erased = credentials_->erase(key); !erased) return std::unexpected(ServiceError(erased.error()));
  }
  return {};
}

// --- Accounts ---

Result<void> Accounts::add_account(std::string_view name, std::optional<accounts::ProfileId> id) {
  std::optional<std::string> compact;
  if (id) compact = id->compact();
  auto added =
      settings_->lock()->add_offline_account(name, compact ? std::optional<std::string_view>(*compact) : std::nullopt);
  if (!added) return std::unexpected(ServiceError(std::move(added.error())));
  return {};
}

void Accounts::flag_sign_in(std::string_view key) { (void)settings_->lock()->set_needs_sign_in(key, true); }

void Accounts::clear_flag(std::string_view key) { (void)settings_->lock()->set_needs_sign_in(key, false); }

namespace {

std::optional<AccountEntry> find_account(settings::SharedSettings& shared, std::string_view key) {
  const auto copy = shared.snapshot();
  for (const auto& entry : copy.accounts) {
    if (entry.key() == key) return entry;
  }
  return std::nullopt;
}

}  // namespace

Result<void> Accounts::remove_account(std::string_view key) {
  // A session of this account in flight would store its renewed tokens after the entry was
  // deleted, keeping the secrets of a removed account: the removal waits for it.
  const auto session_lock = session_locks_.for_key(key);
  tervane_runtime::MutexLock session(*session_lock);
  // Read before the removal, since the kind and the server are still needed afterwards to sign
  // out.
  const auto entry = find_account(*settings_, key);
  if (auto removed = settings_->lock()->remove_account(key); !removed) {
    return std::unexpected(ServiceError(std::move(removed.error())));
  }
  {
    tervane_runtime::MutexLock lock(appearance_mutex_);
    if (appearance_) appearance_->forget(key);
  }
  if (!entry || entry->kind == AccountKind::Offline) return {};
  // The sign-out loads the tokens from credentials_, so it has to run before the erase.
  if (entry->kind == AccountKind::ThirdParty) sign_out_third_party(*entry);
  if (auto erased = credentials_->erase(key); !erased) return std::unexpected(ServiceError(erased.error()));
  return {};
}

// Best effort: an entry without a server, a missing or unreadable login and a failed request all
// simply return, and remove_account goes on to erase the tokens.
void Accounts::sign_out_third_party(const AccountEntry& entry) {
  if (!entry.server) return;
  auto stored = accounts::StoredYggdrasil::load(*credentials_, entry.key());
  if (!stored || !*stored) return;
  // A silent server must not hold the removal: the request is abandoned at the limit.
  tt::CancellationToken abandon;
  tt::CancellationToken done;
  // The thread gets copies of the two tokens and relies on copies sharing their state, so that
  // cancelling its copy reaches the request. If done is not cancelled within the limit, the sleep
  // elapses and the request is abandoned.
  std::jthread watchdog([abandon, done, limit = options_.sign_out_limit]() mutable {
    if (done.sleep_for(limit) == tt::CancellationToken::Sleep::Elapsed) abandon.cancel();
  });
  auto client = third_party_client(*entry.server);
  (void)client.invalidate((*stored)->access_token, (*stored)->client_token, &abandon);
  // Must come before the end of the function: the jthread's destructor joins, and the sleep does
  // not look at a stop token, so without this a quick sign-out would still take the whole limit.
  done.cancel();
}

Result<void> Accounts::record_sign_in(std::string_view key,
                                      const std::function<std::expected<void, accounts::AuthError>()>& write,
                                      const std::function<settings::SettingsResult<>()>& record) {
  // What a sign-in of the same account left before: a failed settings write must not cost it.
  // A renewal of the account in between would spend the refresh token read here, so the
  // sign-in is recorded under the account's session lock.
  const auto session_lock = session_locks_.for_key(key);
  tervane_runtime::MutexLock session(*session_lock);
  auto earlier = credentials_->get(key);
  if (!earlier) return std::unexpected(ServiceError(earlier.error()));
  // The tokens go first, so a failure here leaves the settings untouched. If the settings write
  // fails afterwards, the earlier value is put back, or the key is erased when there was none.
  if (auto saved = write(); !saved) return std::unexpected(ServiceError(saved.error()));
  auto recorded = record();
  if (!recorded) {
    if (*earlier) {
      (void)credentials_->set(key, **earlier);
    } else {
      (void)credentials_->erase(key);
    }
    return std::unexpected(ServiceError(std::move(recorded.error())));
  }
  return {};
}

// --- Microsoft ---

Result<std::pair<std::string, std::string>> Accounts::microsoft_sign_in(
    const tt::CancellationToken& cancel, const std::function<void(std::string, std::string)>& show_code) {
  // Asks the store before the player is shown a code, so a store that cannot be read fails at once
  // and not after the whole sign-in.
  if (auto probe = credentials_->get(accounts::credential_probe_key); !probe)
    return std::unexpected(ServiceError(probe.error()));
  const auto client = microsoft_client();
  auto code = client.request_device_code();
  if (!code) return std::unexpected(ServiceError(code.error()));
  if (show_code) show_code(code->user_code, code->verification_uri);
  auto tokens = client.wait_for_sign_in(*code, cancel);
  if (!tokens) return std::unexpected(ServiceError(tokens.error()));

  // The game login is raced against the dialog's token; an abandoned login finishes on the
  // executor with its result dropped, so it owns what it uses.
  auto transport = network_.transport();
  // The job's body never names transport; the shared pointer is captured to keep alive the
  // transport the client was built on. Nothing is captured by reference, since this function may
  // return before the job ends.
  auto login = network::read_unless_cancelled(
      cancel, network_.executor(),
      [transport, client, access = tokens->access_token]() -> Result<accounts::microsoft::MinecraftLogin> {
        auto made = client.minecraft_login(access);
        if (!made) return std::unexpected(ServiceError(made.error()));
        return std::move(*made);
      });
  if (!login) {
    if (login.error().is(ServiceError::Kind::Cancelled)) {
      return std::unexpected(ServiceError(accounts::AuthError(accounts::AuthError::Kind::Cancelled)));
    }
    return std::unexpected(login.error());
  }

  const std::string key = fmt::format("msa:{}", login->id.compact());
  const accounts::StoredLogin stored{tokens->refresh_token, login->access_token, login->expires_at};
  auto recorded = record_sign_in(
      key, [&] { return stored.save(*credentials_, key); },
      [&]() -> settings::SettingsResult<> {
        auto signed_in = settings_->lock()->sign_in_microsoft(login->id, login->name);
        if (!signed_in) return std::unexpected(std::move(signed_in.error()));
        return {};
      });
  if (!recorded) return std::unexpected(recorded.error());
  return std::pair{key, login->name};
}

// Reuses the stored game token if it can; otherwise it refreshes, saves, logs in to the game and
// saves again. The session lock is held throughout, so a second caller for the account waits, then
// loads what the first one stored and, unless it forces a refresh, can reuse it without a request.
Result<accounts::AuthSession> Accounts::microsoft_session(const AccountEntry& entry, bool force_refresh) {
  const std::string key = entry.key();
  const auto session_lock = session_locks_.for_key(key);
  tervane_runtime::MutexLock session(*session_lock);
  auto id = entry.profile_id();
  if (!id || !entry.uuid) return std::unexpected(ServiceError::sign_in_again(entry.name));
  auto stored = accounts::StoredLogin::load(*credentials_, key);
  if (!stored) return std::unexpected(ServiceError(stored.error()));
  if (!*stored) {
    flag_sign_in(key);
    return std::unexpected(ServiceError::sign_in_again(entry.name));
  }
  const accounts::StoredLogin before = **stored;
  // The game token must last more than 300 seconds: at time 1000 an expiry of 1301 is reused,
  // while 1300 is renewed.
  if (!force_refresh && before.expires_at > now() + 300) {
    return accounts::AuthSession::online(entry.name, *id, before.access_token);
  }

  const auto client = microsoft_client();
  auto tokens = client.refresh(before.refresh_token);
  if (!tokens) {
    // Only a refusal that calls for a new sign-in sets the flag. Other errors are passed on and
    // leave the account unflagged for a later try.
    if (tokens.error().kind() == accounts::AuthError::Kind::SignInRequired) {
      flag_sign_in(key);
      return std::unexpected(ServiceError::sign_in_again(entry.name));
    }
    return std::unexpected(ServiceError(tokens.error()));
  }
  // The old refresh token is spent: keep the new one even if the game login fails below.
  const accounts::StoredLogin renewed{tokens->refresh_token, before.access_token, before.expires_at};
  // The new refresh token is stored beside the old access token and its old expiry, so a later
  // call still judges that access token by its own expiry.
  if (auto saved = renewed.save(*credentials_, key); !saved) return std::unexpected(ServiceError(saved.error()));
  auto login = client.minecraft_login(tokens->access_token);
  if (!login) return std::unexpected(ServiceError(login.error()));
  if (login->id != *id) {
    flag_sign_in(key);
    return std::unexpected(ServiceError::sign_in_again(entry.name));
  }
  const accounts::StoredLogin fresh{tokens->refresh_token, login->access_token, login->expires_at};
  if (auto saved = fresh.save(*credentials_, key); !saved) return std::unexpected(ServiceError(saved.error()));
  if (login->name != entry.name) {
    (void)settings_->lock()->sign_in_microsoft(*id, login->name);
  } else {
    clear_flag(key);
  }
  return accounts::AuthSession::online(login->name, *id, login->access_token);
}

// --- Launches ---

Result<accounts::AuthSession> Accounts::session_for(const AccountEntry& entry) {
  switch (entry.kind) {
    case AccountKind::Microsoft: return microsoft_session(entry, false);
    case AccountKind::ThirdParty: return third_party_session(entry, false);
    case AccountKind::Offline: break;
  }
  if (entry.skin) {
    std::shared_ptr<AppearanceLink> appearance;
    {
      // Only the pointer is copied under the lock. The call runs without it, so a slow one does
      // not block set_appearance, and the copy keeps the link alive if it is replaced meanwhile.
      tervane_runtime::MutexLock lock(appearance_mutex_);
      appearance = appearance_;
    }
    if (appearance) return appearance->offline_skin_session(entry);
  }
  auto profile = entry.profile();
  if (!profile) return std::unexpected(ServiceError(settings::SettingsError::profile(profile.error())));
  auto session = profile->session();
  if (entry.skin) {
    return std::move(session).with_notes({"the skin was not loaded: the appearance service is not running"});
  }
  return session;
}

Result<void> Accounts::refresh_account(std::string_view key) {
  const auto entry = find_account(*settings_, key);
  if (!entry) return std::unexpected(ServiceError(settings::SettingsError::no_account(std::string(key))));
  // A placeholder: the cases that do not return overwrite it. Only success or failure is reported,
  // as microsoft_session has already stored the renewed tokens.
  Result<accounts::AuthSession> session = accounts::AuthSession{};
  switch (entry->kind) {
    case AccountKind::Offline: return {};
    case AccountKind::Microsoft: session = microsoft_session(*entry, true); break;
    case AccountKind::ThirdParty: session = third_party_session(*entry, true); break;
  }
  if (!session) return std::unexpected(session.error());
  return {};
}

void Accounts::check_injector_update(const tt::SourceChain& chain, const std::filesystem::path& folder) {
  // exchange returns the previous value, so exactly one of several concurrent callers goes on. The
  // flag is set before the outcome is known, so calling this again does not repeat a failed check.
  if (injector_checked_.exchange(true)) return;
  // The job owns copies of what it uses and no copy of the network handle: the handle's
  // executor must never be released by one of its own jobs.
  auto fetcher = network_.fetcher();
  auto transport = fetcher.transport;
  auto budget = fetcher.budget;
  (void)network_.executor().start([transport, budget, chain, endpoints = options_.endpoints, folder] {
    auto engine = tt::TransferEngine::with_budget(transport, budget);
    (void)injector::update(engine, chain, endpoints, folder);
  });
}

// Gives at most one entry: token abc with uuid 123 yields abc, while an empty token, or one equal
// to the uuid, yields an empty list.
std::vector<std::string> launch_secrets(const accounts::AuthSession& session) {
  // An offline session's token is its own profile id, which is no secret.
  if (session.access_token.empty() || session.access_token == session.uuid) return {};
  return {session.access_token};
}

}  // namespace tervane_core::accounts_service
