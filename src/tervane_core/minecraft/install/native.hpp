// Unpacking a release's native archives into its natives folder: every bundle is extracted into
// a fresh staging folder beside it, under limits on entries and sizes, refusing unsafe names and
// special entries, and the staging folder then takes the natives folder's place in one rename.
// The natives folder is always the complete old set or the complete new set.
//
//   NativePublisher publisher;   // 65,536 entries, 1 GiB per entry, 4 GiB in all
//   auto published = publisher.publish(plan.native_bundles, plan.directories.natives, token);
//   if (!published) return InstallError::native(published.error());
//
// Limits are checked on the sizes an archive declares before an entry is written, and no entry
// is copied beyond its declared size plus one byte, so a lying archive cannot fill the disk.
// It blocks; callers run it on a worker thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "tervane_core/minecraft/install/errors.hpp"
#include "tervane_core/minecraft/install/plan.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::minecraft::install {

struct ArchiveLimits {
  std::uint64_t max_entries = 65'536;
  std::uint64_t max_entry_bytes = 1'073'741'824;
  std::uint64_t max_expanded_bytes = 4'294'967'296;
};

struct NativePublication {
  std::uint64_t files = 0;  // distinct relative file paths written
};

std::expected<NativePublication, NativeError> publish_native_blocking(const std::vector<NativeBundle>& bundles,
                                                                      const std::filesystem::path& natives,
                                                                      const ArchiveLimits& limits,
                                                                      const tervane_transfer::CancellationToken& token);

class NativePublisher {
 public:
  NativePublisher() = default;
  explicit NativePublisher(ArchiveLimits limits) : limits_(limits) {}

  // Nothing to unpack gives 0 files and leaves the natives folder alone.
  std::expected<NativePublication, NativeError> publish(const std::vector<NativeBundle>& bundles,
                                                        const std::filesystem::path& natives,
                                                        const tervane_transfer::CancellationToken& token) const;

  const ArchiveLimits& limits() const { return limits_; }

 private:
  ArchiveLimits limits_;
};

NativeError native_fs_error(const std::filesystem::path& path, std::error_code error);

}  // namespace tervane_core::minecraft::install
