/*
 * Reads the block-asset index in stages and answers which file serves a game version. `parse`
 * checks the format, then the whole document, then every file reference, and hands out an index
 * only if all of them pass. The look-ups rely on that: `version_for` picks an entry and needs at
 * least one, and `file_of` turns the entry into a slice or the whole bundle. An index filled in by
 * hand has to keep the same rules itself.
 */
#include "tervane_core/worlds/schematic_assets/index.hpp"

#include <fmt/format.h>

#include "tervane_json/json.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace {

// The first look at a document: its format alone, whatever else it holds.
struct FormatOnly {
  // Starts at 0, which `parse` refuses, so a value that was never filled in cannot pass for format
  // 1.
  std::uint32_t format = 0;
};

tervane_json::Record<FormatOnly> json_record(tervane_json::Tag<FormatOnly>) {
  return tervane_json::Record<FormatOnly>("struct FormatOnly", tervane_json::ObjectOnly)
      .field("format", &FormatOnly::format);
}

bool is_plain_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The view owns nothing: the bytes must outlive it.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};  // NOLINT: bytes viewed as text
}

std::expected<void, SchematicAssetsError> check_reference(std::string_view file, std::string_view sha256) {
  if (is_plain_file_with_digest(file, sha256)) return {};
  return std::unexpected(
      SchematicAssetsError::unreadable_index(fmt::format("{} is not a plain file name with a SHA-256", file)));
}

}  // namespace

bool is_plain_file_with_digest(std::string_view file, std::string_view sha256) {
  // The empty test has to come before `front`. Refusing a leading dot rules out "." and "..", and
  // the character set has no slash, so an accepted name is a single path part: "1.21.4.tbk"
  // passes, "a/b.tbk" and "../b" do not.
  if (file.empty() || file.front() == '.') return false;
  for (char c : file) {
    if (!is_plain_name_character(c)) return false;
  }
  // A SHA-256 has 32 bytes, two hex digits each.
  if (sha256.size() != 64) return false;
  for (char c : sha256) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

std::expected<BundleIndex, SchematicAssetsError> BundleIndex::parse(std::span<const std::uint8_t> bytes) {
  std::string_view text = as_text(bytes);
  // Read before the full document, so that an index of another format with a different layout is
  // reported as an unknown format and not as unreadable.
  auto format = tervane_json::read<FormatOnly>(text);
  if (!format) return std::unexpected(SchematicAssetsError::unreadable_index(format.error().message()));
  if (format->format != 1) return std::unexpected(SchematicAssetsError::unknown_format(format->format));
  auto index = tervane_json::read<BundleIndex>(text);
  if (!index) return std::unexpected(SchematicAssetsError::unreadable_index(index.error().message()));

  if (auto checked = check_reference(index->file, index->sha256); !checked) return std::unexpected(checked.error());
  for (const BundleVersion& version : index->versions) {
    // A version without a file is served from the whole bundle, so there is no reference to check.
    // One that names a file must also bring a digest.
    if (!version.file) continue;
    if (!version.sha256) return std::unexpected(SchematicAssetsError::unreadable_index("a slice has no SHA-256"));
    if (auto checked = check_reference(*version.file, *version.sha256); !checked)
      return std::unexpected(checked.error());
  }
  if (index->entities) {
    if (auto checked = check_reference(index->entities->file, index->entities->sha256); !checked)
      return std::unexpected(checked.error());
  }
  if (index->names) {
    if (auto checked = check_reference(index->names->file, index->names->sha256); !checked)
      return std::unexpected(checked.error());
  }
  // `version_for` takes the first entry without a test, so an empty list must not get past this
  // point.
  if (index->versions.empty()) return std::unexpected(SchematicAssetsError::unreadable_index("no versions"));
  return std::move(*index);
}

// Null when no version has the id. The pointer leads into `versions` and holds only as long as
// that list is unchanged.
const BundleVersion* BundleIndex::version(std::string_view id) const {
  for (const BundleVersion& candidate : versions) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

// Needs at least one version, and returns a reference into `versions`. Given a data version, the
// id is not looked at. With entries 3700, 3953 and 4189, asking for 3800 gives 3953, asking for
// 4189 gives that entry itself, and asking for 5000 gives the newest, 4189.
const BundleVersion& BundleIndex::version_for(std::optional<std::uint32_t> data_version, std::string_view id) const {
  const BundleVersion* newest = &versions.front();
  for (const BundleVersion& candidate : versions) {
    // `>=` lets a later entry replace an equal one, so the last of equals is the newest.
    if (candidate.data_version >= newest->data_version) newest = &candidate;
  }
  if (data_version) {
    const BundleVersion* oldest_reaching = nullptr;
    for (const BundleVersion& candidate : versions) {
      if (candidate.data_version < *data_version) continue;
      // The strict `<` keeps the first of equals, the opposite of the choice above.
      if (!oldest_reaching || candidate.data_version < oldest_reaching->data_version) oldest_reaching = &candidate;
    }
    return oldest_reaching ? *oldest_reaching : *newest;
  }
  const BundleVersion* named = version(id);
  return named ? *named : *newest;
}

// A slice counts only with both name and digest; otherwise the bundle's own three values are
// returned. A slice without a size gets 0, which means that the size is not compared.
BundleFile BundleIndex::file_of(const BundleVersion& version) const {
  if (version.file && version.sha256) return {*version.file, *version.sha256, version.size.value_or(0)};
  return {file, sha256, size};
}

std::optional<BundleFile> BundleIndex::names_file() const {
  if (!names) return std::nullopt;
  return BundleFile{names->file, names->sha256, names->size};
}

std::optional<BundleFile> BundleIndex::entities_file() const {
  if (!entities) return std::nullopt;
  return BundleFile{entities->file, entities->sha256, entities->size};
}

// The strings here and in the records below are the keys of the JSON document: changing one
// changes what `parse` finds, while a member can be renamed freely.
tervane_json::Record<BundleVersion> json_record(tervane_json::Tag<BundleVersion>) {
  return tervane_json::Record<BundleVersion>("struct BundleVersion", tervane_json::ObjectOnly)
      .field("id", &BundleVersion::id)
      .field("data_version", &BundleVersion::data_version)
      .field("file", &BundleVersion::file)
      .field("size", &BundleVersion::size)
      .field("sha256", &BundleVersion::sha256);
}

tervane_json::Record<EntityIndexVersion> json_record(tervane_json::Tag<EntityIndexVersion>) {
  return tervane_json::Record<EntityIndexVersion>("struct EntityIndexVersion", tervane_json::ObjectOnly)
      .field("id", &EntityIndexVersion::id)
      .field("geometry_from", &EntityIndexVersion::geometry_from);
}

tervane_json::Record<EntityIndex> json_record(tervane_json::Tag<EntityIndex>) {
  return tervane_json::Record<EntityIndex>("struct EntityIndex", tervane_json::ObjectOnly)
      .field("file", &EntityIndex::file)
      .field("size", &EntityIndex::size)
      .field("sha256", &EntityIndex::sha256)
      .field("versions", &EntityIndex::versions, tervane_json::KeepEmpty);
}

tervane_json::Record<NamesIndex> json_record(tervane_json::Tag<NamesIndex>) {
  return tervane_json::Record<NamesIndex>("struct NamesIndex", tervane_json::ObjectOnly)
      .field("file", &NamesIndex::file)
      .field("size", &NamesIndex::size)
      .field("sha256", &NamesIndex::sha256);
}

// Nests the records above through `versions`, `entities` and `names`, so `parse` fills the whole
// tree with one read.
tervane_json::Record<BundleIndex> json_record(tervane_json::Tag<BundleIndex>) {
  return tervane_json::Record<BundleIndex>("struct BundleIndex", tervane_json::ObjectOnly)
      .field("format", &BundleIndex::format)
      .field("file", &BundleIndex::file)
      .field("size", &BundleIndex::size)
      .field("sha256", &BundleIndex::sha256)
      .field("versions", &BundleIndex::versions, tervane_json::KeepEmpty)
      .field("entities", &BundleIndex::entities)
      .field("names", &BundleIndex::names);
}

}  // namespace tervane_core::worlds::schematic_assets
