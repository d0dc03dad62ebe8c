// RootLock: makes sure only one launcher process writes to a data folder at a time.
//
// An exclusive advisory lock (`flock`) on `locks/writer.lock`, held for the life of the
// launcher service. The operating system drops it when the process ends, however it ends, so
// a lock file left behind by a crash never blocks the next start.
//
//   auto lock = RootLock::acquire(root);   // ServiceError::DataInUse while another holds it
#pragma once

#include <filesystem>

#include "tervane_core/error.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::storage {

class RootLock {
 public:
  // Creates `locks/` (and the root) when missing and takes the lock without waiting.
  // Another holder: `DataInUse` naming `root` as given; any other failure: `Io`.
  [[nodiscard]] static Result<RootLock> acquire(const Layout& layout);
  [[nodiscard]] static Result<RootLock> acquire(const std::filesystem::path& root) { return acquire(Layout(root)); }

  RootLock(RootLock&& other) noexcept;
  RootLock& operator=(RootLock&& other) noexcept;
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  ~RootLock();

 private:
  explicit RootLock(int fd) noexcept : fd_(fd) {}
  void release() noexcept;

  int fd_ = -1;
};

}  // namespace tervane_core::storage
