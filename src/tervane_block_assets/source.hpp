// Asset sources: the game's client archive, or a resource pack as a zip or as a folder. Reading
// a source lists its block-asset files (blockstates, models, textures, texture animation files,
// painting variants) with their bytes, in a stable order, without interpreting them.
//
//   auto read = read_source(AssetSource::archive_file(client_jar));
//   for (const Entry& entry : read->entries) use(entry.kind, entry.id(), entry.bytes);
//
// Limits, each named when refusing: 200,000 archive entries, 16 MiB per asset file, 512 MiB of
// asset files per source. Entry names are confined: ".." and backslashes never classify, and
// folders and symbolic links are never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/pack.hpp"

namespace tervane_block_assets::source {

inline constexpr std::uint64_t max_archive_entries = 200'000;
inline constexpr std::size_t max_asset_bytes = 16'777'216;
inline constexpr std::uint64_t max_source_bytes = 536'870'912;

struct AssetSource {
  enum class Form : std::uint8_t { ArchiveFile, ArchiveBytes, Directory };
  Form form = Form::ArchiveFile;
  std::filesystem::path path;       // ArchiveFile, Directory
  std::vector<std::uint8_t> bytes;  // ArchiveBytes

  static AssetSource archive_file(std::filesystem::path path) { return {Form::ArchiveFile, std::move(path), {}}; }
  static AssetSource archive_bytes(std::vector<std::uint8_t> bytes) {
    return {Form::ArchiveBytes, {}, std::move(bytes)};
  }
  static AssetSource directory(std::filesystem::path path) { return {Form::Directory, std::move(path), {}}; }
};

enum class AssetKind : std::uint8_t { Blockstate, Model, Texture, TextureMeta, Painting };

struct Classified {
  std::string_view namespace_;
  AssetKind kind;
  std::string_view path;  // below the kind folder, without the suffix
};

struct Entry {
  std::string namespace_;
  std::string path;
  std::vector<std::uint8_t> bytes;
  AssetKind kind = AssetKind::Blockstate;

  std::string id() const { return namespace_ + ":" + path; }
};

struct ReadSource {
  std::vector<Entry> entries;
  SourceStamp stamp;                                 // kind and sha1 set; counts left to the driver
  std::optional<std::vector<std::uint8_t>> version;  // an archive's root "version.json"
};

std::optional<Classified> classify(std::string_view path);
std::expected<ReadSource, BakeError> read_archive(std::span<const std::uint8_t> bytes);
std::expected<ReadSource, BakeError> read_directory(const std::filesystem::path& root);
// Dispatches on the form; an archive file's reader message is prefixed with its path.
std::expected<ReadSource, BakeError> read_source(const AssetSource& source);
std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace tervane_block_assets::source
