// Shared game files under `meta` that no game needs any more: finding them (`scan`) and
// deleting them safely (`remove`).
//
//   auto found = reclaim::scan(root, records);      // VersionUnreadable blocks the whole scan
//   ... the user confirms found->bytes() ...
//   auto freed = reclaim::remove(root, *found);     // only real entries inside meta
//
// The scan rests on the game records and the release documents in
// `meta/versions/<id>/<id>.json`. It keeps rather than guesses: when a release some game uses
// cannot be read nothing is offered at all, Forge and NeoForge games keep every library (their
// installers make libraries no document lists), and an unreadable asset index keeps all assets.
// Deleting never leaves `meta`, never goes through a link and never deletes a link.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_json/value.hpp"

namespace tervane_core::diagnostics::reclaim {

enum class KeptReason : std::uint8_t { InstallerLibraries, AssetIndex };

// The message id the Settings page shows for a kept reason.
std::string_view message_id(KeptReason reason) noexcept;

struct Reclaimable {
  // Absolute paths under meta (files or whole folders), by path then size.
  std::vector<std::pair<std::filesystem::path, std::uint64_t>> files;
  std::vector<KeptReason> kept;

  std::uint64_t bytes() const noexcept;
  bool operator==(const Reclaimable&) const = default;
};

class ReclaimError {
 public:
  enum class Kind : std::uint8_t { Io, VersionUnreadable };

  static ReclaimError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static ReclaimError version_unreadable(std::string release) { return {Kind::VersionUnreadable, std::move(release)}; }

  Kind kind() const noexcept { return kind_; }
  std::string message() const;

 private:
  ReclaimError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

[[nodiscard]] std::expected<Reclaimable, ReclaimError> scan(const std::filesystem::path& root,
                                                            std::span<const instances::InstanceRecord> records);
// The bytes freed; stops at the first failed removal (what was removed stays removed).
[[nodiscard]] std::expected<std::uint64_t, ReclaimError> remove(const std::filesystem::path& root,
                                                                const Reclaimable& found);

// Every non-folder entry below `folder`, links included and never entered.
std::vector<std::filesystem::path> files_below(const std::filesystem::path& folder);
// Adds every text "path" found below a "downloads" member.
void collect_paths(tervane_json::ValueRef value, bool in_downloads, std::set<std::string>& out);
// "group:artifact:version[:classifier][@ext]" as a repository path; none for fewer than three parts.
std::optional<std::string> library_path(std::string_view coordinate);

}  // namespace tervane_core::diagnostics::reclaim
