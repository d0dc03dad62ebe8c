/*
 * Wraps the POSIX calls for opening, replacing, flushing and reading files, with errors returned
 * as codes. The other functions open through Descriptor, which closes the file on each way out,
 * and interrupted opens, reads and flushes are tried again. Flushes that succeed are also noted in
 * the flush log.
 */
#include "tervane_io/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include <sys/stat.h>

#include "tervane_io/error.hpp"
#include "tervane_io/flush_log.hpp"

namespace tervane_io {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check, moving an object onto itself would close its own descriptor.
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

std::expected<Descriptor, std::error_code> Descriptor::replace(const std::filesystem::path& path, int mode) {
  // A missing name is fine, as there is nothing to remove. EISDIR is let through so that the open
  // below reports the error for a folder.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR) return std::unexpected(last_error());
  // O_EXCL makes the open fail if something takes the name again after the unlink, instead of
  // writing into it.
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

std::error_code Descriptor::close() noexcept {
  if (fd_ < 0) return {};
  // The number is given up before the close and the close is never repeated, even after EINTR:
  // Linux has already freed the number by then, and another thread may have been given it. A
  // second call finds -1 and does nothing.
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

std::error_code sync_file(const std::filesystem::path& path) {
  auto file = Descriptor::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (!file) return file.error();
  while (::fdatasync(file->get()) != 0) {
    if (errno != EINTR) return last_error();
  }
  detail::note(FlushStep::Data, path);
  return {};
}

std::error_code create_folders_durably(const std::filesystem::path& folder, std::error_code& flush_failure) {
  namespace fs = std::filesystem;
  // The missing folders, outermost first.
  std::vector<fs::path> missing;
  std::error_code code;
  // With only "a" present, "a/b/c" collects "a/b/c" and then "a/b"; the loop below runs backwards
  // so that parents are made first. A relative path ends when it is empty, an absolute one at the
  // root, which is its own parent.
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    if (fs::exists(at, code)) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    fs::create_directory(*it, code);
    if (code) return code;
    const fs::path parent = it->has_relative_path() ? it->parent_path() : fs::path();
    // A failed flush does not stop the creation. Only the first is kept, and a code already set by
    // the caller is left alone.
    if (auto failed = sync_folder(parent); failed && !flush_failure) flush_failure = failed;
  }
  return {};
}

namespace {

// Everything `in` still holds, or EFBIG once it is seen to hold more than `limit` bytes (one
// byte past the limit tells a file that grew since it was measured).
std::expected<std::optional<std::string>, std::error_code> read_rest(const Descriptor& in, std::size_t limit,
                                                                     std::size_t expected_size) {
  std::string text;
  text.reserve(expected_size);
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t room = limit - text.size();
    // Near the limit this asks for one byte more than is allowed. With a limit of 10 and 10 bytes
    // read, one more byte is requested: end of file means the text fits, a byte means it is too
    // large. `room` cannot wrap, since going over the limit returns below.
    const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
    const ssize_t got = ::read(in.get(), buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  return std::optional<std::string>(std::move(text));
}

}  // namespace

std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& path) {
  auto in = Descriptor::open(path, O_RDONLY);
  if (!in) {
    // A missing file is a success without a value, which keeps it apart from an empty file, whose
    // value is an empty string.
    if (in.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>{};
    return std::unexpected(in.error());
  }
  return read_rest(*in, std::numeric_limits<std::size_t>::max() - 1, 0);
}

std::expected<std::optional<std::string>, std::error_code> read_small_file(const std::filesystem::path& path,
                                                                           std::size_t limit) {
  // Without O_NONBLOCK opening a FIFO waits for a writer; for a regular file it changes nothing.
  auto in = Descriptor::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!in) {
    if (in.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>{};
    return std::unexpected(in.error());
  }
  struct stat status {};
  // Asking the open descriptor rather than the path means the checks apply to the very file that
  // is read.
  if (::fstat(in->get(), &status) != 0) return std::unexpected(last_error());
  if (!S_ISREG(status.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  if (static_cast<std::uintmax_t>(status.st_size) > limit)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  // The limit is passed on because the file may grow after it was measured; the measured size only
  // reserves memory.
  return read_rest(*in, limit, static_cast<std::size_t>(status.st_size));
}

}  // namespace tervane_io
