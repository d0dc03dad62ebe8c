#include "tervane_core/accounts/credentials.hpp"

#include "tervane_json/json.hpp"

namespace tervane_core::accounts {
namespace {

template <class T>
std::expected<std::optional<T>, AuthError> load_record(CredentialStore& store, std::string_view key) {
  auto text = store.get(key);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<T>();
  // The reader's message could quote the damaged text, which holds secrets: only a fixed
  // sentence leaves here, and the entry is kept for the user to sign in over it.
  auto record = tervane_json::read<T>(**text);
  if (!record) return std::unexpected(AuthError::credential_store("the stored sign-in is unreadable"));
  return std::optional<T>(std::move(*record));
}

template <class T>
std::expected<void, AuthError> save_record(const T& record, CredentialStore& store, std::string_view key) {
  auto text = tervane_json::write_compact(record);
  if (!text) return std::unexpected(AuthError::credential_store(text.error().message()));
  return store.set(key, *text);
}

}  // namespace

tervane_json::Record<StoredLogin> json_record(tervane_json::Tag<StoredLogin>) {
  using namespace tervane_json;
  return Record<StoredLogin>("struct StoredLogin", ObjectOnly)
      .field("refresh_token", &StoredLogin::refresh_token)
      .field("access_token", &StoredLogin::access_token)
      .field("expires_at", &StoredLogin::expires_at);
}

tervane_json::Record<StoredYggdrasil> json_record(tervane_json::Tag<StoredYggdrasil>) {
  using namespace tervane_json;
  return Record<StoredYggdrasil>("struct StoredYggdrasil", ObjectOnly)
      .field("client_token", &StoredYggdrasil::client_token)
      .field("access_token", &StoredYggdrasil::access_token)
      .field("user_properties", &StoredYggdrasil::user_properties, Default);
}

std::expected<std::optional<StoredLogin>, AuthError> StoredLogin::load(CredentialStore& store, std::string_view key) {
  return load_record<StoredLogin>(store, key);
}

std::expected<void, AuthError> StoredLogin::save(CredentialStore& store, std::string_view key) const {
  return save_record(*this, store, key);
}

std::expected<std::optional<StoredYggdrasil>, AuthError> StoredYggdrasil::load(CredentialStore& store,
                                                                               std::string_view key) {
  return load_record<StoredYggdrasil>(store, key);
}

std::expected<void, AuthError> StoredYggdrasil::save(CredentialStore& store, std::string_view key) const {
  return save_record(*this, store, key);
}

std::expected<std::optional<std::string>, AuthError> MemoryCredentials::get(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (broken_) return std::unexpected(AuthError::credential_store(*broken_));
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

std::expected<void, AuthError> MemoryCredentials::set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (broken_) return std::unexpected(AuthError::credential_store(*broken_));
  entries_.insert_or_assign(std::string(key), std::string(value));
  return {};
}

std::expected<void, AuthError> MemoryCredentials::erase(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (broken_) return std::unexpected(AuthError::credential_store(*broken_));
  if (auto found = entries_.find(key); found != entries_.end()) entries_.erase(found);
  return {};
}

void MemoryCredentials::break_with(std::string reason) {
  std::lock_guard lock(mutex_);
  broken_ = std::move(reason);
}

}  // namespace tervane_core::accounts
