// SettingsError: why the settings store refused or failed a change; its text is the user's
// sentence. Converts into `ServiceError` of kind `Settings` with the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_core/storage/persist.hpp"

namespace tervane_core::settings {

class SettingsError {
 public:
  enum class Kind : std::uint8_t {
    Storage,
    Profile,
    AccountExists,
    ProfileIdInUse,
    NoAccount,
    NoAuthServer,
    MemoryRange,
    EmptyMirrorPrefix,
    Tuning,
    DownloadConcurrency,
  };

  static SettingsError storage(storage::persist::PersistError error);
  static SettingsError profile(accounts::ProfileError error);
  static SettingsError account_exists(std::string name);
  // `profile_id` in its compact form.
  static SettingsError profile_id_in_use(std::string profile_id);
  static SettingsError no_account(std::string key);
  static SettingsError no_auth_server(std::string url);
  static SettingsError memory_range();
  static SettingsError empty_mirror_prefix();
  static SettingsError tuning(TuningError error);
  static SettingsError download_concurrency();

  Kind kind() const noexcept { return kind_; }
  // The name, profile id, key or url the error is about.
  const std::string& subject() const noexcept { return subject_; }
  const std::optional<storage::persist::PersistError>& storage_error() const noexcept { return storage_; }
  std::string message() const;

 private:
  explicit SettingsError(Kind kind, std::string subject = {}) : kind_(kind), subject_(std::move(subject)) {}

  Kind kind_;
  std::string subject_;
  std::optional<storage::persist::PersistError> storage_;
  std::optional<accounts::ProfileError> profile_;
  std::optional<TuningError> tuning_;
};

// Memory values are whole megabytes from 1 to 1048576, the minimum not above the maximum;
// unset values pass.
inline constexpr std::uint32_t memory_limit_mb = 1048576;
[[nodiscard]] std::expected<void, SettingsError> validate_memory(std::optional<std::uint32_t> minimum_mb,
                                                                 std::optional<std::uint32_t> maximum_mb);

}  // namespace tervane_core::settings

template <>
struct tervane_core::WrappedErrorKind<tervane_core::settings::SettingsError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Settings;
};
