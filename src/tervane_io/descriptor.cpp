#include "tervane_io/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tervane_io/error.hpp"
#include "tervane_io/flush_log.hpp"

namespace tervane_io {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::expected<Descriptor, std::error_code> Descriptor::open(const std::filesystem::path& path, int flags, int mode) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) return Descriptor(fd);
    if (errno != EINTR) return std::unexpected(last_error());
  }
}

std::error_code Descriptor::close() noexcept {
  if (fd_ < 0) return {};
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? std::error_code{} : last_error();
}

std::error_code sync_folder(const std::filesystem::path& folder) {
  auto directory = Descriptor::open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  if (!directory) return directory.error();
  while (::fsync(directory->get()) != 0) {
    if (errno != EINTR) return last_error();
  }
  detail::note(FlushStep::Folder, folder);
  return {};
}

std::error_code create_folders_durably(const std::filesystem::path& folder, std::error_code& flush_failure) {
  namespace fs = std::filesystem;
  // The missing folders, outermost first.
  std::vector<fs::path> missing;
  std::error_code code;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    if (fs::exists(at, code)) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    fs::create_directory(*it, code);
    if (code) return code;
    const fs::path parent = it->has_relative_path() ? it->parent_path() : fs::path();
    if (auto failed = sync_folder(parent); failed && !flush_failure) flush_failure = failed;
  }
  return {};
}

std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& path) {
  auto in = Descriptor::open(path, O_RDONLY);
  if (!in) {
    if (in.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>{};
    return std::unexpected(in.error());
  }
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in->get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return std::optional<std::string>(std::move(text));
}

}  // namespace tervane_io
