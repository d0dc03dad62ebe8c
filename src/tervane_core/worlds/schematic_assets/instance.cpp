/*
 * Works out what one game can draw schematics with by reading the disk afresh on each call.
 * instance_assets finds the record's own client through its version folder, lists the other
 * installed clients, then gathers mods, enabled packs and added packs into one candidate list that
 * arrange puts in the saved order. Errors while scanning a folder end the scan instead of being
 * reported, so a missing folder merely shortens the result. The helpers in `instance` decode
 * release documents and the options text.
 */
#include "tervane_core/worlds/schematic_assets/instance.hpp"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "tervane_core/worlds/schematic_assets/added.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_core/worlds/schematic_assets/order.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;
namespace release = tervane_minecraft::release;

namespace {

// An options file is a few kilobytes; the cap only keeps a hostile one out of memory.
constexpr std::size_t max_options_bytes = 32u << 20;

// A failed status call yields a type that is neither regular nor existing, so errors answer false
// here and in is_present. Symbolic links are followed.
bool is_file(const fs::path& path) {
  std::error_code failure;
  return fs::is_regular_file(fs::status(path, failure));
}

bool is_present(const fs::path& path) {
  std::error_code failure;
  return fs::exists(fs::status(path, failure));
}

std::optional<InstalledClient> own_client_of(const fs::path& versions, const instances::InstanceRecord& record) {
  std::string folder = record.game_version;
  // With a loader, the folder name is built from game version and loader version together, so a
  // missing or empty loader version leaves nothing to look up.
  if (record.loader != instances::Loader::Vanilla) {
    if (!record.loader_version || record.loader_version->empty()) return std::nullopt;
    folder = storage::Layout::natives_name(record.game_version, instances::release_word(record.loader),
                                           *record.loader_version);
  }
  if (!storage::is_plain_component(folder)) return std::nullopt;
  auto document = instance::manifest(versions, folder);
  if (!document) return std::nullopt;
  auto name = instance::client_name(*document);
  if (!name) return std::nullopt;
  // The archive's folder comes from the document, not from `folder`: a loader's document with
  // `jar` 1.20.1 leads to 1.20.1/1.20.1.jar under `versions`. The returned version is still the
  // record's game version.
  fs::path jar = versions / *name / (*name + ".jar");
  if (!is_file(jar)) return std::nullopt;
  return InstalledClient{.version = record.game_version, .jar = std::move(jar)};
}

std::vector<InstalledClient> installed_clients(const fs::path& versions) {
  struct Dated {
    InstalledClient client;
    std::timespec modified;
  };
  std::vector<Dated> found;
  std::error_code failure;
  // A missing versions folder makes the iterator equal `end` at once, and an error while stepping
  // ends the scan with what was found so far.
  for (fs::directory_iterator it(versions, failure), end; !failure && it != end; it.increment(failure)) {
    const std::string name = it->path().filename().native();
    if (!tervane_text::is_valid_utf8(name)) continue;
    fs::path jar = it->path() / (name + ".jar");
    struct stat held {};
    // A FIFO under an archive's name would hold the first read of it for good.
    if (::stat(jar.c_str(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    auto document = instance::manifest(versions, name);
    // The document must name this very folder. One that points to another folder's archive, or
    // whose id differs from the folder name without a `jar` to correct it, is skipped.
    if (!document || instance::client_name(*document) != name) continue;
    found.push_back({.client = {.version = name, .jar = std::move(jar)}, .modified = held.st_mtim});
  }
  // Newest first by whole seconds, then nanoseconds. Equal times fall back to the version name, as
  // directory order is unspecified and would otherwise show in the result.
  std::ranges::sort(found, [](const Dated& a, const Dated& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.client.version < b.client.version;
  });
  std::vector<InstalledClient> clients;
  clients.reserve(found.size());
  for (Dated& dated : found) clients.push_back(std::move(dated.client));
  return clients;
}

std::vector<fs::path> mods_of(const fs::path& game) {
  std::vector<fs::path> mods;
  std::error_code failure;
  for (fs::directory_iterator it(game / "mods", failure), end; !failure && it != end; it.increment(failure)) {
    if (detail::has_extension(it->path(), "jar") && is_file(it->path())) mods.push_back(it->path());
  }
  std::ranges::sort(mods);
  return mods;
}

std::vector<fs::path> enabled_packs_of(const fs::path& game) {
  std::vector<fs::path> packs;
  auto options = detail::read_capped(game / "options.txt", max_options_bytes);
  if (!options) return packs;
  for (const std::string& name : instance::enabled_pack_names(*options)) {
    fs::path pack = game / "resourcepacks" / name;
    if (is_present(pack)) packs.push_back(std::move(pack));
  }
  return packs;
}

}  // namespace

namespace instance {

// `name` is joined into the path unchecked: own_client_of tests it first, and installed_clients
// takes it from a directory entry.
std::optional<release::ReleaseManifest> manifest(const fs::path& versions, std::string_view name) {
  const std::string file(name);
  auto text = detail::read_capped(versions / file / (file + ".json"), max_document_bytes);
  if (!text) return std::nullopt;
  auto document = release::ReleaseManifest::decode_json(*text);
  if (!document) return std::nullopt;
  return std::move(*document);
}

std::optional<std::string> client_name(const release::ReleaseManifest& manifest) {
  // The name becomes a folder and a file under the versions folder: one plain part only.
  const std::string& name = manifest.jar ? *manifest.jar : manifest.id;
  // A `jar` that is present decides alone: when it is no plain part, `id` is not tried instead.
  if (!storage::is_plain_component(name)) return std::nullopt;
  return name;
}

std::vector<std::string> enabled_pack_names(std::string_view options) {
  constexpr std::string_view key = "resourcePacks:";
  std::vector<std::string> names;
  while (!options.empty()) {
    const std::size_t end = options.find('\n');
    std::string_view line = options.substr(0, end);
    options = end == std::string_view::npos ? std::string_view{} : options.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(key)) continue;
    // Only the first such line counts, parsed or not.
    auto list = tervane_json::read<std::vector<std::string>>(line.substr(key.size()));
    if (!list) return names;
    for (const std::string& entry : *list) {
      // "file/" is 5 characters, so "file/A.zip" gives "A.zip", while "vanilla" and a bare "file/"
      // are dropped.
      if (!entry.starts_with("file/") || entry.size() == 5) continue;
      std::string name = entry.substr(5);
      // The name is appended to the resourcepacks folder, so a separator or a dot name could lead
      // out of it.
      if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) continue;
      // A NUL would cut the path short at the system call, which would then test a different name.
      if (name.find('\0') != std::string::npos) continue;
      names.push_back(std::move(name));
    }
    return names;
  }
  return names;
}

}  // namespace instance

InstanceAssets instance_assets(const storage::Layout& layout, const instances::InstanceRecord& record) {
  InstanceAssets assets{.game_version = record.game_version,
                        .own_client = std::nullopt,
                        .clients = {},
                        .arranged = {},
                        .added = {},
                        .switched_on = {}};
  // Records reach here checked by the store; a text that would climb out of a folder is not.
  if (!storage::is_plain_component(record.id)) return assets;
  const fs::path versions = layout.versions();
  const fs::path game = layout.game(record.id);

  assets.own_client = own_client_of(versions, record);
  assets.clients = installed_clients(versions);
  // installed_clients can find the own client too, as it does for a vanilla game, so it is taken
  // out by path.
  if (assets.own_client)
    std::erase_if(assets.clients,
                  [&](const InstalledClient& client) { return detail::same_path(client.jar, assets.own_client->jar); });
  assets.added = read_added(layout.schematic_packs(record.id));

  std::vector<fs::path> candidates = mods_of(game);
  for (fs::path& pack : enabled_packs_of(game)) candidates.push_back(std::move(pack));
  // Added packs that are gone stay in `assets.added` but are no candidates, and one that is
  // already a candidate, such as an enabled pack, is not listed twice.
  for (const fs::path& pack : assets.added)
    if (is_present(pack) && !detail::listed(candidates, pack)) candidates.push_back(pack);
  assets.arranged = arrange(candidates, read_order(layout.schematic_order(record.id)));
  return assets;
}

}  // namespace tervane_core::worlds::schematic_assets
