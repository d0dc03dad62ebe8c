/*
 * Stores map tiles as files named by a hash of their request, and keeps the folder within a byte
 * budget. TileCache turns a request into a key text and a path, then passes the JSON of the reply
 * through read_entry and write_entry. A write goes to a temporary file, is renamed into place, and
 * is followed by a trim that removes the oldest entries; a read renews the entry's time, which is
 * what the trim sorts by. Writers share no lock, so the code tolerates files that disappear under
 * it.
 */
#include "tervane_core/worlds/map/cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::worlds::map {

namespace fs = std::filesystem;
using tervane_plugin_api::map::Dimension;

namespace {

// One counter for every cache of the run, so two writers never share a temporary name.
std::atomic<std::uint64_t> temporary_counter{0};

// The eleven-element key: the world id stays out, so a save world and a seed world with the
// same seed share their tiles.
struct SeedKey {
  // Borrowed, and dereferenced without a check when written: the request must outlive the write.
  const TileRequest* request = nullptr;
};

// Key texts are only ever written.
[[noreturn]] void json_read(tervane_json::Tag<SeedKey>, tervane_json::Reader& in, SeedKey&) {
  in.fail("a cache key is not read back");
}

// The order and form of these elements decide the file name, so a change here makes existing
// entries unreachable. An absent value is written as null rather than left out, which keeps every
// later element at its position.
void json_write(tervane_json::Writer& out, const SeedKey& key) {
  const auto& request = *key.request;
  const auto& context = request.context;
  out.begin_array();
  out.string(request.key.plugin);
  out.string(request.key.map);
  if (context.seed) {
    out.signed_integer(*context.seed);
  } else {
    out.null();
  }
  if (context.game_version) {
    out.string(*context.game_version);
  } else {
    out.null();
  }
  if (context.data_version) {
    out.signed_integer(*context.data_version);
  } else {
    out.null();
  }
  tervane_json::Codec<Dimension>::write(out, request.key.dimension);
  out.unsigned_integer(request.key.level);
  out.signed_integer(request.key.x);
  out.signed_integer(request.key.z);
  out.unsigned_integer(request.size);
  out.string(seed_generator_tag);
  out.end_array();
}

// For failures that carry a system code; cache_error is the counterpart that carries only text.
tervane_io::Error system_error(std::string_view operation, const fs::path& path, std::error_code code) {
  return {.operation = std::string(operation), .path = path, .code = code, .detail = {}};
}

// Sets the modification time to now and leaves the access time, so the trimming sees the entry
// as recently used.
void touch(const fs::path& path) {
  auto fd = tervane_io::Descriptor::open(path, O_WRONLY | O_NOFOLLOW);
  // Best effort: if the time cannot be renewed the read still succeeds, and the entry merely looks
  // older to the trim.
  if (!fd) return;
  const struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = 0, .tv_nsec = UTIME_NOW}};
  (void)::futimens(fd->get(), times);
}

CacheResult<void> write_temporary(const fs::path& temporary, std::string_view bytes) {
  // With O_EXCL an existing file of this name is an error instead of being written over.
  auto fd = tervane_io::Descriptor::open(temporary, O_WRONLY | O_CREAT | O_EXCL);
  if (!fd) return std::unexpected(system_error("create temporary file", temporary, fd.error()));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than offered, so the loop continues from `done` until all are
    // out.
    const auto n = ::write(fd->get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error("write", temporary, tervane_io::last_error()));
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the caller renames it, so the final name is not given to bytes that have yet to
  // reach the disk.
  if (::fdatasync(fd->get()) != 0) return std::unexpected(system_error("flush", temporary, tervane_io::last_error()));
  if (auto closed = fd->close()) return std::unexpected(system_error("close", temporary, closed));
  return {};
}

struct Listed {
  fs::file_time_type modified;
  fs::path path;
  std::uint64_t size = 0;
};

// Another writer's trimming may remove a file between our listing and our look at it, or
// before our own removal; such a file counts as removed.
bool vanished(std::error_code ec) { return ec == std::errc::no_such_file_or_directory; }

// Adds up the sizes of the ".tile" files, then removes them oldest first until the sum fits. With
// a budget of 1000 and three entries of 400, the sum 1200 is over; one removal gives 800 and the
// loop stops.
CacheResult<void> trim(const fs::path& dir, std::uint64_t budget) {
  std::error_code ec;
  std::vector<Listed> entries;
  std::uint64_t total = 0;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::unexpected(system_error("list", dir, ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(system_error("list", dir, ec));
    const auto& path = it->path();
    // Also keeps the ".part" files of writers still at work out of the sum and out of the removal.
    if (path.extension() != ".tile") continue;
    const auto status = it->symlink_status(ec);
    if (vanished(ec)) continue;
    if (ec) return std::unexpected(system_error("inspect", path, ec));
    if (!fs::is_regular_file(status)) continue;
    // Asked of the file itself: the listing's cached values may be older than the removal.
    const auto size = fs::file_size(path, ec);
    if (vanished(ec)) continue;
    if (ec) return std::unexpected(system_error("inspect", path, ec));
    const auto modified = fs::last_write_time(path, ec);
    if (vanished(ec)) continue;
    if (ec) return std::unexpected(system_error("inspect", path, ec));
    entries.push_back({modified, path, size});
    total += size;
  }
  // An increment that fails ends the loop at once, so its error is looked at here.
  if (ec) return std::unexpected(system_error("list", dir, ec));
  // Path and size break ties between equal times, which keeps the order of removal independent of
  // the listing order.
  std::ranges::sort(entries, {}, [](const Listed& e) { return std::tie(e.modified, e.path, e.size); });
  for (const auto& entry : entries) {
    if (total <= budget) break;
    // `remove` gives false without an error for a file that is already gone.
    fs::remove(entry.path, ec);
    if (ec && !vanished(ec)) return std::unexpected(system_error("remove", entry.path, ec));
    // Subtracted even if another writer removed the file first, because its size was counted in
    // the sum.
    total -= entry.size;
  }
  return {};
}

}  // namespace

tervane_io::Error cache_error(std::string_view operation, const fs::path& path, std::string_view text) {
  return {.operation = std::string(operation), .path = path, .code = {}, .detail = std::string(text)};
}

// Hashing gives every key a name of the same length, free of characters from plugin, map or
// dimension names that a path could not hold.
std::string entry_name(std::string_view key_text) {
  return tervane_io::digest_hex(tervane_io::DigestKind::Sha256, key_text) + ".tile";
}

CacheResult<std::optional<std::string>> read_entry(const fs::path& path, std::uint64_t limit) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  // Tested before `ec`, which may be set as well for a missing file: absence is a miss, not an
  // error.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (ec) return std::unexpected(system_error("inspect", path, ec));
  if (!fs::is_regular_file(status)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::unexpected(system_error("inspect", path, ec));
  if (size > limit) return std::nullopt;
  // O_NOFOLLOW: a link swapped in after the look is refused rather than followed.
  auto fd = tervane_io::Descriptor::open(path, O_RDONLY | O_NOFOLLOW);
  if (!fd) {
    if (fd.error() == std::errc::no_such_file_or_directory || fd.error() == std::errc::too_many_symbolic_link_levels)
      return std::nullopt;
    return std::unexpected(system_error("open", path, fd.error()));
  }
  // Read straight into a string of the size looked at (plus a byte, to see growth at once), so a
  // hit copies its bytes once.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  // Bytes read so far; the rest of the buffer is still filler. For a file of 10 bytes the buffer
  // has 11, so an unchanged file leaves one byte free and the next read reports the end.
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > limit) return std::nullopt;
      // Capped one byte past the limit, enough to tell a file at the limit from one beyond it:
      // with a limit of 100, a 101st byte makes the entry a miss.
      bytes.resize(std::min<std::uint64_t>(bytes.size() * 2, limit + 1));
    }
    const auto n = ::read(fd->get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error("read", path, tervane_io::last_error()));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (filled > limit) return std::nullopt;
  }
  // Cuts off the filler bytes that no read reached.
  bytes.resize(filled);
  (void)fd->close();
  // Reached only after a complete read, so entries refused above keep their old time.
  touch(path);
  return bytes;
}

// The size check comes before anything is created. An error from the final trim is returned
// although the entry is already published by then, and a budget smaller than the entry makes the
// trim remove it again.
CacheResult<void> write_entry(const fs::path& dir, std::uint64_t budget, const fs::path& path, std::string_view bytes,
                              std::uint64_t limit) {
  if (bytes.size() > limit) return std::unexpected(cache_error("write", path, "cache tile too large"));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(system_error("create folder", dir, ec));
  // Placed in the cache folder itself, since a rename cannot cross file systems. The process id
  // separates processes, the counter separates writers within one.
  const auto temporary =
      dir / ("." + std::to_string(::getpid()) + "-" + std::to_string(temporary_counter.fetch_add(1)) + ".part");
  auto written = write_temporary(temporary, bytes);
  if (written) {
    // Replaces an existing entry in one step, so a reader opens either the old file or the new
    // one, not a half-written mix.
    fs::rename(temporary, path, ec);
    if (ec) written = std::unexpected(system_error("publish", path, ec));
  }
  if (!written) {
    // A separate code, as the failure to report is the one already held in `written`.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return written;
  }
  return trim(dir, budget);
}

CacheResult<fs::path> TileCache::path(const TileRequest& request) const {
  auto key = tervane_json::write_compact(SeedKey{&request});
  if (!key) return std::unexpected(cache_error("name", dir, key.error().message()));
  return dir / entry_name(*key);
}

// Errors from naming or reading the file are passed on, while a file whose content is no valid
// reply counts as a miss. Such a file is left in place; the next put for the same request replaces
// it.
CacheResult<std::optional<TileReply>> TileCache::get(const TileRequest& request) const {
  auto file = path(request);
  if (!file) return std::unexpected(file.error());
  auto bytes = read_entry(*file, seed_entry_limit);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::nullopt;
  auto reply = tervane_json::read<TileReply>(**bytes);
  if (!reply || !reply->is_valid()) return std::nullopt;
  return std::move(*reply);
}

CacheResult<void> TileCache::put(const TileRequest& request, const TileReply& reply) const {
  // get treats an invalid reply as a miss, so storing one would only use up budget.
  if (!reply.is_valid()) return std::unexpected(cache_error("write", dir, "invalid cache tile"));
  auto bytes = tervane_json::write_compact(reply);
  if (!bytes) return std::unexpected(cache_error("write", dir, bytes.error().message()));
  auto file = path(request);
  if (!file) return std::unexpected(file.error());
  return write_entry(dir, budget, *file, *bytes, seed_entry_limit);
}

CacheResult<void> TileCache::clear(const fs::path& folder) {
  std::error_code ec;
  const auto status = fs::symlink_status(folder, ec);
  if (status.type() == fs::file_type::not_found) return {};
  if (ec) return std::unexpected(system_error("inspect", folder, ec));
  // remove_all does not follow links and would delete just the link, leaving the tiles behind it;
  // the caller is told instead.
  if (fs::is_symlink(status)) return std::unexpected(cache_error("clear", folder, "linked map cache"));
  fs::remove_all(folder, ec);
  if (ec) return std::unexpected(system_error("clear", folder, ec));
  return {};
}

CacheResult<void> clear_map_caches(const fs::path& seed_cache, const fs::path& profiles) {
  if (auto cleared = TileCache::clear(seed_cache); !cleared) return cleared;
  std::error_code ec;
  fs::directory_iterator it(profiles, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A listing that breaks off ends the clearing without an error, as an unlistable folder does.
    if (ec) break;
    std::error_code type_error;
    // is_directory follows links, so linked game folders need the second test to be skipped.
    if (!it->is_directory(type_error) || it->is_symlink(type_error) || type_error) continue;
    if (auto cleared = TileCache::clear(it->path() / "map-cache"); !cleared) return cleared;
  }
  return {};
}

}  // namespace tervane_core::worlds::map
