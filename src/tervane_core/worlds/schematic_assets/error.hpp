// The errors of the schematic-asset services, and why the block-asset index or a bundle file is
// not on this machine. Each is a plain value whose `message()` is the user's sentence.
//
//   SchematicAssetsError::hash_mismatch("all.tbk").message();
//   //   "all.tbk does not match the SHA-256 its index names"
//   unreachable_error(BundleUnreachable::DownloadOff).message();
//   //   "install failed: block asset download is off"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds::schematic_assets {

class SchematicAssetsError {
 public:
  enum class Kind : std::uint8_t {
    Bake,
    Container,
    HashMismatch,
    UnknownFormat,
    UnreadableIndex,
    FetchFailed,
    NotOnServer,
    NoAssets,
    EntityDump,
    Io,
  };

  // Bake and Container carry the block-asset library's error text, Io the file system's.
  static SchematicAssetsError bake(std::string text) { return {Kind::Bake, std::move(text)}; }
  static SchematicAssetsError container(std::string text) { return {Kind::Container, std::move(text)}; }
  static SchematicAssetsError hash_mismatch(std::string file) { return {Kind::HashMismatch, std::move(file)}; }
  static SchematicAssetsError unknown_format(std::uint32_t format) {
    return {Kind::UnknownFormat, {}, format};
  }
  static SchematicAssetsError unreadable_index(std::string reason) {
    return {Kind::UnreadableIndex, std::move(reason)};
  }
  static SchematicAssetsError fetch_failed(std::string reason) { return {Kind::FetchFailed, std::move(reason)}; }
  static SchematicAssetsError not_on_server(std::string reason) { return {Kind::NotOnServer, std::move(reason)}; }
  static SchematicAssetsError no_assets() { return {Kind::NoAssets, {}}; }
  static SchematicAssetsError entity_dump(std::string reason) { return {Kind::EntityDump, std::move(reason)}; }
  static SchematicAssetsError io(std::string text) { return {Kind::Io, std::move(text)}; }

  Kind kind() const noexcept { return kind_; }
  // The carried text: a file name, a reason, or another error's text; empty for the others.
  const std::string& detail() const noexcept { return detail_; }
  std::uint32_t format() const noexcept { return format_; }
  std::string message() const;

  bool operator==(const SchematicAssetsError&) const = default;

 private:
  SchematicAssetsError(Kind kind, std::string detail, std::uint32_t format = 0)
      : kind_(kind), detail_(std::move(detail)), format_(format) {}

  Kind kind_;
  std::string detail_;
  std::uint32_t format_;
};

// Why the index or a bundle file is not available locally.
enum class BundleUnreachable : std::uint8_t { IndexUnreachable, IndexNotOnServer, DownloadOff };

// "block asset index unreachable", "block asset index not on the server",
// "block asset download is off".
std::string_view text_of(BundleUnreachable reason);
// `InstallFailed` carrying the reason's text.
ServiceError unreachable_error(BundleUnreachable reason);

}  // namespace tervane_core::worlds::schematic_assets
