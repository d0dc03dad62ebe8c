// Writing a game out as a modpack: the chosen files, the Modrinth index, and the two archive
// forms (a ".mrpack" and a MultiMC/Prism instance zip), each written beside its destination
// and renamed over it only when complete.
//
//   auto files = pack_export::collect_files(game, spec.paths);             // sorted, no duplicates
//   auto index = pack_export::index_json(spec, "1.20.1", Loader::Fabric, "0.15", linked);
//   auto size = pack_export::write_pack(destination, game, *index, packed, cancelled);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/export_hashing.hpp"

namespace tervane_core::instances::modpack::pack_export {

using export_hashing::ExportError;

enum class ExportFormat : std::uint8_t { Modrinth, Prism };

struct ExportSpec {
  std::string name{};
  std::string version{};
  std::vector<std::string> paths{};  // relative to the game folder; a folder stands for its files
  std::optional<std::string> summary{};
  ExportFormat format = ExportFormat::Modrinth;
};

// A file written into the index as a download instead of being packed.
struct LinkedFile {
  std::string path{};
  std::string sha1{};
  std::string sha512{};
  std::string url{};
  std::uint64_t size = 0;
};

// A file of the version a content source recognised by SHA-1.
struct KnownFile {
  std::optional<std::string> sha1{};
  std::string url{};
};
// SHA-1 of an exported file to the files of the version it was recognised as.
using Identified = std::map<std::string, std::vector<KnownFile>>;

// The candidates a source recognised whose matching file (the first with the same SHA-1) has a
// URL the Modrinth pack rule trusts; every other candidate is packed.
std::vector<LinkedFile> link_identified(const std::vector<export_hashing::LinkCandidate>& candidates,
                                        const Identified& answers);

using CancelTest = std::function<bool()>;

// The regular files under the chosen paths, relative and sorted bytewise; symbolic links and
// "session.lock" files are left out, missing paths ignored.
std::expected<std::vector<std::string>, ExportError> collect_files(const std::filesystem::path& game,
                                                                   const std::vector<std::string>& chosen);

// The top-level ".jar"/".zip" files of "mods", "resourcepacks" and "shaderpacks".
std::vector<std::string> linkable(const std::vector<std::string>& files);

std::expected<std::string, ExportError> index_json(const ExportSpec& spec, std::string_view game_version, Loader loader,
                                                   const std::optional<std::string>& loader_version,
                                                   const std::vector<LinkedFile>& linked);

std::expected<std::string, ExportError> prism_pack_json(std::string_view game_version, Loader loader,
                                                        const std::optional<std::string>& loader_version);

// Files larger than this (near 4 GiB) are written in the ZIP64 form, the rest plain.
inline constexpr std::uint64_t zip64_entry_size = 0xFF00'0000ull;

// Both give the finished archive's size; on failure or cancellation the destination is as it was.
// `zip64_above` stands in for the ZIP64 size in tests.
std::expected<std::uint64_t, ExportError> write_pack(const std::filesystem::path& destination,
                                                     const std::filesystem::path& game, std::string index,
                                                     const std::vector<std::string>& files, const CancelTest& cancelled,
                                                     std::uint64_t zip64_above = zip64_entry_size);
std::expected<std::uint64_t, ExportError> write_prism(const std::filesystem::path& destination,
                                                      const std::filesystem::path& game, std::string_view name,
                                                      std::string pack_json, const std::vector<std::string>& files,
                                                      const CancelTest& cancelled,
                                                      std::uint64_t zip64_above = zip64_entry_size);

}  // namespace tervane_core::instances::modpack::pack_export
