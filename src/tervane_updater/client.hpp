// The application's self-update client: which version runs, where releases are published, how
// to fetch and trust the latest checksum list, where a package downloads from and how a
// downloaded package is installed. It decides nothing about when; the update loop drives it.
//
//   auto client = UpdateClient::from_build(data_root, network.connections(), endpoints);
//   auto list = client->with_fallback();                       // update site, then mirror
//   auto release = find_asset(*list, *AssetTarget::current());
//   request.sources = client->download(*release);
//   auto relaunch = client->install(package);                  // blocking
//
// The list is accepted only with a valid signature by the client's key. Failures are returned
// as `UpdateError`; nothing is logged here.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/semantic_version.hpp"
#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_updater/error.hpp"
#include "tervane_updater/manifest.hpp"
#include "tervane_updater/signature.hpp"

namespace tervane_updater {

namespace install::macos {
class System;
}

enum class Platform : std::uint8_t { MacOS, Linux, Windows };

Platform current_platform();

#ifdef NDEBUG
inline constexpr bool development_build = false;
#else
inline constexpr bool development_build = true;
#endif

// Why an installation at `executable` cannot replace itself on `platform`, or nothing. On macOS
// it must run from inside an ".app" bundle; a Linux build never updates itself.
std::optional<UpdateRestriction> runtime_restriction(const std::optional<std::filesystem::path>& executable,
                                                     Platform platform = current_platform(),
                                                     bool development = development_build);

// 2 attempts, 0.5 s before the second.
const tervane_transfer::RetryPolicy& update_retry();

inline constexpr std::uint64_t checksum_list_limit = 1024 * 1024;

// What to start after a successful installation: the replaced bundle, or nothing (only quit).
struct Relaunch {
  std::optional<std::filesystem::path> bundle;
  bool operator==(const Relaunch&) const = default;
};

struct ClientOptions {
  tervane_transfer::TransferEngine engine;
  std::optional<std::filesystem::path> executable{};
  std::optional<UpdateRestriction> restriction{};
  tervane_core::SemanticVersion version{};
  std::filesystem::path updates_folder{};
  std::string primary{};   // base addresses
  std::string fallback{};
  PublicKey key = release_public_key();
  // Waits between attempts; when empty, a sleep the caller's token ends early.
  std::function<void(std::chrono::nanoseconds)> sleep{};
  // What the macOS installation does to the machine; child processes when empty.
  std::shared_ptr<install::macos::System> system{};
};

class UpdateClient {
 public:
  explicit UpdateClient(ClientOptions options);

  // The running build's client over a transport of its own and `budget`.
  static std::expected<UpdateClient, UpdateError> from_build(const std::filesystem::path& data_root,
                                                             tervane_transfer::ConnectionBudget budget,
                                                             const tervane_core::Endpoints& endpoints);

  // The signed checksum list of the latest release at `base`, as text. `token` ends the
  // requests and the pauses between them.
  std::expected<std::string, UpdateError> fetch_manifest(std::string_view base,
                                                         const tervane_transfer::CancellationToken& token = {}) const;
  // The primary source's list, or the fallback's when the primary fails (and was not cancelled).
  std::expected<std::string, UpdateError> with_fallback(const tervane_transfer::CancellationToken& token = {}) const;
  // The package's addresses, primary first.
  std::vector<std::string> download(const UpdateRelease& release) const;
  // Installs the downloaded disk image over the running bundle (blocking).
  std::expected<Relaunch, UpdateError> install(const std::filesystem::path& image) const;

  const tervane_transfer::TransferEngine& engine() const { return options_.engine; }
  const std::optional<UpdateRestriction>& restriction() const { return options_.restriction; }
  const tervane_core::SemanticVersion& version() const { return options_.version; }
  const std::filesystem::path& updates_folder() const { return options_.updates_folder; }

 private:
  std::expected<std::vector<std::uint8_t>, std::string> fetch(const std::string& url, std::uint64_t limit,
                                                              const tervane_transfer::CancellationToken& token) const;

  ClientOptions options_;
};

}  // namespace tervane_updater
