/*
 * Adds up file lengths under the data folder and deletes its cache parts. Both jobs rest on one
 * recursive walk built on lstat: measuring runs it once per part, and removal runs it just before
 * deleting to learn how many bytes go. Clearing handles the cache folder first and the natives
 * second, and a reported removal error ends it there, with earlier deletions already done.
 */
#include "tervane_core/diagnostics/disk.hpp"

#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace tervane_core::diagnostics::disk {

namespace fs = std::filesystem;

std::uint64_t directory_size(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  // Also reached by what is neither file, link nor folder, such as a FIFO: it cannot be opened as
  // a folder and counts 0.
  if (ec) return 0;
  std::uint64_t total = 0;
  // An entry that cannot be read while listing is skipped, not the rest of the folder.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    total += directory_size(it->path());
  }
  return total;
}

StorageUsage measure(const fs::path& root) {
  const std::uint64_t natives = directory_size(root / "meta" / "natives");
  const std::uint64_t profiles = directory_size(root / "profiles");
  const std::uint64_t meta = directory_size(root / "meta");
  const std::uint64_t runtimes = directory_size(root / "runtimes");
  const std::uint64_t cache = directory_size(root / "cache");
  // The two walks run at different moments, so natives may have grown past meta; the check keeps
  // the unsigned subtraction from wrapping. With meta 1300 and natives 300, shared is 1000.
  return {profiles, meta > natives ? meta - natives : 0, runtimes, natives + cache};
}

namespace {

// Removes `path` whole; a missing one counts as removed, with nothing freed.
std::expected<std::uint64_t, instances::IoError> remove_whole(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  // Measured first, since nothing is left to measure after the removal.
  const std::uint64_t size = directory_size(path);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec == std::errc::no_such_file_or_directory) return 0;
  if (ec) return std::unexpected(instances::IoError::at(path, ec));
  return size;
}

// A kept database or one of the files SQLite keeps beside it.
bool kept_file(const fs::path& path, std::span<const fs::path> kept) {
  const std::string name = path.filename().string();
  for (const fs::path& file : kept) {
    // Parents are compared as spelled, without resolving links, so kept paths must be built from
    // the same root.
    if (file.parent_path() != path.parent_path()) continue;
    const std::string own = file.filename().string();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      if (name == own + suffix) return true;
    }
  }
  return false;
}

}  // namespace

std::expected<std::uint64_t, instances::IoError> clear_cache(const fs::path& root, std::span<const fs::path> kept) {
  std::uint64_t total = 0;
  const fs::path cache = root / "cache";
  std::error_code ec;
  fs::directory_iterator it(cache, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(instances::IoError::at(cache, ec));
  if (!ec) {
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return std::unexpected(instances::IoError::at(cache, ec));
      if (!kept_file(it->path(), kept)) entries.push_back(it->path());
    }
    // Removal waits until the listing is complete, so the iterator never walks a folder that is
    // being changed.
    for (const fs::path& entry : entries) {
      auto removed = remove_whole(entry);
      if (!removed) return removed;
      total += *removed;
    }
    // The folder itself goes only when nothing was kept in it.
    if (fs::is_empty(cache, ec) && !ec) {
      // An emptied folder measures 0, so only failure matters here.
      auto removed = remove_whole(cache);
      if (!removed) return removed;
    }
  }
  auto natives = remove_whole(root / "meta" / "natives");
  if (!natives) return natives;
  return total + *natives;
}

}  // namespace tervane_core::diagnostics::disk
