/*
 * Guards a data folder with an exclusive flock on one open descriptor. acquire makes the locks
 * folder, opens the lock file and tries the lock without waiting; the RootLock it returns owns the
 * descriptor, and with it the lock. Moves hand the descriptor on and leave -1 behind, so a
 * moved-from object has nothing to unlock or close.
 */
#include "tervane_core/storage/root_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <sys/file.h>

#include "tervane_core/storage/layout.hpp"
#include "tervane_io/descriptor.hpp"

namespace tervane_core::storage {
namespace {

ServiceError io_error(std::error_code code) { return ServiceError(code); }

}  // namespace

Result<RootLock> RootLock::acquire(const Layout& layout) {
  const std::filesystem::path& root = layout.root();
  std::error_code ec;
  std::filesystem::create_directories(layout.locks(), ec);
  if (ec) return std::unexpected(io_error(ec));

  auto file = tervane_io::Descriptor::open(layout.writer_lock(), O_RDWR | O_CREAT);
  if (!file) return std::unexpected(io_error(file.error()));

  int rc = 0;
  do {
    rc = ::flock(file->get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // errno is copied first, before a later call can overwrite it.
    const int error = errno;
    if (error == EWOULDBLOCK) return std::unexpected(ServiceError::data_in_use(root));
    return std::unexpected(io_error(std::error_code(error, std::generic_category())));
  }
  return RootLock(file->release());
}

RootLock::RootLock(RootLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RootLock& RootLock::operator=(RootLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is given up before the other one is taken over.
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

RootLock::~RootLock() { release(); }

void RootLock::release() noexcept {
  if (fd_ < 0) return;
  // Closing the file releases the lock too, so a failed unlock changes nothing.
  (void)::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tervane_core::storage
