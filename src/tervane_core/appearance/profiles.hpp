// Appearance: the core's appearance service, made once by the launcher service. It reads and
// changes the skin and cape of a Microsoft account at the Minecraft services with per-account
// state (a short profile cache, joined reads, a block after failures), keeps the skin library,
// finds every account's look for the UI, stores the skin choice of offline and
// authentication-server accounts, and serves an offline launch its skin through the local
// texture server (it is the accounts service's appearance link).
//
//   auto appearance = std::make_shared<Appearance>(AppearanceParts{network, layout, settings, &instances, endpoints});
//   accounts.set_appearance(appearance);
//   auto profile = appearance->account_profile(accounts, "msa:...");
//   appearance->change_account_appearance(accounts, key, skin::CapeChange{});
//
// Locks: an account's state lock is held from before its token is fetched until the outcome is
// recorded, so reads and changes of one account run one after the other; the profile map's lock
// is only held for a lookup, insertion or removal and may be taken while a state lock is held,
// never the other way round. Library work is serialised by the library lock. Operations block
// the calling worker.
#pragma once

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
#include <vector>

#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/appearance/skin/cache.hpp"
#include "tervane_core/appearance/skin/library.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/appearance/skin/signer.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances {
class Instances;
}

namespace tervane_core::appearance {

using Instant = std::chrono::steady_clock::time_point;

// What the service remembers of one Microsoft account; used under its own lock.
struct ProfileState {
  // SHA-256 of the last access token used (empty at first).
  std::vector<std::uint8_t> token_digest;
  std::optional<std::pair<Instant, skin::MojangProfile>> profile;
  std::optional<Instant> last_read;
  // The failure and the instant until which requests are refused with it.
  std::optional<std::pair<Instant, skin::AppearanceError>> failure;
  std::uint64_t generation = 0;

  // A new token drops the cached profile and an `InvalidToken` block.
  void token(std::string_view text);
  std::optional<skin::AppearanceError> blocked(Instant now) const;
  void failed_read(const skin::AppearanceError& error, Instant now);
  // A passing failure blocks; one that is the request's own fault clears the block.
  void failed_write(const skin::AppearanceError& error, Instant now);
};

// The per-account states, by account key.
class Profiles {
 public:
  struct Slot {
    tervane_runtime::Mutex lock;
    ProfileState state TERVANE_GUARDED_BY(lock);
  };

  std::shared_ptr<Slot> slot(const std::string& key);
  // True while the map holds this very slot for the key.
  bool is_current(const std::string& key, const std::shared_ptr<Slot>& slot);
  void remove(std::string_view key);

 private:
  tervane_runtime::Mutex lock_;
  std::map<std::string, std::shared_ptr<Slot>, std::less<>> slots_ TERVANE_GUARDED_BY(lock_);
};

struct AppearanceParts {
  network::Network network;
  storage::Layout layout;
  std::shared_ptr<settings::SharedSettings> settings;
  // The instance registry, for the default skins of looks; may be null.
  instances::Instances* instances = nullptr;
  Endpoints endpoints{};
  std::size_t signer_bits = 2048;
  // The monotonic clock; the steady clock when none.
  std::function<Instant()> now{};
  // How long a confirmation waits before it reads the profile again.
  std::chrono::milliseconds confirm_delay{11'000};
};

// What putting a library skin on an account did: whether the game profile changed, and the
// cape step that failed after the skin step succeeded (the skin stays changed).
struct WearOutcome {
  struct CapeFailure {
    // The cape asked for; none: hidden.
    std::optional<std::string> cape;
    ServiceError error;
  };
  bool online = false;
  std::optional<CapeFailure> cape_failure;
};

class Appearance final : public accounts_service::AppearanceLink, public std::enable_shared_from_this<Appearance> {
 public:
  explicit Appearance(AppearanceParts parts);
  Appearance(const Appearance&) = delete;
  Appearance& operator=(const Appearance&) = delete;

  // --- Accounts and profile reads ---
  [[nodiscard]] Result<settings::AccountEntry> appearance_account(std::string_view key);
  // The Microsoft account and a Minecraft access token for it.
  [[nodiscard]] Result<std::pair<settings::AccountEntry, std::string>> appearance_token(
      accounts_service::Accounts& accounts, std::string_view key);
  [[nodiscard]] Result<skin::MojangProfile> read_appearance_profile(accounts_service::Accounts& accounts,
                                                                    std::string_view key, bool strict);
  [[nodiscard]] Result<skin::MojangProfile> account_profile(accounts_service::Accounts& accounts, std::string_view key);
  // The profile and the passing failure that currently blocks refreshes, if any.
  [[nodiscard]] Result<std::pair<skin::MojangProfile, std::optional<skin::AppearanceError>>> account_profile_snapshot(
      accounts_service::Accounts& accounts, std::string_view key);
  [[nodiscard]] Result<skin::MojangProfile> refresh_account_profile(accounts_service::Accounts& accounts,
                                                                    std::string_view key,
                                                                    const tervane_transfer::CancellationToken& token);
  // Flags the account to sign in again on `InvalidToken`; the error as a `ServiceError`.
  template <class T>
  [[nodiscard]] Result<T> appearance_answer(accounts_service::Accounts& accounts, std::string_view key,
                                            skin::AppearanceResult<T> result) {
    if (result) return std::move(*result);
    if (result.error().kind() == skin::AppearanceError::Kind::InvalidToken) accounts.flag_sign_in(key);
    return std::unexpected(ServiceError(std::move(result.error())));
  }
  // Checks and stores the skin choice of an offline or authentication-server account.
  [[nodiscard]] Result<void> set_account_skin(std::string_view key, std::optional<settings::SkinChoice> choice);
  // The local texture server's key, loaded or made once per run.
  [[nodiscard]] Result<std::shared_ptr<const skin::Signer>> skin_signer();

  // --- Changes ---
  [[nodiscard]] Result<skin::AppearanceUpdate> change_account_appearance(accounts_service::Accounts& accounts,
                                                                         std::string_view key,
                                                                         const skin::AppearanceChange& change);
  [[nodiscard]] Result<skin::AppearanceUpdate> upload_account_skin_file(accounts_service::Accounts& accounts,
                                                                        std::string_view key,
                                                                        const std::filesystem::path& path,
                                                                        skin::SkinModel model);
  [[nodiscard]] Result<skin::AppearanceUpdate> change_account_skin_model(accounts_service::Accounts& accounts,
                                                                         std::string_view key, skin::SkinModel model);
  // Waits, then reads the profile again strictly.
  [[nodiscard]] Result<skin::MojangProfile> confirm_account_appearance(
      accounts_service::Accounts& accounts, std::string_view key, const tervane_transfer::CancellationToken& token);

  // --- Looks ---
  [[nodiscard]] Result<skin::AccountLook> account_look(accounts_service::Accounts& accounts, std::string_view key);

  // --- The skin library ---
  // Runs `step` on the opened library under the library lock.
  template <class T>
  [[nodiscard]] Result<T> with_skin_library(const std::function<skin::AppearanceResult<T>(skin::SkinLibrary&)>& step);
  [[nodiscard]] Result<std::vector<skin::LibrarySkin>> skin_library();
  [[nodiscard]] Result<std::vector<std::pair<std::string, skin::AccountLook>>> library_looks();
  struct LibraryPicture {
    std::filesystem::path path;
    skin::SkinModel model = skin::SkinModel::Wide;
    std::vector<std::uint8_t> png;
  };
  [[nodiscard]] Result<LibraryPicture> library_skin(std::string_view id);
  [[nodiscard]] Result<skin::LibrarySkin> save_account_skin(accounts_service::Accounts& accounts, std::string_view key);
  [[nodiscard]] Result<skin::LibrarySkin> import_library_skin(const std::filesystem::path& path,
                                                              std::optional<skin::SkinModel> model);
  [[nodiscard]] Result<skin::LibrarySkin> replace_library_skin(std::string_view id, const std::filesystem::path& path);
  [[nodiscard]] Result<void> remove_library_skin(std::string_view id);
  [[nodiscard]] Result<void> rename_library_skin(std::string_view id, std::string_view name);
  [[nodiscard]] Result<void> reorder_library_skins(const std::vector<std::string>& ids);
  [[nodiscard]] Result<void> set_library_skin_cape(std::string_view id, skin::PairedCape cape);
  [[nodiscard]] Result<void> set_library_skin_model(std::string_view id, skin::SkinModel model);
  // Puts the library skin on the account: a skin change (and its paired cape) for a Microsoft
  // account, a "local" skin choice for an offline one.
  [[nodiscard]] Result<WearOutcome> wear_library_skin(accounts_service::Accounts& accounts, std::string_view key,
                                                      std::string_view id);
  // The same with an edited model and cape; a Microsoft account gets the replacement picture
  // when one is given, an offline account always the library skin's own file.
  [[nodiscard]] Result<WearOutcome> wear_library_skin_draft(accounts_service::Accounts& accounts, std::string_view key,
                                                            std::string_view id, skin::SkinModel model,
                                                            const skin::PairedCape& cape,
                                                            const std::optional<std::filesystem::path>& replacement);

  // Whether the account's active skin shows the same pixels as the library skin.
  [[nodiscard]] Result<bool> profile_wears_library_skin(accounts_service::Accounts& accounts, std::string_view key,
                                                        std::string_view id);

  // --- The accounts service's link ---
  // The session of an offline account with a skin choice: its textures served by a local
  // texture server the session keeps alive. A skin that cannot be loaded becomes a note.
  Result<accounts::AuthSession> offline_skin_session(const settings::AccountEntry& entry) override;
  // Drops the state of a removed account; operations still holding it end as cancelled.
  void forget(std::string_view key) override;

  Profiles& profiles() noexcept { return profiles_; }
  skin::TextureCache& textures() noexcept { return textures_; }

 private:
  skin::MojangClient client(bool cached);
  Instant now() const { return parts_.now(); }

  AppearanceParts parts_;
  skin::TextureCache textures_;
  Profiles profiles_;
  tervane_runtime::Mutex library_lock_;
  tervane_runtime::Mutex signer_lock_;
  std::shared_ptr<const skin::Signer> signer_ TERVANE_GUARDED_BY(signer_lock_);
};

// Whether a profile belongs to an account: the stored uuid (or the offline id of the name)
// against the profile's id.
[[nodiscard]] skin::AppearanceResult<void> validate_profile(const settings::AccountEntry& account,
                                                            const skin::MojangProfile& profile);
// Whether a change's answer already shows the change (`earlier`: the cached profile).
bool reply_matches_change(const skin::AppearanceChange& change, const skin::MojangProfile& reply,
                          const skin::MojangProfile* earlier);

template <class T>
Result<T> Appearance::with_skin_library(const std::function<skin::AppearanceResult<T>(skin::SkinLibrary&)>& step) {
  tervane_runtime::MutexLock lock(library_lock_);
  auto library = skin::SkinLibrary::open(parts_.layout.root());
  if (!library) return std::unexpected(ServiceError(std::move(library.error())));
  auto result = step(*library);
  if (!result) return std::unexpected(ServiceError(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace tervane_core::appearance
