/*
 * Spells each loader in its several text forms, applies the memory and folder-name rules, and
 * tells tervane_json how the library's records are laid out. The JSON functions at the end are
 * found through their Tag argument, and their field tables decide which keys may be missing and in
 * what order keys are written. The checks return the first StoreError they meet and change
 * nothing. Loader tags stand both in json_tag and in the json_enum table, so a new or renamed
 * loader must be changed in both.
 */
#include "tervane_core/instances/instance_record.hpp"

#include <fmt/format.h>

#include "tervane_core/instances/store_error.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {

using tervane_json::Default;
using tervane_json::DefaultFields;
using tervane_json::KeepEmpty;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::WriteNull;

namespace {

// An unset value passes, since absence means that no limit was given; a set 0 is refused. With the
// limit of 1,048,576, that number itself still passes and 1,048,577 does not.
bool memory_value_valid(std::optional<std::uint32_t> value) {
  return !value || (*value >= 1 && *value <= max_memory_value_mb);
}

// `what` ends up in the error beside the refused text, so the caller can tell which of several
// names failed.
std::expected<void, StoreError> check_component(std::string_view what, std::string_view text) {
  if (storage::is_plain_component(text)) return {};
  return std::unexpected(StoreError::not_plain_name(what, std::string(text)));
}

}  // namespace

std::string_view display_name(Loader loader) noexcept {
  switch (loader) {
    case Loader::Vanilla: return "Vanilla";
    case Loader::Fabric: return "Fabric";
    case Loader::Forge: return "Forge";
    case Loader::NeoForge: return "NeoForge";
    case Loader::Quilt: return "Quilt";
  }
  // Reached only by a value outside the enumerators, such as one cast from a stray integer. With
  // no `default` in the switch, compilers can warn when a new loader lacks a case.
  return "Vanilla";
}

std::string_view json_tag(Loader loader) noexcept {
  switch (loader) {
    case Loader::Vanilla: return "vanilla";
    case Loader::Fabric: return "fabric";
    case Loader::Forge: return "forge";
    case Loader::NeoForge: return "neo_forge";
    case Loader::Quilt: return "quilt";
  }
  return "vanilla";
}

// Inverts json_tag by comparing its result for each listed loader, so the spellings need no second
// table here. A loader left out of this list would have a tag that never converts back.
std::optional<Loader> loader_from_tag(std::string_view tag) noexcept {
  for (Loader loader : {Loader::Vanilla, Loader::Fabric, Loader::Forge, Loader::NeoForge, Loader::Quilt}) {
    if (json_tag(loader) == tag) return loader;
  }
  return std::nullopt;
}

// Differs from json_tag for NeoForge: "neoforge" here, "neo_forge" there. The two can't be
// swapped, because this word becomes part of release ids.
std::string_view release_word(Loader loader) noexcept {
  switch (loader) {
    case Loader::Vanilla: return "";
    case Loader::Fabric: return "fabric";
    case Loader::Forge: return "forge";
    case Loader::NeoForge: return "neoforge";
    case Loader::Quilt: return "quilt";
  }
  return "";
}

bool memory_pair_valid(std::optional<std::uint32_t> min_mb, std::optional<std::uint32_t> max_mb) noexcept {
  if (!memory_value_valid(max_mb) || !memory_value_valid(min_mb)) return false;
  // The order matters only when both ends are set; equal values pass, so 4096 with 4096 is a valid
  // pair.
  return !(min_mb && max_mb && *min_mb > *max_mb);
}

std::expected<void, StoreError> InstanceSettings::validate_memory(std::optional<std::uint32_t> default_min_mb,
                                                                  std::optional<std::uint32_t> default_max_mb) const {
  // Each end falls back on its own, so the pair checked can mix sources: a game minimum of 8192
  // with a default maximum of 4096 is refused. A set 0 counts as the game's own value and does not
  // fall back.
  const auto max = max_memory_mb ? max_memory_mb : default_max_mb;
  const auto min = min_memory_mb ? min_memory_mb : default_min_mb;
  if (!memory_pair_valid(min, max)) return std::unexpected(StoreError::memory_out_of_range());
  return {};
}

InstanceSettings with_text_paths(InstanceSettings settings) {
  // `java` refers to the optional inside the by-value parameter, so the replacement lands in the
  // returned settings and not in the caller's. Paths that are already UTF-8 stay as they are.
  if (auto& java = settings.java_path; java && !tervane_text::is_valid_utf8(java->native())) {
    java = std::filesystem::path(tervane_text::lossy_utf8(java->native()));
  }
  return settings;
}

std::expected<void, StoreError> check_version_names(std::string_view game_version,
                                                    const std::optional<std::string>& loader_version) {
  if (auto ok = check_component("game version", game_version); !ok) return ok;
  // An empty loader version counts as none, just as release_id treats it.
  if (!loader_version || loader_version->empty()) return {};
  return check_component("loader version", *loader_version);
}

std::expected<void, StoreError> check_folder_names(std::string_view id, std::string_view game_version,
                                                   const std::optional<std::string>& loader_version) {
  // The id goes first, so when several names are bad the error is about the id, then the game
  // version, then the loader version.
  if (auto ok = check_component("instance id", id); !ok) return ok;
  return check_version_names(game_version, loader_version);
}

std::optional<std::string> InstanceRecord::release_id() const {
  // Decided before loader_version is looked at, so a version left from an earlier loader cannot
  // leak into a Vanilla id.
  if (loader == Loader::Vanilla) return game_version;
  // Without this a modded game would get a malformed id such as "fabric-loader--1.21.1".
  if (!loader_version || loader_version->empty()) return std::nullopt;
  return fmt::format("{}-loader-{}-{}", release_word(loader), *loader_version, game_version);
}

// These tags must equal those of json_tag, or the JSON form and loader_from_tag would disagree
// about the same loader.
tervane_json::Enumeration<Loader> json_enum(Tag<Loader>) {
  return {"enum Loader",
          {{Loader::Vanilla, "vanilla"},
           {Loader::Fabric, "fabric"},
           {Loader::Forge, "forge"},
           {Loader::NeoForge, "neo_forge"},
           {Loader::Quilt, "quilt"}}};
}

// DefaultFields lets any key be missing, so "{}" reads as default settings. Unset values are still
// written as null and an empty argument list as [], which keeps the set of keys constant.
Record<InstanceSettings> json_record(Tag<InstanceSettings>) {
  return Record<InstanceSettings>("struct InstanceSettings", DefaultFields)
      .field("java_path", &InstanceSettings::java_path, WriteNull)
      .field("max_memory_mb", &InstanceSettings::max_memory_mb, WriteNull)
      .field("min_memory_mb", &InstanceSettings::min_memory_mb, WriteNull)
      .field("jvm_arguments", &InstanceSettings::jvm_arguments, KeepEmpty)
      .field("launch", &InstanceSettings::launch);
}

// Without DefaultFields, a plain field such as `id` is required. A new non-optional field needs
// Default, or records written before it existed would be refused. The order of the calls is the
// order of the written keys.
Record<InstanceRecord> json_record(Tag<InstanceRecord>) {
  return Record<InstanceRecord>("struct InstanceRecord")
      .field("id", &InstanceRecord::id)
      .field("name", &InstanceRecord::name)
      .field("game_version", &InstanceRecord::game_version)
      .field("loader", &InstanceRecord::loader, Default)
      .field("loader_version", &InstanceRecord::loader_version, WriteNull)
      .field("favorite", &InstanceRecord::favorite, Default)
      .field("created_at", &InstanceRecord::created_at, Default)
      .field("last_played", &InstanceRecord::last_played, WriteNull)
      .field("play_seconds", &InstanceRecord::play_seconds, Default)
      .field("installed", &InstanceRecord::installed, Default)
      .field("settings", &InstanceRecord::settings, Default)
      .field("source_project", &InstanceRecord::source_project, WriteNull);
}

// Both keys are required: KeepEmpty concerns writing an empty list and does not excuse a missing
// `members`.
Record<Collection> json_record(Tag<Collection>) {
  return Record<Collection>("struct Collection")
      .field("name", &Collection::name)
      .field("members", &Collection::members, KeepEmpty);
}

Record<Index> json_record(Tag<Index>) {
  return Record<Index>("struct Index", DefaultFields)
      .field("schema", &Index::schema)
      .field("instances", &Index::instances, KeepEmpty)
      .field("collections", &Index::collections, KeepEmpty);
}

}  // namespace tervane_core::instances
