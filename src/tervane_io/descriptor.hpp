#pragma once
// A POSIX file descriptor owned by one object and closed when it is destroyed, with the few
// calls around it that the rest of the code base would otherwise write again.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace tervane_io {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { (void)close(); }

  // `::open` with O_CLOEXEC added, retried when interrupted.
  [[nodiscard]] static std::expected<Descriptor, std::error_code> open(const std::filesystem::path& path, int flags,
                                                                       int mode = 0666);
  // A new file for writing in the place of whatever had the name: a file, or a link of either
  // kind, is removed first, so nothing is written through a link left there. A folder at the
  // name fails as opening it would.
  [[nodiscard]] static std::expected<Descriptor, std::error_code> replace(const std::filesystem::path& path,
                                                                          int mode = 0666);

  int get() const noexcept { return fd_; }
  bool is_open() const noexcept { return fd_ >= 0; }
  // Gives up ownership without closing.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
  std::error_code close() noexcept;

 private:
  int fd_ = -1;
};

// Flushes a folder so that a rename or a new entry in it survives a power loss. An empty
// path is the current folder.
[[nodiscard]] std::error_code sync_folder(const std::filesystem::path& folder);

// Flushes the bytes and length of the file at `path` (a link is refused), so that a file
// written without a descriptor of ours (a copy, an extraction) is whole on disk before it is
// published.
[[nodiscard]] std::error_code sync_file(const std::filesystem::path& path);

// Creates `folder` with its missing parents, flushing the parent of each folder it creates:
// otherwise a power cut can take a new folder away with every file later published into it.
// `flush_failures` is set to the first flush failure; creation failures are returned.
[[nodiscard]] std::error_code create_folders_durably(const std::filesystem::path& folder,
                                                     std::error_code& flush_failure);

// The whole file; no value when it does not exist.
[[nodiscard]] std::expected<std::optional<std::string>, std::error_code> read_whole_file(
    const std::filesystem::path& path);

// The whole of a file expected to be small, following links; no value when it does not exist.
// Never blocks on a FIFO: anything but a regular file is EINVAL, and one larger than `limit`
// bytes is EFBIG.
[[nodiscard]] std::expected<std::optional<std::string>, std::error_code> read_small_file(
    const std::filesystem::path& path, std::size_t limit);

}  // namespace tervane_io
