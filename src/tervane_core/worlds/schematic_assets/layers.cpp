/*
 * Keeps packs baked over a base on disk, so that the same base and sources need not be baked
 * again. bake_over hashes the identities of the sources with the base key into a file name and
 * returns the stored layer when it decodes; otherwise it bakes and stores. Beside a layer lies a
 * .sources file with the paths and identities it was made from, which sweep and forget use to find
 * layers to drop. The folder itself is the shared state, and trim bounds how many layers it holds.
 */
#include "tervane_core/worlds/schematic_assets/layers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/pack_bytes.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;
namespace ba = tervane_block_assets;

namespace {

// Sidecars name a handful of paths.
constexpr std::size_t max_sidecar_bytes = 1u << 20;
// Decoding checks a layer whole; a layer is far below the bundle cap it is read under.
constexpr std::size_t max_layer_bytes = ba::max_bundle_bytes;

fs::path with_extension(fs::path path, std::string_view extension) {
  // Only the last extension is replaced, which is what pairs the files: 1-2-ab.dat.z and
  // 1-2-ab.dat.sources turn into each other.
  path.replace_extension(extension);
  return path;
}

// Callers delete files as they walk the result, so the names are collected first: whether a
// running directory scan still shows removed entries is unspecified. An error ends the list early.
std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code failure;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
    entries.push_back(it->path());
  return entries;
}

std::optional<Made> sidecar_at(const fs::path& path) {
  auto text = detail::read_capped(path, max_sidecar_bytes);
  if (!text) return std::nullopt;
  return read_made(*text);
}

// The layer first, so a half-removed pair leaves a sidecar the sweep finds again.
void remove_layer_of(const fs::path& sidecar) {
  std::error_code ignored;
  fs::remove(with_extension(sidecar, ".z"), ignored);
  fs::remove(sidecar, ignored);
}

bool still_exists(const fs::path& path) {
  struct stat held {};
  return ::stat(path.c_str(), &held) == 0;
}

// `known`: identities this call has computed already, by path text, so that the sources of the
// layer being looked up are not walked twice.
bool is_stale(const std::vector<std::string>& pair, const std::map<std::string, std::string>& known) {
  if (auto found = known.find(pair[0]); found != known.end()) return found->second != pair[1];
  const fs::path source(pair[0]);
  // Three outcomes follow: a different identity is stale, a source that cannot be identified is
  // stale if it is gone, and one that exists but cannot be identified keeps its layer.
  auto id = identity(source);
  if (id) return identity_hex(*id) != pair[1];
  return !still_exists(source);
}

// A hit marks the layer used, so trimming drops the least recently used first.
void touch(const fs::path& layer) {
  const int fd = ::open(layer.c_str(), O_WRONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  if (fd < 0) return;
  // The first entry is the access time, left alone; the second is the modification time, set to
  // now, which is what trim sorts by.
  const std::array<struct timespec, 2> times{
      {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = 0, .tv_nsec = UTIME_NOW}}};
  (void)::futimens(fd, times.data());
  ::close(fd);
}

std::vector<ba::source::AssetSource> baker_sources(std::span<const Keyed> sources) {
  std::vector<ba::source::AssetSource> out;
  out.reserve(sources.size());
  for (const Keyed& source : sources) {
    std::error_code failure;
    out.push_back(fs::is_directory(fs::status(source.path, failure))
                      ? ba::source::AssetSource::directory(source.path)
                      : ba::source::AssetSource::archive_file(source.path));
  }
  return out;
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  auto temporary = tervane_io::create_temporary_sibling(path);
  if (!temporary) return false;
  const fs::path temporary_path = temporary->path;
  std::error_code failure = temporary->file.write_all(bytes);
  // Closing can report a write error that came late, so it is checked before the file is published
  // under its real name.
  if (!failure) failure = temporary->file.close();
  if (!failure && tervane_io::publish(temporary_path, path)) return true;
  std::error_code ignored;
  fs::remove(temporary_path, ignored);
  return false;
}

}  // namespace

// Callers read pair[0] and pair[1] without checking, so one entry without exactly two texts
// rejects the sidecar as a whole. With ["/p","ab"] and ["/q"] the result is nothing.
std::optional<Made> read_made(std::string_view text) {
  auto made = tervane_json::read<Made>(text);
  if (!made || !std::ranges::all_of(made->stamped, [](const auto& pair) { return pair.size() == 2; }))
    return std::nullopt;
  return std::move(*made);
}

// The zero bytes mark where the base key and the identities end. Sources are hashed in the order
// given, so the same packs in another order get a layer of their own.
std::string layer_key(std::string_view base_key, std::span<const Identity> ids) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  hasher.update(std::string_view("over:"));
  hasher.update(base_key);
  const std::array<std::uint8_t, 1> zero{0};
  hasher.update(zero);
  for (const Identity& id : ids) {
    hasher.update(id);
    hasher.update(zero);
  }
  return std::move(hasher).finish_hex();
}

std::string layer_name(std::string_view key) { return fmt::format("{}-{}-{}.dat.z", 1, 2, key); }

tervane_json::Record<Made> json_record(tervane_json::Tag<Made>) {
  using namespace tervane_json;
  return Record<Made>("struct Made", ObjectOnly).field("stamped", &Made::stamped, KeepEmpty);
}

void LocalCache::sweep(const std::map<std::string, std::string>& known) const {
  for (const fs::path& entry : entries_of(dir_)) {
    if (entry.extension() != ".sources") continue;
    auto made = sidecar_at(entry);
    // A sidecar that cannot be read says nothing about its sources, so its layer is left alone.
    if (!made) continue;
    // One stale source is enough, as the layer was baked from the sources together.
    if (std::ranges::any_of(made->stamped, [&](const auto& pair) { return is_stale(pair, known); }))
      remove_layer_of(entry);
  }
}

void LocalCache::trim() const {
  struct Dated {
    fs::path layer;
    fs::file_time_type modified;
  };
  std::vector<Dated> layers;
  for (const fs::path& entry : entries_of(dir_)) {
    if (!entry.native().ends_with(".dat.z")) continue;
    std::error_code failure;
    auto modified = fs::last_write_time(entry, failure);
    if (!failure) layers.push_back({entry, modified});
  }
  // Newest first, so the entries from index max_layers on are the least recently used.
  std::ranges::stable_sort(layers, std::ranges::greater{}, &Dated::modified);
  for (std::size_t i = max_layers; i < layers.size(); ++i) {
    std::error_code ignored;
    // Sidecar first here: if the layer then cannot be removed, its .dat.z name still brings it up
    // in the next trim.
    fs::remove(with_extension(layers[i].layer, ".sources"), ignored);
    fs::remove(layers[i].layer, ignored);
  }
}

void LocalCache::forget(const fs::path& source) const {
  for (const fs::path& entry : entries_of(dir_)) {
    if (entry.extension() != ".sources") continue;
    auto made = sidecar_at(entry);
    if (!made) continue;
    // Matches by path alone, whatever identity was stamped, so layers of a source that has not
    // changed are dropped too.
    if (std::ranges::any_of(made->stamped, [&](const auto& pair) { return detail::same_path(pair[0], source); }))
      remove_layer_of(entry);
  }
}

std::expected<ba::BakedPack, SchematicAssetsError> LocalCache::bake_over(std::string_view base_key,
                                                                         const ba::BakedPack& base,
                                                                         std::span<const Keyed> sources) const {
  std::vector<Identity> ids;
  std::map<std::string, std::string> known;
  ids.reserve(sources.size());
  for (const Keyed& source : sources) {
    auto id = identity(source.path);
    if (!id) return std::unexpected(id.error());
    // The baker opens a source that is no folder as an archive: a FIFO would hold that read
    // for good.
    std::error_code failure;
    const fs::file_status kind = fs::status(source.path, failure);
    if (!fs::is_directory(kind) && !fs::is_regular_file(kind)) {
      return std::unexpected(
          SchematicAssetsError::io(fmt::format("{} is neither a file nor a folder", quoted(display(source.path)))));
    }
    ids.push_back(*id);
    known.emplace(source.path.native(), identity_hex(*id));
  }
  const fs::path layer = dir_ / layer_name(layer_key(base_key, ids));
  sweep(known);

  if (auto bytes = detail::read_capped(layer, max_layer_bytes)) {
    auto stored =
        ba::BakedPack::from_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    // Bytes that do not decode are no error: the code goes on to bake, and store tries to write
    // the layer anew under the same name.
    if (stored) {
      touch(layer);
      return std::move(*stored);
    }
  }

  auto baked = ba::bake::bake_over(&base, baker_sources(sources));
  if (!baked) return std::unexpected(SchematicAssetsError::bake(baked.error().message()));

  store(layer, sources, *baked);
  return std::move(*baked);
}

void LocalCache::store(const fs::path& layer, std::span<const Keyed> sources, const ba::BakedPack& baked) const {
  // Whatever fails here only means baking again next time.
  std::error_code failure;
  fs::create_directories(dir_, failure);
  if (failure) return;
  Made made;
  for (const Keyed& source : sources) {
    auto id = identity(source.path);
    if (!id) return;
    // A path that is not UTF-8 cannot be named in the sidecar: such a layer is never stored.
    if (!tervane_text::is_valid_utf8(source.path.native())) return;
    made.stamped.push_back({source.path.native(), identity_hex(*id)});
  }
  auto sidecar = tervane_json::write_compact(made);
  if (!sidecar) return;
  auto encoded = tervane_block_assets::pack_bytes_at(baked, layer_level);
  // The layer goes first and a failure returns here, so no new sidecar is written for a layer that
  // could not be.
  if (!encoded || !write_file(layer, *encoded)) return;
  if (!write_file(with_extension(layer, ".sources"),
                  std::span(reinterpret_cast<const std::uint8_t*>(sidecar->data()), sidecar->size())))
    return;
  // Runs after the new layer is written, so that layer is counted against the limit too.
  trim();
}

}  // namespace tervane_core::worlds::schematic_assets
