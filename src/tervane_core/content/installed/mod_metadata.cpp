/*
 * Works out a mod's id, name, version and loader from the manifest packed in its jar.
 * read_mod_metadata opens the jar and tries the known manifest entries in order;
 * metadata_of_manifest picks the parser by entry name, JSON for Fabric and Quilt and TOML for
 * Forge and NeoForge. Whatever cannot be read ends as an empty result instead of an error, so the
 * next manifest still gets its turn.
 */
#include "tervane_core/content/installed/mod_metadata.hpp"

#include "tervane_archive/zip.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/installed/toml.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::content::installed {
namespace {

// The fields are optional so that fabric() decides what is required: only a missing id rejects the
// manifest.
struct FabricManifest {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> version;
};

struct QuiltMeta {
  std::optional<std::string> name;
};

struct QuiltLoader {
  std::optional<std::string> id;
  std::optional<std::string> version;
  std::optional<QuiltMeta> metadata;
};

// The nesting follows the JSON: the id and version sit under "quilt_loader", and the name one
// level deeper under "metadata".
struct QuiltManifest {
  std::optional<QuiltLoader> quilt_loader;
};

// The Tag parameter carries no data; it selects the overload that describes this type to
// tervane_json::read.
tervane_json::Record<FabricManifest> json_record(tervane_json::Tag<FabricManifest>) {
  using namespace tervane_json;
  return Record<FabricManifest>("struct FabricManifest", ObjectOnly)
      .field("id", &FabricManifest::id)
      .field("name", &FabricManifest::name)
      .field("version", &FabricManifest::version);
}

tervane_json::Record<QuiltMeta> json_record(tervane_json::Tag<QuiltMeta>) {
  using namespace tervane_json;
  return Record<QuiltMeta>("struct QuiltMeta", ObjectOnly).field("name", &QuiltMeta::name);
}

tervane_json::Record<QuiltLoader> json_record(tervane_json::Tag<QuiltLoader>) {
  using namespace tervane_json;
  return Record<QuiltLoader>("struct QuiltLoader", ObjectOnly)
      .field("id", &QuiltLoader::id)
      .field("version", &QuiltLoader::version)
      .field("metadata", &QuiltLoader::metadata);
}

tervane_json::Record<QuiltManifest> json_record(tervane_json::Tag<QuiltManifest>) {
  using namespace tervane_json;
  return Record<QuiltManifest>("struct QuiltManifest", ObjectOnly).field("quilt_loader", &QuiltManifest::quilt_loader);
}

// Blank versions and unexpanded "${...}" placeholders tell nothing.
std::optional<std::string> cleaned(std::optional<std::string> version) {
  // A version is kept or dropped whole: "1.0-${build}" gives nothing, while " 1.0 " comes back
  // with its spaces, since trimming serves only the test.
  if (!version || tervane_text::trim(*version).empty() || version->find("${") != std::string::npos) return std::nullopt;
  return version;
}

std::optional<ModMetadata> fabric(std::string_view text) {
  auto manifest = tervane_json::read<FabricManifest>(text);
  if (!manifest || !manifest->id) return std::nullopt;
  return ModMetadata{
      .id = *manifest->id, .name = manifest->name, .version = cleaned(manifest->version), .loader = "fabric"};
}

std::optional<ModMetadata> quilt(std::string_view text) {
  auto manifest = tervane_json::read<QuiltManifest>(text);
  // Each level is tested before the next is reached, because both the loader block and its id may
  // be absent.
  if (!manifest || !manifest->quilt_loader || !manifest->quilt_loader->id) return std::nullopt;
  const QuiltLoader& loader = *manifest->quilt_loader;
  // Metadata is optional even when the id is present; without it the mod simply has no name.
  return ModMetadata{.id = *loader.id,
                     .name = loader.metadata ? loader.metadata->name : std::nullopt,
                     .version = cleaned(loader.version),
                     .loader = "quilt"};
}

// A listed key of another type than text makes the whole manifest unreadable.
bool text_or_absent(const toml::table& table, std::string_view key) {
  const toml::node* node = table.get(key);
  return node == nullptr || node->is_string();
}

// Gives nothing both for an absent key and for one of another type. forge() rules out the second
// case beforehand with text_or_absent.
std::optional<std::string> text_of(const toml::table& table, std::string_view key) {
  if (const auto* node = table.get_as<std::string>(key)) return node->get();
  return std::nullopt;
}

// Shared by Forge and NeoForge, whose manifests are read alike; `loader` is only copied into the
// result.
std::optional<ModMetadata> forge(std::string_view text, std::string_view loader) {
  toml::table document;
  // The parser reports bad input by throwing, and both exception types are turned into an empty
  // result here so that neither reaches the caller.
  try {
    document = toml::parse(text);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  } catch (const TomlCheckFailed&) {
    return std::nullopt;
  }
  const toml::node* mods = document.get("mods");
  if (mods == nullptr) return std::nullopt;
  const toml::array* list = mods->as_array();
  if (list == nullptr) return std::nullopt;
  // Every entry is checked although only the first is used: a second mod with the number 3 as its
  // version rejects the whole manifest.
  for (const toml::node& entry : *list) {
    const toml::table* table = entry.as_table();
    if (table == nullptr) return std::nullopt;
    for (const std::string_view key : {"modId", "displayName", "version"})
      if (!text_or_absent(*table, key)) return std::nullopt;
  }
  // front() needs an element, so the empty list is turned away first. The loop has already shown
  // that each element is a table, so as_table() cannot give null below.
  if (list->empty()) return std::nullopt;
  // Only the first mod of a jar describes it, even when it lacks an id.
  const toml::table& first = *list->front().as_table();
  auto id = text_of(first, "modId");
  if (!id) return std::nullopt;
  return ModMetadata{.id = std::move(*id),
                     .name = text_of(first, "displayName"),
                     .version = cleaned(text_of(first, "version")),
                     .loader = std::string(loader)};
}

}  // namespace

std::optional<ModMetadata> items::metadata_of_manifest(std::string_view entry, std::string_view text) {
  // Manifests saved by editors on Windows may begin with a byte-order mark.
  text = tervane_text::without_byte_order_mark(text);
  // Entry names are matched exactly, and the loader reported follows from the entry, not from
  // anything in its text.
  if (entry == "fabric.mod.json") return fabric(text);
  if (entry == "quilt.mod.json") return quilt(text);
  if (entry == "META-INF/neoforge.mods.toml") return forge(text, "neoforge");
  if (entry == "META-INF/mods.toml") return forge(text, "forge");
  return std::nullopt;
}

// The first manifest that yields metadata wins. A jar with a broken "fabric.mod.json" and a good
// "META-INF/mods.toml" is therefore reported as a Forge mod.
std::optional<ModMetadata> items::read_mod_metadata(const std::filesystem::path& path) {
  auto archive = tervane_archive::zip::Reader::open(path);
  if (!archive) return std::nullopt;
  for (const std::string_view entry : manifest_entries) {
    if (auto text = read_entry(*archive, entry))
      if (auto meta = metadata_of_manifest(entry, *text)) return meta;
  }
  return std::nullopt;
}

}  // namespace tervane_core::content::installed
