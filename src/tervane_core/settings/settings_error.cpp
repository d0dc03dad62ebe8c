/*
 * Builds the errors of the settings store, words them for the user and checks memory limits. A
 * factory sets the kind together with the detail that kind needs, and `message()` later uses the
 * kind to choose which detail to read. The two must stay paired, because `message()` dereferences
 * the optional details without testing them.
 */
#include "tervane_core/settings/settings_error.hpp"

#include "tervane_core/display.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::settings {

// `message()` reads `storage_` for this kind, so the error must be stored before the object is
// handed out.
SettingsError SettingsError::storage(storage::persist::PersistError error) {
  SettingsError out(Kind::Storage);
  out.storage_ = std::move(error);
  return out;
}

SettingsError SettingsError::profile(accounts::ProfileError error) {
  SettingsError out(Kind::Profile);
  out.profile_ = error;
  return out;
}

SettingsError SettingsError::account_exists(std::string name) {
  return SettingsError(Kind::AccountExists, std::move(name));
}
SettingsError SettingsError::profile_id_in_use(std::string profile_id) {
  return SettingsError(Kind::ProfileIdInUse, std::move(profile_id));
}
SettingsError SettingsError::no_account(std::string key) { return SettingsError(Kind::NoAccount, std::move(key)); }
SettingsError SettingsError::no_auth_server(std::string url) {
  return SettingsError(Kind::NoAuthServer, std::move(url));
}
SettingsError SettingsError::memory_range() { return SettingsError(Kind::MemoryRange); }
SettingsError SettingsError::empty_mirror_prefix() { return SettingsError(Kind::EmptyMirrorPrefix); }
SettingsError SettingsError::tuning(TuningError error) {
  SettingsError out(Kind::Tuning);
  out.tuning_ = std::move(error);
  return out;
}
SettingsError SettingsError::download_concurrency() { return SettingsError(Kind::DownloadConcurrency); }

std::string SettingsError::message() const {
  switch (kind_) {
    case Kind::Storage: return fmt::format("settings {}", storage_->message());
    case Kind::Profile: return profile_->message();
    case Kind::AccountExists: return fmt::format("account {} already exists", quoted(subject_));
    case Kind::ProfileIdInUse: return fmt::format("profile id {} is already used", subject_);
    case Kind::NoAccount: return fmt::format("no account {}", quoted(subject_));
    case Kind::NoAuthServer: return fmt::format("no authentication server {}", quoted(subject_));
    case Kind::MemoryRange: return "memory values are out of range";
    case Kind::EmptyMirrorPrefix: return "mirror prefixes must not be empty";
    case Kind::Tuning: return tuning_->message();
    case Kind::DownloadConcurrency: return "downloads at once must be 1 to 32";
  }
  // Reached only by a value outside the enumeration, since the switch returns for each named kind.
  return {};
}

std::expected<void, SettingsError> validate_memory(std::optional<std::uint32_t> minimum_mb,
                                                   std::optional<std::uint32_t> maximum_mb) {
  // 1 and 1048576 pass; 0 and 1048577 do not.
  auto in_range = [](std::optional<std::uint32_t> v) { return !v || (*v >= 1 && *v <= memory_limit_mb); };
  if (!in_range(minimum_mb) || !in_range(maximum_mb)) return std::unexpected(SettingsError::memory_range());
  // The order matters only when both are set: 4096 with 2048 is refused, 4096 alone passes, and so
  // do equal values.
  if (minimum_mb && maximum_mb && *minimum_mb > *maximum_mb) {
    return std::unexpected(SettingsError::memory_range());
  }
  return {};
}

}  // namespace tervane_core::settings
