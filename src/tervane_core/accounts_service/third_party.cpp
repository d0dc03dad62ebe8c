/*
 * Signs players in at authentication servers and makes the sessions that launches use there. A
 * sign-in ends in one common last step, reached directly, after a refresh that binds the only
 * character, or through a numbered pending entry once the user has chosen. Neither the keyring nor
 * the settings change before that step. A session starts from the stored tokens under the
 * account's session lock, renews and saves them when needed, and then gathers the agent and the
 * server's metadata.
 */
#include "tervane_core/accounts_service/third_party.hpp"

#include <future>

#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::accounts_service {

namespace third_party {

// A fixed token is returned without touching the random source. When randomness fails, the sign-in
// ends with an error instead of going on with a predictable token.
Result<std::string> random_client_token(const std::optional<std::string>& fixed, RandomSource& random) {
  if (fixed) return *fixed;
  auto token = random.hex(16);
  if (!token) {
    return std::unexpected(ServiceError(accounts::yggdrasil::YggdrasilError::unreachable(
        fmt::format("no source of randomness: {}", token.error().message))));
  }
  return std::move(*token);
}

// An id 0123…cdef at server S gives "ali:0123…cdef@S". The same character at two servers therefore
// has two keys, and the address enters the key exactly as written.
std::string account_key(const accounts::ProfileId& id, std::string_view server) {
  return fmt::format("ali:{}@{}", id.compact(), server);
}

}  // namespace third_party

namespace {

constexpr std::string_view forbidden = "ForbiddenOperationException";

// Both the kind and the exact error name must match. Other failures, such as an unreachable
// server, say nothing about the password or tokens, so they must not flag an account.
bool is_forbidden(const accounts::yggdrasil::YggdrasilError& error) {
  return error.kind() == accounts::yggdrasil::YggdrasilError::Kind::Refused && error.text() == forbidden;
}

ServiceError client_error(accounts::yggdrasil::YggdrasilError error) { return ServiceError(std::move(error)); }

}  // namespace

Result<ThirdPartySignIn> Accounts::third_party_sign_in(std::string_view server, std::string_view login,
                                                       std::string_view password) {
  auto found = auth_server(server);
  if (!found) return std::unexpected(ServiceError(settings::SettingsError::no_auth_server(std::string(server))));
  // Only whether the keyring answers matters here, not the value. An unusable keyring ends the
  // sign-in before the password is sent.
  if (auto probe = credentials_->get(accounts::credential_probe_key); !probe)
    return std::unexpected(ServiceError(probe.error()));
  auto client_token = third_party::random_client_token(options_.client_token);
  if (!client_token) return std::unexpected(client_token.error());

  auto client = third_party_client(found->address);
  auto session = client.authenticate(login, password, *client_token);
  if (!session) {
    if (is_forbidden(session.error()))
      return std::unexpected(client_error(accounts::yggdrasil::YggdrasilError::credentials()));
    return std::unexpected(client_error(session.error()));
  }
  if (session->selected_profile) return finish_third_party(found->address, login, *session);
  if (session->available_profiles.empty()) {
    return std::unexpected(client_error(accounts::yggdrasil::YggdrasilError::no_character()));
  }
  // The server listed a single character without selecting it. A refresh that names it gives
  // tokens bound to it, so the user need not be asked.
  if (session->available_profiles.size() == 1) {
    auto refreshed = client.refresh(session->access_token, session->client_token, session->available_profiles.front());
    if (!refreshed) return std::unexpected(client_error(refreshed.error()));
    return finish_third_party(found->address, login, *refreshed);
  }
  const std::uint64_t number = next_pending_.fetch_add(1);
  // Copies the characters before the session is moved into the registry below; the other way round
  // the list could be empty.
  Choose choose{session->available_profiles, number};
  {
    tervane_runtime::MutexLock lock(pending_mutex_);
    pending_.insert_or_assign(number, PendingSignIn{found->address, std::string(login), std::move(*session)});
  }
  return choose;
}

Result<ThirdPartySignIn> Accounts::third_party_choose(std::uint64_t pending, const accounts::ProfileId& id) {
  std::optional<PendingSignIn> entry;
  {
    // Finding and removing happen under one lock, so of two simultaneous choices just one gets the
    // sign-in. The lock is released before the request that follows.
    tervane_runtime::MutexLock lock(pending_mutex_);
    auto found = pending_.find(pending);
    if (found != pending_.end()) {
      entry = std::move(found->second);
      pending_.erase(found);
    }
  }
  if (!entry) return std::unexpected(ServiceError::sign_in_not_waiting());
  const auto& offered = entry->session.available_profiles;
  auto character = std::find_if(offered.begin(), offered.end(), [&](const auto& p) { return p.id == id; });
  // The pending entry is already gone here, so a wrong id ends the sign-in and the user has to
  // start again.
  if (character == offered.end()) return std::unexpected(ServiceError::sign_in_not_waiting());
  auto client = third_party_client(entry->server);
  auto refreshed = client.refresh(entry->session.access_token, entry->session.client_token, *character);
  if (!refreshed) return std::unexpected(client_error(refreshed.error()));
  return finish_third_party(entry->server, entry->login, *refreshed);
}

void Accounts::third_party_abandon(std::uint64_t pending) {
  tervane_runtime::MutexLock lock(pending_mutex_);
  pending_.erase(pending);
}

Result<ThirdPartySignIn> Accounts::finish_third_party(std::string_view server, std::string_view login,
                                                      const accounts::yggdrasil::Session& session) {
  if (!session.selected_profile)
    return std::unexpected(client_error(accounts::yggdrasil::YggdrasilError::no_character()));
  const auto& character = *session.selected_profile;
  if (tervane_text::is_blank(character.name)) {
    return std::unexpected(client_error(accounts::yggdrasil::YggdrasilError::odd_answer("the character has no name")));
  }
  const std::string key = third_party::account_key(character.id, server);
  const accounts::StoredYggdrasil stored{session.client_token, session.access_token, session.user_properties};
  // The tokens are saved first and the account recorded second, so a refusal by the settings can
  // be undone in the keyring and no account is listed without tokens.
  auto recorded = record_sign_in(
      key, [&] { return stored.save(*credentials_, key); },
      [&]() -> settings::SettingsResult<> {
        auto signed_in = settings_->lock()->sign_in_third_party(server, character.id, character.name, login);
        if (!signed_in) return std::unexpected(std::move(signed_in.error()));
        return {};
      });
  if (!recorded) return std::unexpected(recorded.error());
  return SignedIn{key, character.name};
}

Result<accounts::AuthSession> Accounts::third_party_session(const settings::AccountEntry& entry, bool force_refresh) {
  const std::string key = entry.key();
  // Declared before the guard so that the mutex outlives it. The guard stays until the function
  // returns, downloads included.
  const auto session_lock = session_locks_.for_key(key);
  tervane_runtime::MutexLock session(*session_lock);
  if (!entry.server || !entry.uuid) return std::unexpected(ServiceError::sign_in_again_at_server(entry.name));
  auto id = accounts::ProfileId::parse(*entry.uuid);
  if (!id) return std::unexpected(ServiceError::sign_in_again_at_server(entry.name));
  const std::string& server = *entry.server;

  // Read after the lock is taken, so a caller that waited for a renewal gets the new tokens and
  // not the spent ones.
  auto stored = accounts::StoredYggdrasil::load(*credentials_, key);
  if (!stored) return std::unexpected(ServiceError(stored.error()));
  // A keyring that failed was handled above without a flag; an empty result means there are no
  // tokens, which only a new sign-in can mend.
  if (!*stored) {
    flag_sign_in(key);
    return std::unexpected(ServiceError::sign_in_again_at_server(entry.name));
  }
  auto client = third_party_client(server);

  std::string name = entry.name;
  std::string access_token = (*stored)->access_token;
  std::map<std::string, std::string> properties = (*stored)->user_properties;
  bool renewed = false;
  bool valid = false;
  if (!force_refresh) {
    auto validated = client.validate((*stored)->access_token, (*stored)->client_token);
    // A failed request is not the same as a refused token: it ends here, without a refresh that
    // would spend tokens that may still be good.
    if (!validated) return std::unexpected(client_error(validated.error()));
    valid = *validated;
  }
  if (!valid) {
    auto refreshed = client.refresh((*stored)->access_token, (*stored)->client_token, std::nullopt);
    if (!refreshed) {
      if (is_forbidden(refreshed.error())) {
        flag_sign_in(key);
        return std::unexpected(ServiceError::sign_in_again_at_server(entry.name));
      }
      return std::unexpected(client_error(refreshed.error()));
    }
    // Tokens for another character must not be stored under this key, or the account would start
    // the game as someone else.
    if (!refreshed->selected_profile || refreshed->selected_profile->id != *id) {
      flag_sign_in(key);
      return std::unexpected(ServiceError::sign_in_again_at_server(entry.name));
    }
    const auto& character = *refreshed->selected_profile;
    if (tervane_text::is_blank(character.name)) {
      return std::unexpected(
          client_error(accounts::yggdrasil::YggdrasilError::odd_answer("the character has no name")));
    }
    const accounts::StoredYggdrasil fresh{refreshed->client_token, refreshed->access_token, refreshed->user_properties};
    // Saved before the downloads below, because the refresh has used up the old tokens and a later
    // failure would otherwise lose the new ones.
    if (auto saved = fresh.save(*credentials_, key); !saved) return std::unexpected(ServiceError(saved.error()));
    // The character was renamed at the server, so the account list follows. The result is dropped:
    // a settings failure here does not stop the launch.
    if (character.name != entry.name) {
      (void)settings_->lock()->sign_in_third_party(server, *id, character.name, entry.login.value_or(""));
    }
    name = character.name;
    access_token = refreshed->access_token;
    properties = refreshed->user_properties;
    renewed = true;
  }
  // The server has just accepted or renewed the tokens, so the flag goes even if a download below
  // fails.
  if (renewed || valid) clear_flag(key);

  auto chain = network_.chain();
  if (!chain) return std::unexpected(chain.error());
  const auto folder = layout_.injector();
  check_injector_update(*chain, folder);

  // The agent and the server's metadata are fetched side by side.
  auto transport = network_.transport();
  // The task owns copies of the transport and the address, while the agent is fetched on the
  // calling thread in the meantime.
  auto metadata =
      std::async(std::launch::async, [transport, server] { return accounts::yggdrasil::read(*transport, server); });
  auto agent = injector::ensure(network_.fetcher(), *chain, options_.endpoints, folder);
  // Collected before either result is checked, so the task has ended on every return below; when
  // both failed, the agent's error is the one reported.
  auto read = metadata.get();
  if (!agent) return std::unexpected(ServiceError(agent.error()));
  if (!read) return std::unexpected(client_error(read.error()));

  return accounts::AuthSession::third_party(std::move(name), *id, std::move(access_token), properties,
                                            accounts::Injection{agent->path, server, std::move(read->body)});
}

}  // namespace tervane_core::accounts_service
