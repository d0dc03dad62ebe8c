// RawCredentials on the Secret Service (libsecret). Entries carry the attributes "service" and
// "account", so any Secret Service client finds them by the same two texts.
#include <libsecret/secret.h>

#include "tervane_core/accounts/credentials.hpp"

namespace tervane_core::accounts {
namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {"org.tervanex.Credential",
                                     SECRET_SCHEMA_DONT_MATCH_NAME,
                                     {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

AuthError keyring_error(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "the keyring gave no reason";
  if (error != nullptr) g_error_free(error);
  return AuthError::credential_store(std::move(text));
}

// Keys and secrets travel as C strings: an embedded NUL would silently cut them.
std::expected<void, AuthError> plain_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return std::unexpected(AuthError::credential_store("a key or secret holds a NUL character"));
  }
  return {};
}

}  // namespace

std::expected<std::optional<std::string>, AuthError> RawCredentials::get(std::string_view key) {
  if (auto ok = plain_text(key); !ok) return std::unexpected(ok.error());
  const std::string account(key);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", credential_service.data(),
                                              "account", account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(keyring_error(error));
  if (secret == nullptr) return std::optional<std::string>();
  std::optional<std::string> out(std::in_place, secret);
  secret_password_free(secret);
  return out;
}

std::expected<void, AuthError> RawCredentials::set(std::string_view key, std::string_view value) {
  if (auto ok = plain_text(key); !ok) return ok;
  if (auto ok = plain_text(value); !ok) return ok;
  const std::string account(key);
  const std::string secret(value);
  const std::string label = std::string(credential_service) + " sign-in " + account;
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                                 "service", credential_service.data(), "account", account.c_str(), nullptr);
  if (error != nullptr || !stored) return std::unexpected(keyring_error(error));
  return {};
}

std::expected<void, AuthError> RawCredentials::erase(std::string_view key) {
  if (auto ok = plain_text(key); !ok) return ok;
  const std::string account(key);
  GError* error = nullptr;
  // False without an error means there was no such entry, which is what the caller wanted.
  secret_password_clear_sync(schema(), nullptr, &error, "service", credential_service.data(), "account",
                             account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(keyring_error(error));
  return {};
}

}  // namespace tervane_core::accounts
