// Fabric and Quilt loader metadata: the addresses of a game version's loader list and of a
// loader's launch profile, reading the list, the version offered by default, and turning a
// downloaded launch profile into a release document that inherits from its game version.
// `LoaderVersion` and `LoaderError` are shared by every loader-metadata module (Forge and
// NeoForge too).
//
//   auto url = loader::versions_url(Loader::Fabric, "1.21.4", endpoints);  // .../v2/versions/loader/1.21.4
//   auto list = loader::fetch_versions(network.fetcher(), chain->candidates(*url));
//   if (auto pick = loader::recommended(*list)) preselect(pick->version);
//
// Everything except `fetch_versions` is pure; `fetch_versions` blocks while it fetches, one
// candidate after another.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/network/fetch_error.hpp"
#include "tervane_json/record.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::minecraft {

using instances::Loader;

// One loader version offered for a game version.
struct LoaderVersion {
  std::string version;  // as the metadata names it (Forge: without the game-version prefix)
  bool stable = false;  // marked stable, or Forge's recommended version

  bool operator==(const LoaderVersion&) const = default;
};

class LoaderError {
 public:
  enum class Kind : std::uint8_t { Unexpected, Unavailable };

  // The service answered something that is not what was asked for.
  static LoaderError unexpected(std::string detail) { return LoaderError(std::move(detail)); }
  static LoaderError unavailable(network::FetchError failure) { return LoaderError(std::move(failure)); }

  Kind kind() const noexcept {
    return std::holds_alternative<std::string>(cause_) ? Kind::Unexpected : Kind::Unavailable;
  }
  // The fetch failure of `Unavailable`.
  const network::FetchError* fetch_error() const noexcept { return std::get_if<network::FetchError>(&cause_); }

  // "unexpected loader answer: {}" or "loader metadata unavailable: {}".
  std::string message() const;

  bool operator==(const LoaderError&) const = default;

 private:
  explicit LoaderError(std::variant<std::string, network::FetchError> cause) : cause_(std::move(cause)) {}
  std::variant<std::string, network::FetchError> cause_;
};

namespace loader {

// `base` with each text appended as one path segment: "." and ".." are skipped, everything else
// is percent-encoded (path set plus "/", "%" and "\"), so no text can add, remove or split
// segments.
std::string join(std::string_view base, const std::vector<std::string_view>& segments);

// Fabric: "{fabric_meta}/v2/versions/loader/{game}"; Quilt the same under "/v3/"; nothing for
// the other loaders.
std::optional<std::string> versions_url(Loader loader, std::string_view game_version, const Endpoints& endpoints);
// The version list's address followed by "/{loader}/profile/json".
std::optional<std::string> profile_url(Loader loader, std::string_view game_version, std::string_view loader_version,
                                       const Endpoints& endpoints);

// A Fabric or Quilt version list: entries without a loader version are dropped, the rest keep
// the document's order. Without "stable", a version is stable when it has no "-" or "+", or
// when it contains "+build".
std::expected<std::vector<LoaderVersion>, LoaderError> decode_versions(std::string_view bytes);

// The first candidate whose answer reads as a version list gives it; `Unavailable` lists every
// candidate's failure in order (or carries the cancelled fetch). `file` candidates are read
// only when listed in `local_candidates`.
std::expected<std::vector<LoaderVersion>, LoaderError> fetch_versions(
    const tervane_transfer::TransferEngine& engine, const std::vector<std::string>& candidates,
    const tervane_transfer::CancellationToken& token = {}, const std::vector<std::string>& local_candidates = {});

// The first stable version, else the first version; nothing for an empty list.
std::optional<LoaderVersion> recommended(const std::vector<LoaderVersion>& versions);

// The profile object with "id" and "inheritsFrom" set (kept in place when present, appended in
// that order otherwise), as compact JSON.
std::expected<std::string, LoaderError> normalize_profile(std::string_view bytes, std::string_view id,
                                                          std::string_view game_version);

// The list's wire records, read only.
struct RawLoader {
  std::optional<std::string> version;
  std::optional<bool> stable;
};
struct RawEntry {
  std::optional<RawLoader> loader;
};
tervane_json::Record<RawLoader> json_record(tervane_json::Tag<RawLoader>);
tervane_json::Record<RawEntry> json_record(tervane_json::Tag<RawEntry>);

}  // namespace loader
}  // namespace tervane_core::minecraft

template <>
struct fmt::formatter<tervane_core::minecraft::LoaderError> : fmt::formatter<std::string_view> {
  auto format(const tervane_core::minecraft::LoaderError& error, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(error.message(), ctx);
  }
};
