/*
 * Identifies resource pack sources by their files' paths, sizes and times, and counts what a
 * folder or archive holds. `identity` is the basis: `LocalCache::scan` stores a count together
 * with it and counts again only when it has changed, and `look` folds the identities of several
 * sources into a short suffix. Folders and archives share the same counting rules, since both hand
 * names with forward slashes to `scan::read`. A source that cannot be read yields an unreadable
 * scan rather than an error.
 */
#include "tervane_core/worlds/schematic_assets/local.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;

namespace {

// A stored scan is a few dozen bytes; anything far larger is not one.
constexpr std::size_t max_kept_bytes = 4096;

SchematicAssetsError io_error(const std::error_code& code) { return SchematicAssetsError::io(code.message()); }

// Call it directly after the failing system call, before anything else can overwrite `errno`.
std::error_code errno_code() { return {errno, std::generic_category()}; }

// The files of a folder source in walking order, or the first listing failure. Folders are
// told by their own type, so a link to a folder is a file here and never followed.
std::expected<std::vector<fs::path>, std::error_code> files_below(const fs::path& root) {
  std::vector<fs::path> files;
  // Folders wait on a stack, so the one found last is walked first. The resulting order depends on
  // the file system, which is why `identity` sorts the files.
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code failure;
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
      const fs::file_status own = it->symlink_status(failure);
      if (failure) return std::unexpected(failure);
      if (fs::is_directory(own))
        folders.push_back(it->path());
      else
        files.push_back(it->path());
    }
    // A failed opening or step ends the loop above early. Without this check a half-listed folder
    // would pass for a complete one.
    if (failure) return std::unexpected(failure);
  }
  return files;
}

// Feeds the lowest `width` bytes of a 128-bit number, least significant first, so the digest does
// not depend on the machine's byte order. `width` may be at most 16. A low half of 0x0102 with
// width 8 gives 02 01 and six zero bytes.
void put_le(tervane_io::Hasher& hasher, std::uint64_t low, std::uint64_t high, std::size_t width) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(high >> (8 * i));
  }
  hasher.update(std::span<const std::uint8_t>(bytes.data(), width));
}

// Nanoseconds since 1970 as an unsigned 128-bit number (low, high); 0 before 1970.
std::pair<std::uint64_t, std::uint64_t> nanos_of(const struct timespec& time) {
  if (time.tv_sec < 0) return {0, 0};
  constexpr std::uint64_t per_second = 1'000'000'000;
  const auto seconds = static_cast<std::uint64_t>(time.tv_sec);
  // seconds * 10^9 in two halves of 32 bits, each product fitting in 64 bits.
  const std::uint64_t middle = (seconds >> 32) * per_second;
  // At most (2^32 - 1) * 10^9 + 999'999'999, about 4.3 * 10^18, which fits in 64 bits.
  const std::uint64_t below = (seconds & 0xFFFF'FFFFu) * per_second + static_cast<std::uint64_t>(time.tv_nsec);
  // The shift drops the upper bits of `middle`, which the return line puts into the high half. For
  // 2^32 seconds `middle` is 10^9, `low` is 10^9 * 2^32 and the high half is 0.
  const std::uint64_t low = (middle << 32) + below;
  // Unsigned addition wraps, so a sum smaller than one of its parts means that a bit was carried
  // out.
  const std::uint64_t carry = low < below ? 1 : 0;
  return {low, (middle >> 32) + carry};
}

std::string sha1_hex_of(std::string_view text) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, text); }

std::optional<std::string> model_of_file(const fs::path& file) {
  return detail::read_capped(file, scan::max_model_bytes);
}

// One folder that cannot be listed discards all counts so far, so a partial count is never
// reported as the whole.
Scan count_folder(const fs::path& root) {
  Scan counts;
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code failure;
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
      const fs::file_status own = it->symlink_status(failure);
      if (failure) return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
      if (fs::is_directory(own)) {
        folders.push_back(it->path());
        continue;
      }
      // Relative to the root, a file gets the name it would have in an archive:
      // "/packs/x/assets/a/models/b.json" under "/packs/x" becomes "assets/a/models/b.json", the
      // form `classify` expects.
      std::string name = path_text(it->path().lexically_relative(root));
      std::ranges::replace(name, '\\', '/');
      // The content is handed over as a callable, so it is left to `scan::read` whether the file
      // is opened at all.
      scan::read(name, counts, [&] { return model_of_file(it->path()); });
    }
    if (failure) return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
  }
  return counts;
}

Scan count_entries(const tervane_archive::zip::Reader& archive) {
  Scan counts;
  for (std::uint64_t i = 0; i < archive.count(); ++i) {
    auto entry = archive.entry(i);
    // An entry that cannot be listed or is encrypted is passed over and does not make the whole
    // archive unreadable.
    if (!entry || entry->encrypted || tervane_archive::zip::is_folder_name(entry->name)) continue;
    scan::read(entry->name, counts, [&]() -> std::optional<std::string> {
      // One byte past the cap tells an oversized model from one that fits exactly.
      auto bytes = archive.read_prefix(i, scan::max_model_bytes + 1);
      if (!bytes || bytes->size() > scan::max_model_bytes) return std::nullopt;
      return std::move(*bytes);
    });
  }
  return counts;
}

}  // namespace

// Bytes that are not UTF-8 are replaced, so the text serves for hashing and display but cannot
// always be turned back into the path.
std::string path_text(const fs::path& path) { return tervane_text::lossy_utf8(path.native()); }

std::string identity_hex(const Identity& id) { return tervane_io::encode_lower_hex(id); }

// No file content is read: path, size and modification time stand for it, which keeps the check
// cheap for large packs. Stored scans and layers depend on this digest, so changing the order or
// width of the hashed fields makes them all stale.
std::expected<Identity, SchematicAssetsError> identity(const fs::path& source) {
  std::vector<fs::path> files;
  std::error_code failure;
  // An error here is not reported at once: a missing path counts as a single file, and the stat
  // below then returns the error.
  if (fs::is_directory(fs::status(source, failure))) {
    auto listed = files_below(source);
    if (!listed) return std::unexpected(io_error(listed.error()));
    files = std::move(*listed);
    // Part by part: a separator sorts below every byte a name can hold.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string key = files[i].native();
      // In plain byte order "a-b" sorts before "a/b", because '-' is 0x2D and '/' is 0x2F. With
      // the zero byte "a/b" comes first.
      std::ranges::replace(key, '/', '\0');
      // The key is an altered copy, so the index leads back to the real path after sorting.
      keys.emplace_back(std::move(key), i);
    }
    std::ranges::sort(keys);
    std::vector<fs::path> sorted;
    sorted.reserve(files.size());
    for (const auto& key : keys) sorted.push_back(std::move(files[key.second]));
    files = std::move(sorted);
  } else {
    files.push_back(source);
  }
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  for (const fs::path& file : files) {
    struct stat held {};
    // `stat` follows links, so a change to a link's target changes the identity, and a link to
    // nothing fails the whole source.
    if (::stat(file.c_str(), &held) != 0) return std::unexpected(io_error(errno_code()));
    hasher.update(path_text(file));
    put_le(hasher, static_cast<std::uint64_t>(held.st_size), 0, 8);
    const auto [low, high] = nanos_of(held.st_mtim);
    put_le(hasher, low, high, 16);
  }
  auto digest = std::move(hasher).finish();
  Identity id{};
  std::ranges::copy_n(digest.begin(), static_cast<std::ptrdiff_t>(id.size()), id.begin());
  return id;
}

// No sources give an empty string, otherwise the result is a dash and 16 hex digits from the first
// 8 bytes of the digest. The order of the sources matters. A source without an identity adds its
// path instead, so the result changes when it disappears and again when it returns.
std::string look(std::span<const fs::path> sources) {
  if (sources.empty()) return {};
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  for (const fs::path& source : sources) {
    if (auto id = identity(source))
      hasher.update(*id);
    else
      hasher.update(path_text(source));
  }
  auto digest = std::move(hasher).finish();
  return "-" + tervane_io::encode_lower_hex(std::span(digest).first(8));
}

namespace scan {

Counted classify(std::string_view name) {
  // "assets" / namespace / category [/ ... / file]: at least two slashes.
  const std::size_t first = name.find('/');
  if (first == std::string_view::npos || name.substr(0, first) != "assets") return Counted::Nothing;
  const std::size_t second = name.find('/', first + 1);
  if (second == std::string_view::npos) return Counted::Nothing;
  const std::size_t third = name.find('/', second + 1);
  if (third == std::string_view::npos) return Counted::Nothing;  // the name ends at the category
  // For "assets/minecraft/textures/block/a.png" the slashes are at 6, 16 and 25, so the category
  // is "textures". The file is whatever follows the last slash, however deep it lies.
  const std::string_view category = name.substr(second + 1, third - second - 1);
  const std::string_view file = name.substr(name.rfind('/') + 1);
  if (category == "blockstates" && file.ends_with(".json")) return Counted::Blockstate;
  if (category == "textures" && (file.ends_with(".png") || file.ends_with(".png.mcmeta"))) return Counted::Asset;
  if (category == "models" && file.ends_with(".json")) return Counted::Model;
  return Counted::Nothing;
}

bool names_custom_loader(std::string_view model) {
  // A plain text search spares most models the parsing. The parse then makes sure that the key is
  // at the top level: {"a":{"loader":1}} passes the search but is not a custom loader.
  if (model.find("\"loader\"") == std::string_view::npos) return false;
  auto parsed = tervane_json::parse(model);
  return parsed && parsed->ref().is_object() && parsed->ref().find("loader").has_value();
}

Scan count_archive(const fs::path& archive) {
  // Opening a FIFO for reading waits for a writer that never comes.
  std::error_code failure;
  // `status` follows links, so a link to an archive is accepted, while a missing path is no
  // regular file and counts as unreadable.
  if (!fs::is_regular_file(fs::status(archive, failure)))
    return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
  auto opened = tervane_archive::zip::Reader::open(archive);
  if (!opened) return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
  return count_entries(*opened);
}

Scan count_archive_bytes(std::span<const std::uint8_t> bytes) {
  auto opened = tervane_archive::zip::Reader::open_bytes(bytes);
  if (!opened) return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
  return count_entries(*opened);
}

tervane_json::Record<Scan> json_record(tervane_json::Tag<Scan>) {
  using namespace tervane_json;
  return Record<Scan>("struct Scan", ObjectOnly)
      .field("blocks", &Scan::blocks)
      .field("assets", &Scan::assets)
      .field("custom_models", &Scan::custom_models)
      .field("unreadable", &Scan::unreadable);
}

tervane_json::Record<Kept> json_record(tervane_json::Tag<Kept>) {
  using namespace tervane_json;
  return Record<Kept>("struct Kept", ObjectOnly).field("stamp", &Kept::stamp).field("scan", &Kept::scan);
}

}  // namespace scan

Scan LocalCache::scan(const fs::path& source) const {
  // Taken before counting: if the source changes meanwhile, the stored stamp is the older one and
  // the next call counts again.
  auto id = identity(source);
  if (!id) return {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true};
  const std::string stamp = identity_hex(*id);
  // The name depends only on the path and the stamp is inside, so a changed source overwrites its
  // old scan instead of leaving another file behind.
  const fs::path stored = dir_ / ("scan-" + sha1_hex_of(path_text(source)) + ".json");
  if (auto text = detail::read_capped(stored, max_kept_bytes)) {
    // Text that does not parse or has another stamp falls through to a new count. The namespace is
    // written out because plain `scan` means this method here.
    if (auto kept = tervane_json::read<schematic_assets::scan::Kept>(*text); kept && kept->stamp == stamp)
      return kept->scan;
  }
  std::error_code failure;
  const Scan counted = fs::is_directory(fs::status(source, failure)) ? count_folder(source)
                                                                     : schematic_assets::scan::count_archive(source);
  // A store that fails only means counting again next time.
  if (auto text = tervane_json::write_compact(schematic_assets::scan::Kept{.stamp = stamp, .scan = counted})) {
    fs::create_directories(dir_, failure);
    // A file cut short lacks its closing brace, so it fails to parse and the source is counted
    // again.
    if (!failure) std::ofstream(stored, std::ios::binary | std::ios::trunc) << *text;
  }
  return counted;
}

}  // namespace tervane_core::worlds::schematic_assets
