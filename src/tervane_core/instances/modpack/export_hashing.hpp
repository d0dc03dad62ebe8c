// The first step of a modpack export: the files to export, and for each file that may become a
// download link the digests and size a pack index needs. It runs before any catalogue is asked.
//
//   auto files = ...;                          // the collected files of the export, relative
//   auto links = ...;                          // those of them that may become download links
//   auto step = export_hashing::prepare(game, files, links, /*want_links=*/true, token);
//   // step->candidates: relative path, SHA-1, SHA-512 and size of each linkable file, in order
//
// Nothing is written. Each file is read twice by streaming (once per digest), never held whole.
// The cancellation token is looked at before each file, so a cancel takes effect between files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances::modpack::export_hashing {

struct LinkCandidate {
  std::string relative_path;
  std::string sha1;    // 40 lower-case hex digits
  std::string sha512;  // 128 lower-case hex digits
  std::uint64_t size = 0;
  bool operator==(const LinkCandidate&) const = default;
};

// The modpack export's failure, with the sentence the user reads.
class ExportError {
 public:
  enum class Kind : std::uint8_t {
    Io,
    Archive,
    MissingNameOrVersion,
    OutsideGame,
    NoLoaderVersion,
    NothingChosen,
    Cancelled
  };

  static ExportError io(std::string text, std::error_code code = {}) { return {Kind::Io, std::move(text), code}; }
  static ExportError archive(std::string text) { return {Kind::Archive, std::move(text), {}}; }
  static ExportError missing_name_or_version() { return {Kind::MissingNameOrVersion, {}, {}}; }
  static ExportError outside_game(std::string path) { return {Kind::OutsideGame, std::move(path), {}}; }
  static ExportError no_loader_version() { return {Kind::NoLoaderVersion, {}, {}}; }
  static ExportError nothing_chosen() { return {Kind::NothingChosen, {}, {}}; }
  static ExportError cancelled() { return {Kind::Cancelled, {}, {}}; }

  Kind kind() const noexcept { return kind_; }
  std::error_code code() const noexcept { return code_; }
  // "modpack export failed: {}", "nothing is chosen for the pack", "the export was cancelled", ...
  std::string message() const;

 private:
  ExportError(Kind kind, std::string detail, std::error_code code)
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_;
};

struct Prepared {
  std::vector<std::string> files;
  std::vector<LinkCandidate> candidates;
  bool operator==(const Prepared&) const = default;
};

// Called as each linkable file's hashing begins, after the cancellation check (tests cancel here).
using BeforeEach = std::function<void(std::string_view relative_path)>;

// Without `want_links` no file is read and there are no candidates.
[[nodiscard]] std::expected<Prepared, ExportError> prepare(const std::filesystem::path& game,
                                                           std::vector<std::string> files,
                                                           std::span<const std::string> linkable, bool want_links,
                                                           const tervane_transfer::CancellationToken& token,
                                                           const BeforeEach& before_each = {});

}  // namespace tervane_core::instances::modpack::export_hashing
