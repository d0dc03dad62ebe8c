// Accounts: the core's accounts service, created once by the launcher service. Every account
// operation of the application goes through it: authentication servers, offline accounts,
// sign-in at an authentication server (with a character choice) and with Microsoft, the
// session of a launch for every kind of account, renewal on request, the needs-sign-in flag
// and removal.
//
//   Accounts accounts(settings, network, layout, {.endpoints = endpoints});
//   auto result = accounts.third_party_sign_in(server, login, password);
//   if (auto* choose = std::get_if<Choose>(&*result)) accounts.third_party_choose(choose->pending, picked);
//   auto session = accounts.session_for(entry);        // before a launch
//
// Secrets live only in the credential store, one entry per account key; the settings hold the
// account list and no token. Each account's session lock lets one session of that account be
// made at a time (requests included), so a launch and a renewal never refresh the same tokens
// at once, and every request has a deadline, so a stalled service holds only its own account's
// launches and only that long. The settings lock is taken only around single settings calls,
// never across a request. Operations block the
// calling worker; `third_party_abandon` only takes the registry lock and may run anywhere.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_core/accounts/credentials.hpp"
#include "tervane_core/accounts/microsoft.hpp"
#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_core/accounts_service/session_locks.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::accounts_service {

// A sign-in at an authentication server that waits for the user to choose a character.
struct PendingSignIn {
  std::string server;
  std::string login;
  accounts::yggdrasil::Session session;
};

struct SignedIn {
  std::string key;
  std::string name;
  bool operator==(const SignedIn&) const = default;
};

struct Choose {
  std::vector<accounts::yggdrasil::Profile> characters;
  std::uint64_t pending = 0;
};

using ThirdPartySignIn = std::variant<SignedIn, Choose>;

// What the accounts service needs of the appearance service: the session of an offline account
// with a chosen skin (served by the local texture server), and forgetting a removed account.
class AppearanceLink {
 public:
  virtual ~AppearanceLink() = default;
  virtual Result<accounts::AuthSession> offline_skin_session(const settings::AccountEntry& entry) = 0;
  virtual void forget(std::string_view key) = 0;
};

struct AccountsOptions {
  Endpoints endpoints{};
  // The system keyring when none is given.
  std::shared_ptr<accounts::CredentialStore> credentials{};
  // A fixed client token for every sign-in; a fresh random one each time when none.
  std::optional<std::string> client_token{};
  // Whole seconds since the epoch; the system clock when none.
  std::function<std::uint64_t()> now{};
  // The device-code wait's sleeper; the client's own when none.
  accounts::microsoft::MicrosoftClient::Sleeper sleep{};
  // How long a removal waits for the server to end the account's session.
  std::chrono::milliseconds sign_out_limit{5000};
  // How long each sign-in, refresh or profile request may take.
  std::chrono::milliseconds request_limit{accounts::request_limit};
};

class Accounts {
 public:
  Accounts(std::shared_ptr<settings::SharedSettings> settings, network::Network network, storage::Layout layout,
           AccountsOptions options = {});
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  void set_appearance(std::shared_ptr<AppearanceLink> appearance);

  // --- Authentication servers ---
  // The built-in preset first, then the stored servers in order.
  std::vector<accounts::yggdrasil::AuthServer> auth_servers();
  // The first listed server whose address equals `address` byte for byte.
  std::optional<accounts::yggdrasil::AuthServer> auth_server(std::string_view address);
  Result<void> add_auth_server(const accounts::yggdrasil::AuthServer& server);
  // Also removes the server's accounts and their keyring entries, each after a session of
  // that account in flight.
  Result<void> remove_auth_server(std::string_view address);

  // --- Accounts ---
  Result<void> add_account(std::string_view name, std::optional<accounts::ProfileId> id);
  // Marks the account as needing sign-in; a settings failure is ignored.
  void flag_sign_in(std::string_view key);
  // Waits for a session of the account in flight, which would otherwise store its tokens again.
  Result<void> remove_account(std::string_view key);

  // --- Authentication servers: sign-in and sessions ---
  Result<ThirdPartySignIn> third_party_sign_in(std::string_view server, std::string_view login,
                                               std::string_view password);
  // Always `SignedIn`.
  Result<ThirdPartySignIn> third_party_choose(std::uint64_t pending, const accounts::ProfileId& id);
  void third_party_abandon(std::uint64_t pending);
  Result<ThirdPartySignIn> finish_third_party(std::string_view server, std::string_view login,
                                              const accounts::yggdrasil::Session& session);
  Result<accounts::AuthSession> third_party_session(const settings::AccountEntry& entry, bool force_refresh);

  // --- Microsoft ---
  // `show_code` gets the user code and the verification address once, before the wait. Gives
  // the account key and the player name.
  Result<std::pair<std::string, std::string>> microsoft_sign_in(
      const tervane_transfer::CancellationToken& cancel,
      const std::function<void(std::string user_code, std::string verification_uri)>& show_code);
  Result<accounts::AuthSession> microsoft_session(const settings::AccountEntry& entry, bool force_refresh);

  // --- Launches ---
  Result<accounts::AuthSession> session_for(const settings::AccountEntry& entry);
  // Renews the account's tokens now; nothing for an offline account.
  Result<void> refresh_account(std::string_view key);

  // Starts the background agent update once per service; later calls do nothing.
  void check_injector_update(const tervane_transfer::SourceChain& chain, const std::filesystem::path& folder);
  bool injector_checked() const noexcept { return injector_checked_.load(); }

  const Endpoints& endpoints() const noexcept { return options_.endpoints; }

 private:
  accounts::microsoft::MicrosoftClient microsoft_client() const;
  std::uint64_t now() const;
  // Saves `write` of a new sign-in; when the settings then refuse it, puts back what the
  // keyring held under the key before (or nothing). Takes the account's session lock.
  Result<void> record_sign_in(std::string_view key,
                              const std::function<std::expected<void, accounts::AuthError>()>& write,
                              const std::function<settings::SettingsResult<>()>& record);
  void sign_out_third_party(const settings::AccountEntry& entry);
  // Clears the needs-sign-in flag after the account's tokens were renewed.
  void clear_flag(std::string_view key);

  network::Network network_;
  storage::Layout layout_;
  AccountsOptions options_;
  std::shared_ptr<settings::SharedSettings> settings_;
  std::shared_ptr<accounts::CredentialStore> credentials_;
  accounts::yggdrasil::YggdrasilClient third_party_client(std::string_view api_root) const;
  // Held for the whole making of one account's Microsoft or authentication-server session.
  SessionLocks session_locks_;
  tervane_runtime::Mutex pending_mutex_;
  std::map<std::uint64_t, PendingSignIn> pending_ TERVANE_GUARDED_BY(pending_mutex_);
  std::atomic<std::uint64_t> next_pending_{1};
  std::atomic<bool> injector_checked_{false};
  tervane_runtime::Mutex appearance_mutex_;
  std::shared_ptr<AppearanceLink> appearance_ TERVANE_GUARDED_BY(appearance_mutex_);
};

// The texts of a session that a shown or logged command line must mask.
std::vector<std::string> launch_secrets(const accounts::AuthSession& session);

}  // namespace tervane_core::accounts_service
