#include "tervane_core/diagnostics/disk.hpp"

#include <system_error>

#include <sys/stat.h>

namespace tervane_core::diagnostics::disk {

namespace fs = std::filesystem;

std::uint64_t directory_size(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
  std::error_code ec;
  fs::directory_iterator it(path, ec);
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
  return {profiles, meta > natives ? meta - natives : 0, runtimes, natives + cache};
}

std::expected<std::uint64_t, instances::IoError> clear_cache(const fs::path& root) {
  std::uint64_t total = 0;
  for (const fs::path& folder : {root / "cache", root / "meta" / "natives"}) {
    const std::uint64_t size = directory_size(folder);
    std::error_code ec;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) continue;
    fs::remove_all(folder, ec);
    if (ec == std::errc::no_such_file_or_directory) continue;
    if (ec) return std::unexpected(instances::IoError::at(folder, ec));
    total += size;
  }
  return total;
}

}  // namespace tervane_core::diagnostics::disk
