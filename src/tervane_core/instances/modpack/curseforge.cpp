/*
 * Turns a CurseForge pack's JSON manifest into a checked Manifest, then combines that with the
 * resolved files into a PackIndex. The text is first read into raw structs whose optional members
 * keep "absent" apart from a value, so the checks afterwards can choose their own messages. The
 * archive reader ends by calling the text parser, so both entry points apply the same rules.
 * Building the index sorts the wanted files into downloads and pending manual ones, drops repeated
 * target paths, and gives up at the first file name that fails its check.
 */
#include "tervane_core/instances/modpack/curseforge.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::modpack::curseforge {

namespace fs = std::filesystem;
using tervane_json::Record;
using tervane_json::Tag;

namespace {

// The manifest as written, key for key.
struct RawLoader {
  // A chosen loader without an id is not an error: parse_manifest() then leaves the pack at
  // Vanilla.
  std::optional<std::string> id;
  bool primary = false;
};
struct RawGame {
  std::optional<std::string> version;
  std::vector<RawLoader> mod_loaders;
};
struct RawFile {
  // Optional so that a missing ID gets its own message instead of passing as project 0.
  std::optional<std::uint64_t> project;
  std::optional<std::uint64_t> file;
  // Stays true when the key is absent, so a file is disabled only if the manifest says so.
  bool required = true;
};
struct RawManifest {
  std::optional<std::string> manifest_type;
  std::optional<RawGame> minecraft;
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> author;
  std::vector<RawFile> files;
  std::optional<std::string> overrides;
};

Record<RawLoader> json_record(Tag<RawLoader>) {
  using namespace tervane_json;
  return Record<RawLoader>("struct RawLoader", ObjectOnly)
      .field("id", &RawLoader::id)
      .field("primary", &RawLoader::primary, Default);
}

Record<RawGame> json_record(Tag<RawGame>) {
  using namespace tervane_json;
  return Record<RawGame>("struct RawGame", ObjectOnly)
      .field("version", &RawGame::version)
      .field("modLoaders", &RawGame::mod_loaders, Default);
}

Record<RawFile> json_record(Tag<RawFile>) {
  using namespace tervane_json;
  return Record<RawFile>("struct RawFile", ObjectOnly)
      .field("projectID", &RawFile::project)
      .field("fileID", &RawFile::file)
      .field("required", &RawFile::required, Default);
}

// "version" and "author" never reach Manifest, but declaring them as strings still makes a
// manifest with a number there fail to read.
Record<RawManifest> json_record(Tag<RawManifest>) {
  using namespace tervane_json;
  return Record<RawManifest>("struct RawManifest", ObjectOnly)
      .field("manifestType", &RawManifest::manifest_type)
      .field("minecraft", &RawManifest::minecraft)
      .field("name", &RawManifest::name)
      .field("version", &RawManifest::version)
      .field("author", &RawManifest::author)
      .field("files", &RawManifest::files, Default)
      .field("overrides", &RawManifest::overrides);
}

struct ParsedLoader {
  Loader loader;
  std::string version;
};

// Splits at the first dash: "Fabric-0.15.3" gives Loader::Fabric and "0.15.3", the prefix being
// matched without regard to ASCII case. Returns nothing when there is no dash, the prefix is not
// in the table, or no version is left.
std::optional<ParsedLoader> parse_loader(std::string_view id, std::string_view game_version) {
  const std::size_t dash = id.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string prefix = tervane_text::ascii_lower(id.substr(0, dash));
  static const std::pair<std::string_view, Loader> table[] = {
      {"fabric", Loader::Fabric}, {"forge", Loader::Forge}, {"neoforge", Loader::NeoForge}, {"quilt", Loader::Quilt}};
  const auto found =
      std::find_if(std::begin(table), std::end(table), [&](const auto& row) { return row.first == prefix; });
  if (found == std::end(table)) return std::nullopt;
  std::string_view rest = id.substr(dash + 1);
  // "neoforge-1.20.1-47.1.84" names the game version before the loader's own.
  if (!game_version.empty() && rest.size() > game_version.size() && rest.starts_with(game_version) &&
      rest[game_version.size()] == '-') {
    // With game version "1.20.1", "1.20.1-47.1.84" loses 6 + 1 characters and leaves "47.1.84".
    // Requiring the dash keeps "1.20.1" from matching the start of "1.20.10-5", and the size test
    // before it keeps that index in range.
    rest.remove_prefix(game_version.size() + 1);
  }
  rest = tervane_text::trim(rest);
  // Trimming comes first, so "forge- " is refused just like "forge-".
  if (rest.empty()) return std::nullopt;
  return ParsedLoader{found->second, std::string(rest)};
}

std::string project_page(std::string_view project) { return fmt::format("{}/projects/{}", project_site, project); }

// An empty result means there is no known folder; index() turns such a file into a manual
// download.
std::string_view folder_of(FileKind kind) {
  switch (kind) {
    case FileKind::Mod: return "mods";
    case FileKind::ResourcePack: return "resourcepacks";
    case FileKind::ShaderPack: return "shaderpacks";
    case FileKind::DataPack: return "datapacks";
    case FileKind::Other: break;
  }
  return {};
}

}  // namespace

// The order of the checks decides which message a manifest with several faults gets, and the tests
// pin it: type, game section, game version, loader, overrides, files, then name.
std::expected<Manifest, ModpackError> parse_manifest(std::string_view text) {
  auto raw = tervane_json::read<RawManifest>(text);
  if (!raw) return std::unexpected(ModpackError::invalid(raw.error().message()));
  // A missing type is accepted; a present one must match exactly, including case.
  if (raw->manifest_type && *raw->manifest_type != "minecraftModpack")
    return std::unexpected(ModpackError::invalid("not a Minecraft modpack"));
  if (!raw->minecraft) return std::unexpected(ModpackError::invalid("no minecraft section"));
  const auto& game = *raw->minecraft;
  if (!game.version || tervane_text::is_blank(*game.version))
    return std::unexpected(ModpackError::invalid("no minecraft version"));

  Manifest manifest;
  manifest.game_version = *game.version;
  const auto& loaders = game.mod_loaders;
  auto chosen = std::find_if(loaders.begin(), loaders.end(), [](const RawLoader& l) { return l.primary; });
  // Without a primary entry the first one counts. For an empty list begin() equals end(), so the
  // next test skips the block and the pack stays Vanilla.
  if (chosen == loaders.end()) chosen = loaders.begin();
  if (chosen != loaders.end() && chosen->id) {
    const auto parsed = parse_loader(*chosen->id, manifest.game_version);
    // A loader that cannot be read refuses the pack instead of falling back to Vanilla or to the
    // next entry.
    if (!parsed)
      return std::unexpected(ModpackError::invalid(fmt::format("unknown mod loader {}", quoted(*chosen->id))));
    manifest.loader = parsed->loader;
    manifest.loader_version = parsed->version;
  }

  // This view points into raw, which outlives it. Outer slashes are stripped before the checks:
  // "/extra/files/" becomes "extra/files", and "/" becomes empty and so takes the default name.
  std::string_view overrides = raw->overrides ? std::string_view(*raw->overrides) : std::string_view();
  while (!overrides.empty() && overrides.front() == '/') overrides.remove_prefix(1);
  while (!overrides.empty() && overrides.back() == '/') overrides.remove_suffix(1);
  if (overrides.empty()) overrides = "overrides";
  if (!is_safe_relative(overrides)) return std::unexpected(ModpackError::unsafe_path(std::string(overrides)));
  // Stored without a trailing slash because index() appends one.
  manifest.overrides = std::string(overrides);

  for (const auto& file : raw->files) {
    // One incomplete entry refuses the whole pack, so no listed file goes missing unnoticed.
    if (!file.project || !file.file) return std::unexpected(ModpackError::invalid("a file has no project or file ID"));
    // The numbers become decimal text to compare equal with the string IDs in ResolvedFile.
    manifest.files.push_back({std::to_string(*file.project), std::to_string(*file.file), file.required});
  }
  if (!raw->name || tervane_text::is_blank(*raw->name))
    return std::unexpected(ModpackError::invalid("the pack has no name"));
  manifest.name = std::string(tervane_text::trim(*raw->name));
  return manifest;
}

std::expected<Manifest, ModpackError> read_manifest(const fs::path& archive) {
  auto zip = tervane_archive::zip::Reader::open(archive);
  if (!zip) {
    // An error code means the file could not be read, such as a missing path; without one the
    // content is at fault, and the error kind becomes Archive.
    if (zip.error().code) return std::unexpected(ModpackError::io(zip.error().text, zip.error().code));
    return std::unexpected(ModpackError::archive(zip.error().text));
  }
  // Only an entry at the archive root matches; "sub/manifest.json" does not count.
  const auto entry = zip->find("manifest.json");
  if (!entry || !zip->check(*entry)) return std::unexpected(ModpackError::invalid("no manifest.json"));
  // index_limit bounds how much of the entry is read, and the UTF-8 check runs before any JSON
  // parsing.
  auto text = zip->read_prefix(*entry, index_limit);
  if (!text || !tervane_text::is_valid_utf8(*text))
    return std::unexpected(ModpackError::invalid("manifest is unreadable"));
  return parse_manifest(*text);
}

std::expected<PackIndex, ModpackError> index(const Manifest& manifest, const std::vector<ResolvedFile>& resolved,
                                             const Alternatives& alternatives) {
  // Keys and pointers refer into resolved, which must stay unchanged while the map is in use.
  std::map<std::pair<std::string_view, std::string_view>, const ResolvedFile*> lookup;
  // Assignment through [] lets the later of two answers for the same pair win.
  for (const auto& file : resolved) lookup[{file.project_id, file.file_id}] = &file;

  PackIndex out;
  out.name = manifest.name;
  out.minecraft = manifest.game_version;
  out.loader = manifest.loader;
  out.loader_version = manifest.loader_version;
  out.folders = {manifest.overrides + "/"};

  // Target paths already planned, whether as a download or as a manual one.
  std::set<std::string> paths;
  for (const auto& wanted : manifest.files) {
    const auto found = lookup.find({wanted.project, wanted.file});
    if (found == lookup.end()) {
      // Nothing is known about an unresolved file, so its ID pair, such as "3/30", stands in for
      // the name, and the path stays empty.
      out.pending.push_back(
          {"", fmt::format("{}/{}", wanted.project, wanted.file), "", std::nullopt, 0, project_page(wanted.project)});
      continue;
    }
    const ResolvedFile& file = *found->second;
    // Runs before the name goes into any path or list, so one bad name fails the index even for a
    // file that would only be pending.
    if (!is_safe_content_file_name(file.file_name)) return std::unexpected(ModpackError::unsafe_path(file.file_name));
    const std::string page = file.page ? *file.page : project_page(wanted.project);
    const std::string title = file.title.empty() ? file.file_name : file.title;
    const std::string_view folder = folder_of(file.kind);
    // Without a folder there is no target path, so the file is left to the player even when it has
    // a URL.
    if (folder.empty()) {
      out.pending.push_back({title, file.file_name, "", file.sha1, file.size, page});
      continue;
    }
    // An optional file keeps its full name plus a suffix, as in "mods/b.jar.disabled".
    std::string path = fmt::format("{}/{}{}", folder, file.file_name, wanted.required ? "" : ".disabled");
    // The first file to claim a path keeps it. Inserting before the URL is known also stops a
    // repeated entry from being listed as pending twice.
    if (!paths.insert(path).second) continue;
    std::string url = file.url;
    // The other source is asked only when this one offers no URL, and only by SHA-1, so a file
    // without a hash cannot be matched.
    if (url.empty() && file.sha1) {
      if (const auto other = alternatives.find(*file.sha1); other != alternatives.end()) url = other->second;
    }
    if (url.empty()) {
      // Unlike the cases above, the target path is known here and is passed along.
      out.pending.push_back({title, file.file_name, std::move(path), file.sha1, file.size, page});
      continue;
    }
    out.files.push_back({std::move(path), {std::move(url)}, file.sha1, file.size, ClientSupport::Required});
  }
  return out;
}

// The whole host must match, so neither a subdomain nor a longer name with the same ending passes.
// A URL for which https_host() gives no host, such as a plain http one, is refused.
bool is_trusted_source(std::string_view url) {
  static constexpr std::string_view hosts[] = {"cdn.modrinth.com", "edge.forgecdn.net", "mediafilez.forgecdn.net"};
  const auto host = https_host(url);
  return host && std::find(std::begin(hosts), std::end(hosts), *host) != std::end(hosts);
}

}  // namespace tervane_core::instances::modpack::curseforge
