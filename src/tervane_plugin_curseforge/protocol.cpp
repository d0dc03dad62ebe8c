/*
 * Ties the JSON keys of CurseForge's answers to the raw records and derives from those records the
 * values that the plugin works with. The json_record overloads are the tables that decode in the
 * header reads a body through, nested records being reached through their own overloads. After
 * that, the const methods of RawMod and RawFile choose icons, versions, loaders and hashes from
 * the filled records without changing them. Numeric codes are turned into names or kinds and back
 * by pairs of functions, so a code added to one direction of the class mapping has to be added to
 * the other.
 */
#include "tervane_plugin_curseforge/protocol.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"

namespace tervane_plugin_curseforge::protocol {

using namespace tervane_json;

Record<Pagination> json_record(Tag<Pagination>) {
  return Record<Pagination>("struct Pagination", ObjectOnly).field("totalCount", &Pagination::total_count, Default);
}

Record<RawCategory> json_record(Tag<RawCategory>) {
  // The class id and the class flag are optionals in the struct, so a category that lacks them
  // stays distinct from one that says 0 or false.
  return Record<RawCategory>("struct RawCategory", ObjectOnly)
      .field("id", &RawCategory::id)
      .field("name", &RawCategory::name, Default)
      .field("classId", &RawCategory::class_id)
      .field("isClass", &RawCategory::is_class);
}

Record<RawMinecraftVersion> json_record(Tag<RawMinecraftVersion>) {
  return Record<RawMinecraftVersion>("struct RawMinecraftVersion", ObjectOnly)
      .field("versionString", &RawMinecraftVersion::version_string, Default);
}

Record<RawLinks> json_record(Tag<RawLinks>) {
  return Record<RawLinks>("struct RawLinks", ObjectOnly)
      .field("websiteUrl", &RawLinks::website_url)
      .field("wikiUrl", &RawLinks::wiki_url)
      .field("issuesUrl", &RawLinks::issues_url)
      .field("sourceUrl", &RawLinks::source_url);
}

Record<RawAuthor> json_record(Tag<RawAuthor>) {
  return Record<RawAuthor>("struct RawAuthor", ObjectOnly).field("name", &RawAuthor::name, Default | NullDefault);
}

Record<RawAsset> json_record(Tag<RawAsset>) {
  return Record<RawAsset>("struct RawAsset", ObjectOnly)
      .field("title", &RawAsset::title, Default | NullDefault)
      .field("description", &RawAsset::description, Default | NullDefault)
      .field("thumbnailUrl", &RawAsset::thumbnail_url)
      .field("url", &RawAsset::url);
}

Record<RawFileIndex> json_record(Tag<RawFileIndex>) {
  return Record<RawFileIndex>("struct RawFileIndex", ObjectOnly)
      .field("gameVersion", &RawFileIndex::game_version, Default)
      .field("fileId", &RawFileIndex::file_id)
      .field("releaseType", &RawFileIndex::release_type, Default)
      .field("modLoader", &RawFileIndex::mod_loader);
}

Record<RawMod> json_record(Tag<RawMod>) {
  // NullDefault stands on links, summary and dateModified, where a null reads as absent. The other
  // two dates carry Default alone. The download count is a double here, and whole() turns such a
  // count into an integer.
  return Record<RawMod>("struct RawMod", ObjectOnly)
      .field("id", &RawMod::id)
      .field("name", &RawMod::name, Default)
      .field("links", &RawMod::links, Default | NullDefault)
      .field("summary", &RawMod::summary, Default | NullDefault)
      .field("downloadCount", &RawMod::download_count, Default)
      .field("classId", &RawMod::class_id)
      .field("categories", &RawMod::categories, Default)
      .field("authors", &RawMod::authors, Default)
      .field("logo", &RawMod::logo)
      .field("screenshots", &RawMod::screenshots, Default)
      .field("latestFilesIndexes", &RawMod::latest_files_indexes, Default)
      .field("allowModDistribution", &RawMod::allow_mod_distribution)
      .field("dateCreated", &RawMod::date_created, Default)
      .field("dateReleased", &RawMod::date_released, Default)
      .field("dateModified", &RawMod::date_modified, Default | NullDefault);
}

Record<RawHash> json_record(Tag<RawHash>) {
  // The algo number decides how the value is read: RawFile::sha1 looks at entries with algo 1 and
  // passes over the rest.
  return Record<RawHash>("struct RawHash", ObjectOnly)
      .field("value", &RawHash::value, Default)
      .field("algo", &RawHash::algo, Default);
}

Record<RawSortableVersion> json_record(Tag<RawSortableVersion>) {
  return Record<RawSortableVersion>("struct RawSortableVersion", ObjectOnly)
      .field("gameVersion", &RawSortableVersion::game_version, Default | NullDefault);
}

Record<RawDependency> json_record(Tag<RawDependency>) {
  return Record<RawDependency>("struct RawDependency", ObjectOnly)
      .field("modId", &RawDependency::mod_id)
      .field("relationType", &RawDependency::relation_type, Default);
}

Record<RawFile> json_record(Tag<RawFile>) {
  // Two lists can name the game version: sortableGameVersions is preferred by minecraft_versions,
  // while gameVersions is its fallback and also the place where loaders() finds loader names.
  return Record<RawFile>("struct RawFile", ObjectOnly)
      .field("id", &RawFile::id)
      .field("modId", &RawFile::mod_id)
      .field("displayName", &RawFile::display_name, Default)
      .field("fileName", &RawFile::file_name, Default)
      .field("releaseType", &RawFile::release_type, Default)
      .field("hashes", &RawFile::hashes, Default)
      .field("fileDate", &RawFile::file_date, Default)
      .field("fileLength", &RawFile::file_length, Default)
      .field("downloadCount", &RawFile::download_count, Default)
      .field("downloadUrl", &RawFile::download_url)
      .field("gameVersions", &RawFile::game_versions, Default)
      .field("sortableGameVersions", &RawFile::sortable_game_versions, Default)
      .field("dependencies", &RawFile::dependencies, Default)
      .field("fileFingerprint", &RawFile::file_fingerprint, Default | NullDefault);
}

Record<RawMatch> json_record(Tag<RawMatch>) {
  return Record<RawMatch>("struct RawMatch", ObjectOnly).field("file", &RawMatch::file);
}

Record<RawMatches> json_record(Tag<RawMatches>) {
  return Record<RawMatches>("struct RawMatches", ObjectOnly).field("exactMatches", &RawMatches::exact_matches, Default);
}

PluginError unreadable(std::string_view detail) {
  return PluginError::network_failure("unexpected CurseForge answer: " + std::string(detail));
}

namespace {

// Searched in both directions, so names and numbers must each stay unique or the first match hides
// the later one. Names must be lower case, because loader_type lowers its input and not the table.
constexpr std::pair<std::string_view, std::uint8_t> loader_types[] = {
    {"forge", 1}, {"liteloader", 3}, {"fabric", 4}, {"quilt", 5}, {"neoforge", 6}};

}  // namespace

std::optional<std::uint32_t> read_u32(std::string_view text) {
  auto value = tervane_text::unsigned_decimal(text);
  // The range is checked while the value still has 64 bits. Casting first would turn 4294967296
  // into 0 and pass it off as a valid number.
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> read_u64(std::string_view text) { return tervane_text::unsigned_decimal(text); }

std::optional<std::uint8_t> loader_type(std::string_view name) {
  const std::string lower = tervane_text::ascii_lower(name);
  for (const auto& [loader, type] : loader_types)
    if (loader == lower) return type;
  return std::nullopt;
}

// The returned view points at a string literal of the static table, so it stays valid after the
// call.
std::optional<std::string_view> loader_name(std::uint8_t type) {
  for (const auto& [loader, code] : loader_types)
    if (code == type) return loader;
  return std::nullopt;
}

// Compares the first two parts, each ended by a dot or a dash. "1.12.2" leaves "12" and gives
// true, while "1.14-pre1" leaves "14" and gives false. A version without a separator, or with a
// second part that is not a number, counts as not before Fabric.
bool before_fabric(std::string_view game_version) {
  const auto cut = game_version.find_first_of(".-");
  if (cut == std::string_view::npos || game_version.substr(0, cut) != "1") return false;
  std::string_view rest = game_version.substr(cut + 1);
  rest = rest.substr(0, rest.find_first_of(".-"));
  const auto minor = read_u32(rest);
  return minor && *minor < 14;
}

// The inverse of class_of_kind. An absent or unlisted class gives no kind instead of being taken
// for a mod.
std::optional<ProjectKind> kind_of_class(std::optional<std::uint32_t> class_id) {
  if (!class_id) return std::nullopt;
  switch (*class_id) {
    case 6: return ProjectKind::Mod;
    case 4471: return ProjectKind::Modpack;
    case 12: return ProjectKind::ResourcePack;
    case 6552: return ProjectKind::Shader;
    default: return std::nullopt;
  }
}

std::uint32_t class_of_kind(ProjectKind kind) {
  switch (kind) {
    case ProjectKind::Mod: return 6;
    case ProjectKind::Modpack: return 4471;
    case ProjectKind::ResourcePack: return 12;
    case ProjectKind::Shader: return 6552;
  }
  // A value that matches no case gets the mod class, so each path returns a number.
  return 6;
}

std::uint64_t whole(double count) {
  // These checks must come before the cast, since converting NaN or a double outside the target's
  // range is undefined behaviour.
  if (std::isnan(count) || count <= 0) return 0;
  // The bound is 2^64, which a double holds exactly. The greatest 64-bit integer, 2^64 - 1, has no
  // exact double, so the comparison uses the next value up and saturates from there.
  if (count >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(count);
}

std::optional<std::string> https_only(const std::optional<std::string>& url) {
  if (url && url->starts_with("https://")) return url;
  return std::nullopt;
}

std::optional<std::string> RawMod::icon() const {
  if (!logo) return std::nullopt;
  // An empty string counts as missing, so a blank thumbnail still lets the full picture be used.
  if (logo->thumbnail_url && !logo->thumbnail_url->empty()) return logo->thumbnail_url;
  if (logo->url && !logo->url->empty()) return logo->url;
  return std::nullopt;
}

std::vector<std::string> RawMod::game_versions() const {
  std::vector<std::string> versions;
  for (const auto& entry : latest_files_indexes)
    if (!entry.game_version.empty() && std::ranges::find(versions, entry.game_version) == versions.end())
      versions.push_back(entry.game_version);
  return versions;
}

std::vector<std::string> RawMod::loaders() const {
  std::vector<std::string> names;
  for (const auto& entry : latest_files_indexes)
    if (entry.mod_loader)
      if (auto name = loader_name(*entry.mod_loader)) names.emplace_back(*name);
  // std::unique drops only neighbouring duplicates, so the sort has to come first. Loader numbers
  // 4, 1, 4 become fabric, forge; numbers without a name were skipped above.
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string RawMod::page_url() const { return https_only(links.website_url).value_or(""); }

std::optional<std::string> RawMod::author() const {
  for (const auto& entry : authors)
    if (auto name = tervane_text::trim(entry.name); !name.empty()) return std::string(name);
  return std::nullopt;
}

std::optional<ProjectKind> RawMod::kind() const { return kind_of_class(class_id); }

std::optional<std::string> RawFile::sha1() const {
  // An entry of the right algorithm but the wrong length is passed over and the search goes on.
  // Only the length is checked, not that the characters are hex digits.
  for (const auto& hash : hashes)
    if (hash.algo == 1 && hash.value.size() == 40) {
      std::string lower = hash.value;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return lower;
    }
  return std::nullopt;
}

namespace {

// "1.20.1", "1.13-pre1": a number, a dot, and a number up to the first '-'.
bool looks_like_game_version(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos || !read_u32(text.substr(0, dot))) return false;
  std::string_view second = text.substr(dot + 1);
  // Cutting at the next dot and then at the dash leaves the bare number: "20.1" becomes "20" and
  // "13-pre1" becomes "13".
  second = second.substr(0, second.find('.'));
  return read_u32(second.substr(0, second.find('-'))).has_value();
}

// Compares with the last element alone, so a value that returns after a different one is kept: a,
// b, a stays three entries.
void push_unless_repeated(std::vector<std::string>& list, std::string value) {
  if (list.empty() || list.back() != value) list.push_back(std::move(value));
}

}  // namespace

std::vector<std::string> RawFile::minecraft_versions() const {
  std::vector<std::string> versions;
  for (const auto& entry : sortable_game_versions)
    if (auto version = tervane_text::trim(entry.game_version); !version.empty())
      push_unless_repeated(versions, std::string(version));
  // The plain list is consulted only when no sortable entry has a name. It also holds tags that
  // are not versions, such as loader names, hence the pattern test below.
  if (!versions.empty()) return versions;
  for (const auto& entry : game_versions)
    if (looks_like_game_version(entry)) push_unless_repeated(versions, entry);
  return versions;
}

std::vector<std::string> RawFile::loaders() const {
  // Wider than loader_types: canvas, iris and optifine are reported as loaders of a file, but
  // loader_type has no number for them. Entries must be lower case to match the lowered tags.
  static constexpr std::string_view known[] = {"forge",      "quilt",  "fabric", "neoforge",
                                               "liteloader", "canvas", "iris",   "optifine"};
  std::vector<std::string> names;
  for (const auto& entry : game_versions) {
    std::string lower = tervane_text::ascii_lower(entry);
    if (std::ranges::find(known, lower) != std::end(known)) names.push_back(std::move(lower));
  }
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (!names.empty()) return names;
  const auto versions = minecraft_versions();
  // A file without a loader tag counts as Forge when every version it names is before 1.14.
  // Versions 1.7.10 and 1.12.2 give forge; 1.12.2 with 1.14 gives nothing. The emptiness test is
  // needed because all_of is true for an empty list.
  if (!versions.empty() && std::ranges::all_of(versions, [](const std::string& v) { return before_fabric(v); }))
    names.emplace_back("forge");
  return names;
}

}  // namespace tervane_plugin_curseforge::protocol
