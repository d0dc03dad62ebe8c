// The CurseForge modpack reader: "manifest.json" at the root of a pack zip, and the plan built
// from it once the CurseForge content source has resolved the pack's (project, file) pairs.
//
//   auto manifest = curseforge::read_manifest(archive);          // checked, at most 8 MiB read
//   auto index = curseforge::index(*manifest, resolved, elsewhere);
//   modpack::plan(*index, game, chain, curseforge::is_trusted_source);
//
// The manifest carries no download addresses: what the source cannot offer becomes a manual
// download, and a file the source only shows on its web site may still be fetched from another
// source that offers the same bytes (`alternatives`, keyed by SHA-1).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"

namespace tervane_core::instances::modpack::curseforge {

struct ManifestFile {
  std::string project{};  // decimal
  std::string file{};     // decimal
  bool required = true;   // false: installed disabled

  bool operator==(const ManifestFile&) const = default;
};

struct Manifest {
  std::string name{};  // trimmed, never blank
  std::string game_version{};
  std::string overrides{};  // safe relative folder inside the archive
  std::vector<ManifestFile> files{};
  std::optional<std::string> loader_version{};  // none for vanilla
  Loader loader = Loader::Vanilla;

  bool operator==(const Manifest&) const = default;
};

enum class FileKind : std::uint8_t { Mod, ResourcePack, ShaderPack, DataPack, Other };

// One pack file as the content source resolved it.
struct ResolvedFile {
  std::string project_id{};
  std::string file_id{};
  std::string title{};  // may be empty
  std::string url{};    // empty: the source offers no download
  std::string file_name{};
  std::optional<std::string> sha1{};
  std::optional<std::string> page{};
  std::uint64_t size = 0;
  FileKind kind = FileKind::Mod;
};

// SHA-1 to the URL of the same bytes at another source.
using Alternatives = std::map<std::string, std::string>;

// Web site of the CurseForge catalogue; project pages are "<site>/projects/<number>".
inline constexpr std::string_view project_site = "https://www.curseforge.com";

// Reads and checks the archive's "manifest.json"; blocking.
std::expected<Manifest, ModpackError> read_manifest(const std::filesystem::path& archive);
std::expected<Manifest, ModpackError> parse_manifest(std::string_view text);

std::expected<PackIndex, ModpackError> index(const Manifest& manifest, const std::vector<ResolvedFile>& resolved,
                                             const Alternatives& alternatives);

// True for an https URL whose host is exactly the Modrinth file CDN or one of CurseForge's two
// file CDNs (any port or path).
bool is_trusted_source(std::string_view url);

}  // namespace tervane_core::instances::modpack::curseforge
