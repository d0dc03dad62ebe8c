// RawCredentials on the Secret Service (libsecret). Entries carry the attributes "service" and
// "account", so any Secret Service client finds them by the same two texts. libsecret (with
// GIO and its libraries) is loaded by the first use of the keyring, not at the program's start.
#include <dlfcn.h>
#include <libsecret/secret.h>

#include "tervane_core/accounts/credentials.hpp"

namespace tervane_core::accounts {
namespace {

#if defined(__APPLE__)
constexpr const char* secret_library_file = "libsecret-1.0.dylib";
#else
// The versioned name belongs to the runtime library, so no development package is needed.
constexpr const char* secret_library_file = "libsecret-1.so.0";
#endif

// The types come from the header through decltype, which does not evaluate its operand, so the
// signatures match without linking to libsecret. The pointers are valid only while the library
// stays loaded.
struct SecretLibrary {
  decltype(&::secret_password_lookup_sync) lookup;
  decltype(&::secret_password_store_sync) store;
  decltype(&::secret_password_clear_sync) clear;
  decltype(&::secret_password_free) free_password;
  decltype(&::g_error_free) free_error;
};

// Stores null in the slot when the name is not found and keeps only the first such name in
// missing, so the caller can resolve everything and check once before using any slot.
template <typename Function>
void resolve(void* library, const char* name, Function& slot, std::string& missing) {
  void* found = dlsym(library, name);
  if (found == nullptr && missing.empty()) missing = name;
  slot = reinterpret_cast<Function>(found);
}

std::expected<SecretLibrary, std::string> load_secret_library() {
  // RTLD_NOW binds every symbol here, so a broken library fails at load and not in the middle of a
  // later call. RTLD_LOCAL keeps its symbols from serving other libraries.
  void* library = dlopen(secret_library_file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror can return null, which must not be added to a string.
    const char* why = dlerror();
    return std::unexpected(std::string("could not load libsecret (") + secret_library_file +
                           "): " + (why != nullptr ? why : "not found"));
  }
  SecretLibrary secret{};
  std::string missing;
  resolve(library, "secret_password_lookup_sync", secret.lookup, missing);
  resolve(library, "secret_password_store_sync", secret.store, missing);
  resolve(library, "secret_password_clear_sync", secret.clear, missing);
  resolve(library, "secret_password_free", secret.free_password, missing);
  // GLib's, found through libsecret's own dependencies.
  resolve(library, "g_error_free", secret.free_error, missing);
  if (!missing.empty()) {
    dlclose(library);
    return std::unexpected(std::string("the libsecret found (") + secret_library_file + ") lacks " + missing);
  }
  // The handle is dropped without dlclose on purpose: closing it could unmap the functions just
  // resolved.
  return secret;
}

// Loaded once, by the first caller on any thread, and kept.
std::expected<const SecretLibrary*, AuthError> secret_library() {
  // A failure is kept as well: if the library is absent at first use, every later call gets the
  // same error until the program restarts.
  static const auto loaded = load_secret_library();
  if (!loaded) return std::unexpected(AuthError::credential_store(loaded.error()));
  return &*loaded;
}

// The schema name is not used for matching, so lookups go by the two attributes alone. The entry
// with a null name ends the attribute list.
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

// Takes ownership of the error and copies its message before freeing it. A null error is allowed,
// since a store can fail without giving one.
AuthError keyring_error(const SecretLibrary& secret, GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "the keyring gave no reason";
  if (error != nullptr) secret.free_error(error);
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

// Tells three outcomes apart: an error, an empty optional when there is no such entry, and the
// secret.
std::expected<std::optional<std::string>, AuthError> RawCredentials::get(std::string_view key) {
  if (auto ok = plain_text(key); !ok) return std::unexpected(ok.error());
  const auto library = secret_library();
  if (!library) return std::unexpected(library.error());
  // A string_view need not end in NUL, so the key is copied before it is passed as a C string.
  const std::string account(key);
  GError* error = nullptr;
  // The attributes are name and value pairs ended by a null pointer. Without that end libsecret
  // would read past the arguments.
  gchar* secret = (*library)->lookup(schema(), nullptr, &error, "service", credential_service.data(), "account",
                                     account.c_str(), nullptr);
  // Must come before the null check, because a failed lookup also returns null and would pass for
  // a missing entry.
  if (error != nullptr) return std::unexpected(keyring_error(**library, error));
  if (secret == nullptr) return std::optional<std::string>();
  // Copied first, because the library's buffer is wiped and released by the next call.
  std::optional<std::string> out(std::in_place, secret);
  (*library)->free_password(secret);
  return out;
}

// Storing under a key that already exists replaces its secret, as libsecret updates an item with
// the same attributes.
std::expected<void, AuthError> RawCredentials::set(std::string_view key, std::string_view value) {
  if (auto ok = plain_text(key); !ok) return ok;
  if (auto ok = plain_text(value); !ok) return ok;
  const auto library = secret_library();
  if (!library) return std::unexpected(library.error());
  const std::string account(key);
  const std::string secret(value);
  // The label is readable in keyring tools, so it holds the account but never the secret.
  const std::string label = std::string(credential_service) + " sign-in " + account;
  GError* error = nullptr;
  const gboolean stored =
      (*library)->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error, "service",
                        credential_service.data(), "account", account.c_str(), nullptr);
  // A false result counts as failure even without an error, so an unsaved secret is not reported
  // as stored.
  if (error != nullptr || !stored) return std::unexpected(keyring_error(**library, error));
  return {};
}

// Erasing twice succeeds both times; only an error from the keyring, a NUL in the key or a library
// that did not load is reported.
std::expected<void, AuthError> RawCredentials::erase(std::string_view key) {
  if (auto ok = plain_text(key); !ok) return ok;
  const auto library = secret_library();
  if (!library) return std::unexpected(library.error());
  const std::string account(key);
  GError* error = nullptr;
  // False without an error means there was no such entry, which is what the caller wanted.
  (*library)->clear(schema(), nullptr, &error, "service", credential_service.data(), "account", account.c_str(),
                    nullptr);
  if (error != nullptr) return std::unexpected(keyring_error(**library, error));
  return {};
}

}  // namespace tervane_core::accounts
