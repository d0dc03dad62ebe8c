/*
 * Writes files through an owned descriptor and reports each failure as an error code. Opening
 * creates missing parent folders on demand, the write calls loop until all bytes are accepted, and
 * sync and close report errors that a successful write may not have shown. append_line builds on
 * these to add text to a file whose last line may have been cut short.
 */
#include "tervane_io/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "tervane_io/error.hpp"

namespace tervane_io {
namespace fs = std::filesystem;

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // Closes the file held so far before taking the other, or its descriptor would leak; an error
    // from that close is dropped.
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OutputFile::~OutputFile() { close(); }

namespace {

std::expected<OutputFile, std::error_code> open_with(const fs::path& path, int flags) {
  // The folder is there nearly always: looking for it first would cost a call per file written.
  if (const int fd = ::open(path.c_str(), flags, 0666); fd >= 0) return OutputFile(fd);
  // Other failures, such as a lack of permission, would not be cured by creating folders.
  if (errno != ENOENT && errno != ENOTDIR) return std::unexpected(last_error());
  // A missing folder, or a file where one belongs: the folder's creation tells which.
  std::error_code code;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), code);
    if (code) return std::unexpected(code);
  }
  // The same flags again, so create_new still refuses a file that another process made in the
  // meantime.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return std::unexpected(last_error());
  return OutputFile(fd);
}

}  // namespace

std::expected<OutputFile, std::error_code> OutputFile::open(const fs::path& path, bool truncate) {
  // O_NOFOLLOW fails on a link as the last path component. Without truncate the old bytes stay,
  // and a shorter write leaves their tail.
  return open_with(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0));
}

std::expected<OutputFile, std::error_code> OutputFile::create_new(const fs::path& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
}

std::error_code OutputFile::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // Zero bytes accepted for a request that is not empty would otherwise repeat the loop forever.
    if (written == 0) return std::make_error_code(std::errc::io_error);
    // A write may take only part: if 4096 of 10000 bytes go, the next call gets the remaining
    // 5904.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code OutputFile::write_all(std::string_view bytes) {
  return write_all(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// pwrite leaves the file position alone, so this can be mixed with write_all without moving where
// the latter continues.
std::error_code OutputFile::write_all_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return {};
}

std::error_code OutputFile::set_length(std::uint64_t length) {
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? std::error_code{} : last_error();
}

std::error_code OutputFile::seek(std::uint64_t offset) {
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 ? std::error_code{} : last_error();
}

// fdatasync flushes the data and the metadata needed to read it back, such as a new size, but not
// necessarily the timestamps.
std::error_code OutputFile::sync() {
  for (;;) {
    if (::fdatasync(fd_) == 0) return {};
    if (errno != EINTR) return last_error();
  }
}

// Only starts writing dirty pages and ignores errors, so it does not replace sync. Elsewhere than
// on Linux it does nothing.
void OutputFile::start_writeback([[maybe_unused]] std::uint64_t offset, [[maybe_unused]] std::uint64_t length) {
#ifdef __linux__
  (void)::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#endif
}

std::error_code OutputFile::close() {
  if (fd_ < 0) return {};
  // Cleared before the close, so a later call or the destructor cannot close a number that may by
  // then belong to another file. For that reason a failed close is not retried either.
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? std::error_code{} : last_error();
}

namespace {

// Whether the file open at `fd` is empty or ends in a line feed.
std::expected<bool, std::error_code> ends_cleanly(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(last_error());
  if (info.st_size == 0) return true;
  char last = 0;
  for (;;) {
    // The last byte sits at size - 1, so a 10-byte file is read at offset 9; the empty file has
    // returned already.
    const ssize_t got = ::pread(fd, &last, 1, info.st_size - 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(last_error());
    // Reading nothing, as when the file has shrunk since fstat, counts as not clean.
    return got == 1 && last == '\n';
  }
}

}  // namespace

// Writes line as given, without adding a line feed at its end; the caller supplies it.
std::error_code append_line(const fs::path& path, std::string_view line) {
  // Read access is needed for the look at the last byte, and O_APPEND puts each write at the end
  // of the file at that moment.
  auto fd = Descriptor::open(path, O_RDWR | O_APPEND | O_CREAT);
  if (!fd) return fd.error();
  OutputFile file(std::move(*fd));
  auto clean = ends_cleanly(file.descriptor());
  if (!clean) return clean.error();
  if (*clean) {
    if (auto error = file.write_all(line)) return error;
  } else {
    // Joins the missing line feed and the line in one buffer, so they are offered in one write:
    // "old" followed by "new\n" becomes "old\nnew\n".
    std::string mended;
    mended.reserve(line.size() + 1);
    mended += '\n';
    mended += line;
    if (auto error = file.write_all(mended)) return error;
  }
  // Closed explicitly to return its error, which the destructor would drop.
  return file.close();
}

}  // namespace tervane_io
