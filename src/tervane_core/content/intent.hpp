// Between a chosen catalogue version and the disk: the download request that puts a version's
// file into the right content folder of a game, the one check a name from outside passes before
// it becomes a file name, and the stored text naming the catalogue project a game came from.
//
//   auto request = install_request(ProjectKind::mod, version, layout.game(id), addresses);
//   if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));
//
//   record.source_project = ProjectOrigin{"tervane.curseforge", "123"}.stored();  // "tervane.curseforge/123"
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_core::content {

// Not empty, ".", or ".."; no '/', ':' or '\'; no control character or invalid UTF-8; no white
// space at either end; no leading dot, no bidirectional control, at most 255 bytes. Any other
// name in any script is a plain file name.
inline bool is_safe_file_name(std::string_view name) noexcept {
  return instances::modpack::is_safe_content_file_name(name);
}

inline constexpr std::string_view unchecked_file_text = "the file has neither a size nor a checksum to check it by";

// Whether the catalogue gives something to check the downloaded file by.
inline bool checkable(const VersionFile& file) { return file.size != 0 || file.sha1.has_value(); }

class IntentError {
 public:
  enum class Kind : std::uint8_t { Modpack, NoFile, UnsafeFileName, Unchecked, Transfer };

  static IntentError modpack() { return {Kind::Modpack, "modpacks are installed as instances"}; }
  static IntentError no_file() { return {Kind::NoFile, "version has no downloadable file"}; }
  static IntentError unsafe_file_name(std::string_view name);
  // A file with neither a size nor a digest could be anything, of any length.
  static IntentError unchecked() { return {Kind::Unchecked, std::string(unchecked_file_text)}; }
  // Only the transfer error's text survives.
  static IntentError transfer(const tervane_transfer::TransferError& error);

  Kind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }

 private:
  IntentError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
};

// The download of the version's install file into `game_folder`/<kind's folder>/<file name>,
// with the transfer id "content:{project}:{version}", exactly the caller's addresses, and the
// file's size and SHA-1 expected when known; a file with neither is refused. Touches no file.
std::expected<tervane_transfer::TransferRequest, IntentError> install_request(ProjectKind kind, const Version& version,
                                                                              const std::filesystem::path& game_folder,
                                                                              std::vector<std::string> addresses);

// The content source (plug-in id) and project a game was made from. Stored as the project id
// alone for "tervane.modrinth", else "{source}/{project}"; a text without '/' is a Modrinth project.
struct ProjectOrigin {
  std::string source;
  std::string project_id;

  static ProjectOrigin parse(std::string_view stored);
  std::string stored() const;
  bool operator==(const ProjectOrigin&) const = default;
};

}  // namespace tervane_core::content
