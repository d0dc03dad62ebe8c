// The credential store: sign-in secrets live only in the system keyring, one entry per account
// under the service "Tervanex", named by the account's key ("msa:<id>", "ali:<id>@<server>").
// The settings hold no secret, and nothing here writes a secret to disk in the clear: there is
// no plain-file fallback when the keyring cannot be used.
//
//   std::shared_ptr<CredentialStore> store = std::make_shared<SystemCredentials>();
//   StoredLogin login{refresh, access, expires_at};
//   if (auto saved = login.save(*store, entry.key()); !saved) report(saved.error());
//   auto again = StoredLogin::load(*store, entry.key());   // nothing when there is no entry
//
// Every operation is a plain synchronous call, safe from any thread; the keyring orders
// concurrent writes to one entry.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/accounts/auth_error.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::accounts {

// The service name of every keyring entry.
inline constexpr std::string_view credential_service = "Tervanex";
// Read (never written) before a sign-in starts, to learn whether the store can be used at all.
inline constexpr std::string_view credential_probe_key = "lykglvn-ygvka-fwbfj";

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Nothing when the store has no entry for the key.
  virtual std::expected<std::optional<std::string>, AuthError> get(std::string_view key) = 0;
  // Creates the entry or replaces its secret.
  virtual std::expected<void, AuthError> set(std::string_view key, std::string_view value) = 0;
  // A missing entry is success.
  virtual std::expected<void, AuthError> erase(std::string_view key) = 0;
};

// The Secret Service of the desktop session (gnome-keyring, KWallet) through libsecret. Without
// a session bus or a keyring every operation fails with the credential-store error.
class RawCredentials final : public CredentialStore {
 public:
  std::expected<std::optional<std::string>, AuthError> get(std::string_view key) override;
  std::expected<void, AuthError> set(std::string_view key, std::string_view value) override;
  std::expected<void, AuthError> erase(std::string_view key) override;
};

// The store the accounts service is given: the system keyring, unchanged.
class SystemCredentials final : public CredentialStore {
 public:
  std::expected<std::optional<std::string>, AuthError> get(std::string_view key) override { return raw_.get(key); }
  std::expected<void, AuthError> set(std::string_view key, std::string_view value) override {
    return raw_.set(key, value);
  }
  std::expected<void, AuthError> erase(std::string_view key) override { return raw_.erase(key); }

 private:
  RawCredentials raw_;
};

// Entries kept in memory only, for tests of the code that uses the store.
class MemoryCredentials final : public CredentialStore {
 public:
  std::expected<std::optional<std::string>, AuthError> get(std::string_view key) override;
  std::expected<void, AuthError> set(std::string_view key, std::string_view value) override;
  std::expected<void, AuthError> erase(std::string_view key) override;

  // Makes every following operation fail with this text (a locked or missing keyring).
  void break_with(std::string reason);

 private:
  std::mutex mutex_;
  // Guarded by mutex_.
  std::map<std::string, std::string, std::less<>> entries_;
  std::optional<std::string> broken_;
};

// The stored sign-in of a Microsoft account.
struct StoredLogin {
  std::string refresh_token;
  std::string access_token;
  // Expiry of the access token, whole seconds since the Unix epoch.
  std::uint64_t expires_at = 0;

  static std::expected<std::optional<StoredLogin>, AuthError> load(CredentialStore& store, std::string_view key);
  std::expected<void, AuthError> save(CredentialStore& store, std::string_view key) const;
  bool operator==(const StoredLogin&) const = default;
};
tervane_json::Record<StoredLogin> json_record(tervane_json::Tag<StoredLogin>);

// The stored sign-in of an authentication-server account.
struct StoredYggdrasil {
  std::string client_token;
  std::string access_token;
  // As the server gave them, name to value.
  std::map<std::string, std::string> user_properties;

  static std::expected<std::optional<StoredYggdrasil>, AuthError> load(CredentialStore& store, std::string_view key);
  std::expected<void, AuthError> save(CredentialStore& store, std::string_view key) const;
  bool operator==(const StoredYggdrasil&) const = default;
};
tervane_json::Record<StoredYggdrasil> json_record(tervane_json::Tag<StoredYggdrasil>);

}  // namespace tervane_core::accounts
