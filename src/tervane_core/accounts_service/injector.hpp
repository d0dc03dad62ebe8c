// The authentication agent (authlib-injector): one checked copy of its jar in the agent folder,
// downloaded from the agent's artifact index when missing and upgraded when the index names a
// newer build.
//
//   auto agent = injector::ensure(network.fetcher(), chain, endpoints, layout.injector());
//   if (agent) session = std::move(session).with_injection({agent->path, api_root, metadata});
//
// The index is trusted for the digest, so it is read only from its official https address,
// never through a mirror; the jar itself may come from any source of the chain, and whatever
// source gives it, it must match the index's SHA-256 and carry the agent's manifest before it
// replaces the installed jar (written aside, then renamed over it in one step). Nothing on disk
// changes when a check fails. Calls block the calling worker.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::accounts_service::injector {

inline constexpr std::string_view jar_name = "authlib-injector.jar";
// The largest jar accepted, installed or downloaded.
inline constexpr std::uint64_t jar_limit = 8'388'608;
// Bytes of the manifest entry that are read.
inline constexpr std::uint64_t manifest_limit = 65'536;

struct Injector {
  std::filesystem::path path;
  std::string version;
  std::uint32_t build = 0;
  bool operator==(const Injector&) const = default;
};

struct Inspected {
  std::uint32_t build = 0;
  std::string version;
  bool operator==(const Inspected&) const = default;
};

class InjectorError {
 public:
  enum class Kind : std::uint8_t { Storage, Fetch };

  static InjectorError storage(std::error_code code) { return InjectorError(Kind::Storage, code.message(), code); }
  static InjectorError fetch(std::string text) { return InjectorError(Kind::Fetch, std::move(text), {}); }

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  std::error_code code() const noexcept { return code_; }
  std::string message() const;

 private:
  InjectorError(Kind kind, std::string text, std::error_code code) : kind_(kind), text_(std::move(text)), code_(code) {}
  Kind kind_;
  std::string text_;
  std::error_code code_;
};

// "<agent host>/artifact/latest.json".
std::string index_address(const Endpoints& endpoints);

// The agent of the jar in `folder`; nothing when it is missing, too large or not the agent.
std::optional<Injector> installed(const std::filesystem::path& folder);

// The build and version of the manifest of a jar's bytes; nothing when they are not the agent.
std::optional<Inspected> inspect(std::string_view jar);

// Reads the index and installs its build unless the installed one is at least as new.
std::expected<Injector, InjectorError> update(const tervane_transfer::TransferEngine& engine,
                                              const tervane_transfer::SourceChain& chain, const Endpoints& endpoints,
                                              const std::filesystem::path& folder);

// The installed agent, without any request; `update` when there is none.
std::expected<Injector, InjectorError> ensure(const tervane_transfer::TransferEngine& engine,
                                              const tervane_transfer::SourceChain& chain, const Endpoints& endpoints,
                                              const std::filesystem::path& folder);

}  // namespace tervane_core::accounts_service::injector

template <>
struct tervane_core::WrappedErrorKind<tervane_core::accounts_service::injector::InjectorError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Injector;
};
