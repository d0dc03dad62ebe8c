// The record model of the game library: one game (`InstanceRecord`), its own launch settings
// (`InstanceSettings`), its mod loader (`Loader`), a named group of games (`Collection`) and
// the whole library (`Index`, also the shape of the older `library.json`).
//
// Records are plain values: a collection names its games by id, and everyone outside the
// instance store works on copies.
//
//   auto record = tervane_json::read<InstanceRecord>(text);   // the JSON form below
//   record->release_id();                                     // "fabric-loader-0.16.10-1.21.1"
//   record->settings.validate_memory(defaults_min, defaults_max);
//
// JSON: every field is written, in declared order, absent optional values as null. Readers
// refuse a record without `id`, `name` or `game_version`, a repeated key and a value of the
// wrong kind; other keys take their defaults and unknown keys are skipped.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::instances {

class StoreError;

// Positions are fixed: 0 Vanilla .. 4 Quilt.
enum class Loader : std::uint8_t { Vanilla, Fabric, Forge, NeoForge, Quilt };

// "Vanilla", "Fabric", "Forge", "NeoForge", "Quilt": the name messages and headings show.
std::string_view display_name(Loader loader) noexcept;
// The JSON and database tag: "vanilla", "fabric", "forge", "neo_forge", "quilt".
std::string_view json_tag(Loader loader) noexcept;
// Only the exact tag; display names and "neoforge" are not tags.
std::optional<Loader> loader_from_tag(std::string_view tag) noexcept;
// The word in release ids: empty for Vanilla, else "fabric", "forge", "neoforge", "quilt".
std::string_view release_word(Loader loader) noexcept;

// Memory values are megabytes as Java counts them for "-Xmx{}m"; a valid one lies in
// 1..=1,048,576.
inline constexpr std::uint32_t max_memory_value_mb = 1'048'576;

struct InstanceSettings {
  std::optional<std::filesystem::path> java_path{};
  std::optional<std::uint32_t> max_memory_mb{};
  std::optional<std::uint32_t> min_memory_mb{};
  // Not empty: replaces the launcher-wide JVM arguments for this game.
  std::vector<std::string> jvm_arguments{};
  settings::InstanceLaunch launch{};

  // The game's values, with the launcher-wide defaults where the game sets none, must each lie
  // in range and the minimum must not exceed the maximum: "instance memory values are out of
  // range" otherwise.
  [[nodiscard]] std::expected<void, StoreError> validate_memory(std::optional<std::uint32_t> default_min_mb,
                                                                std::optional<std::uint32_t> default_max_mb) const;

  bool operator==(const InstanceSettings&) const = default;
};

struct InstanceRecord {
  std::string id{};
  std::string name{};
  std::string game_version{};
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version{};
  bool favorite = false;
  std::uint64_t created_at = 0;
  std::optional<std::uint64_t> last_played{};
  std::uint64_t play_seconds = 0;
  bool installed = false;
  InstanceSettings settings{};
  // The catalogue project the game was made from ("<id>" for Modrinth, else "<source>/<id>").
  std::optional<std::string> source_project{};

  // The id of the release document the game launches: the game version for Vanilla, else
  // "<word>-loader-<loader version>-<game version>"; none for a modded game without a loader
  // version.
  std::optional<std::string> release_id() const;

  bool operator==(const InstanceRecord&) const = default;
};

struct Collection {
  std::string name{};
  std::vector<std::string> members{};

  bool operator==(const Collection&) const = default;
};

struct Index {
  // 0 or 1 for documents this build reads.
  std::uint32_t schema = 0;
  std::vector<InstanceRecord> instances{};
  std::vector<Collection> collections{};

  bool operator==(const Index&) const = default;
};

tervane_json::Enumeration<Loader> json_enum(tervane_json::Tag<Loader>);
tervane_json::Record<InstanceSettings> json_record(tervane_json::Tag<InstanceSettings>);
tervane_json::Record<InstanceRecord> json_record(tervane_json::Tag<InstanceRecord>);
tervane_json::Record<Collection> json_record(tervane_json::Tag<Collection>);
tervane_json::Record<Index> json_record(tervane_json::Tag<Index>);

// The settings as JSON text can hold them: a Java path that is not UTF-8 (the store keeps such
// a path as its own bytes) in its lossy form. For documents that never hand the path back to a
// launch: a deletion journal, a backup's manifest.
InstanceSettings with_text_paths(InstanceSettings settings);

// The pair rule without defaults: each set value in range, the minimum not above the maximum.
bool memory_pair_valid(std::optional<std::uint32_t> min_mb, std::optional<std::uint32_t> max_mb) noexcept;

// A game's texts name its folders: the id `profiles/<id>`, the game and loader versions
// `meta/natives/<release id>`. Each must be one plain path component (an empty loader version
// means none), or the store refuses it with "... cannot be used as a folder name".
[[nodiscard]] std::expected<void, StoreError> check_version_names(std::string_view game_version,
                                                                  const std::optional<std::string>& loader_version);
[[nodiscard]] std::expected<void, StoreError> check_folder_names(std::string_view id, std::string_view game_version,
                                                                 const std::optional<std::string>& loader_version);

}  // namespace tervane_core::instances
