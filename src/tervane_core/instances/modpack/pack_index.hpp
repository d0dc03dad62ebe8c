// The Modrinth pack reader ("modrinth.index.json" inside a ".mrpack" zip) and the path rules of
// everything that takes a game's files out of an archive, a manifest or a journal.
//
//   auto index = modpack::read_index(file);                         // at most 8 MiB of index
//   auto written = modpack::extract_folders(file, staged_game, index->folders);
//   if (!is_safe_relative(rest)) continue;                          // an archive entry: skipped
//   if (!is_safe_file_name(world)) return unsafe_name(world);       // a name given by the user
//
// `PackIndex` is the checked pack that every pack reader produces and the import consumes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_json/record.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::instances::modpack {

class ModpackError {
 public:
  enum class Kind : std::uint8_t {
    Io,          // "modpack storage failed: {}"
    Archive,     // "modpack archive error: {}"
    Invalid,     // "invalid modpack: {}"
    UnsafePath,  // "modpack contains an unsafe path {}"
    Untrusted,   // "no trusted download source for {}"
    Transfer,    // the transfer error's own text
    Cancelled,   // "import cancelled"
    Store,       // the store error's own text
  };

  static ModpackError io(std::string text, std::error_code code = {});
  static ModpackError archive(std::string text) { return ModpackError(Kind::Archive, std::move(text)); }
  static ModpackError invalid(std::string text) { return ModpackError(Kind::Invalid, std::move(text)); }
  static ModpackError unsafe_path(std::string path) { return ModpackError(Kind::UnsafePath, std::move(path)); }
  static ModpackError untrusted(std::string path) { return ModpackError(Kind::Untrusted, std::move(path)); }
  static ModpackError transfer(tervane_transfer::TransferError error);
  static ModpackError cancelled() { return ModpackError(Kind::Cancelled, {}); }
  static ModpackError store(std::string text) { return ModpackError(Kind::Store, std::move(text)); }

  Kind kind() const noexcept { return kind_; }
  std::error_code code() const noexcept { return code_; }
  // The error of `Transfer`.
  const std::optional<tervane_transfer::TransferError>& transfer_error() const noexcept { return transfer_; }
  std::string message() const;

 private:
  ModpackError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
  std::error_code code_{};
  std::optional<tervane_transfer::TransferError> transfer_{};
};

enum class ClientSupport : std::uint8_t { Required, Optional, Unsupported };

struct PackFile {
  std::string path{};                    // relative to the game folder; passed `is_safe_relative`
  std::vector<std::string> downloads{};  // in order of preference, as given
  std::optional<std::string> sha1{};     // its form is checked when the download is planned
  std::uint64_t size = 0;                // 0: unknown
  ClientSupport client = ClientSupport::Required;

  bool operator==(const PackFile&) const = default;
};

// A pack file the user must download by hand; one element of "pending-downloads.json".
struct PendingDownload {
  std::string title{};
  std::string file_name{};
  std::string path{};
  std::optional<std::string> sha1{};
  std::uint64_t size = 0;
  std::optional<std::string> page{};

  bool operator==(const PendingDownload&) const = default;
};
tervane_json::Record<PendingDownload> json_record(tervane_json::Tag<PendingDownload>);

struct PackIndex {
  std::string name{};  // as given, never blank
  std::string minecraft{};
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version{};  // present exactly when the loader is not vanilla
  std::vector<PackFile> files{};
  std::vector<std::string> folders{};  // archive prefixes to copy, each ending in "/"
  std::vector<PendingDownload> pending{};

  bool operator==(const PackIndex&) const = default;
};

inline constexpr std::size_t index_limit = 8'388'608;
// Declared uncompressed content of a pack archive: 16 GiB.
inline constexpr std::uint64_t unpacked_limit = 17'179'869'184ull;

// True for plain parts joined by single slashes: not empty, no leading slash, no colon, no
// backslash, no control character, no empty part and no part "." or "..".
bool is_safe_relative(std::string_view path) noexcept;

// True for one plain name: not empty, not "." or "..", no slash, colon, backslash or control
// character, and no white space at either end.
bool is_safe_file_name(std::string_view name) noexcept;

// A safe file name that a catalogue may give a content or pack file: besides, no leading dot
// (the game's content listing never shows such a file, so it could not be seen or removed), no
// bidirectional control (which shows "x\u202Eraj.exe" as "xexe.jar") and at most 255 bytes,
// the limit of the usual file systems.
bool is_safe_content_file_name(std::string_view name) noexcept;

// True for an https URL on the Modrinth file CDN, GitHub, GitHub's raw files or GitLab (the
// host exactly, any port, path or query). The URL is read by the same parser that downloads
// it, so the host checked is the host fetched.
bool is_trusted_source(std::string_view url);

// The host of an https URL, lower-cased, as the downloader reads it; none for anything else.
std::optional<std::string> https_host(std::string_view url);

using TrustRule = std::function<bool(std::string_view url)>;

// One transfer request per file the client needs ("pack:<path>" into `game`), from the
// chain's candidates of the file's trusted URLs in order; a needed file without a trusted URL
// refuses the whole pack.
std::expected<std::vector<tervane_transfer::TransferRequest>, ModpackError> plan(
    const PackIndex& index, const std::filesystem::path& game, const tervane_transfer::SourceChain& chain,
    const TrustRule& trusted);

// Reads and checks "modrinth.index.json" of a pack archive.
std::expected<PackIndex, ModpackError> read_index(const std::filesystem::path& archive);
std::expected<PackIndex, ModpackError> parse_index(std::string_view text);

// Copies the entries under each prefix (in order; a later one replaces an earlier file) into
// `game`, after checking that the whole archive declares at most 16 GiB. Unsafe names and
// folder entries are skipped; returns the number of files written. On failure the files
// already written stay for the caller to discard.
std::expected<std::uint64_t, ModpackError> extract_folders(const std::filesystem::path& archive,
                                                           const std::filesystem::path& game,
                                                           const std::vector<std::string>& prefixes);

}  // namespace tervane_core::instances::modpack
