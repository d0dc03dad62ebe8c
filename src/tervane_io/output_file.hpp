#pragma once
// A file open for writing (POSIX descriptor), closed when destroyed.
//
//   auto out = OutputFile::open(path, /*truncate=*/true);
//   if (auto error = out->write_all(bytes)) ...
//   if (auto error = out->sync()) ...
//   if (auto error = append_line(log, R"({"kind":"done"})" "\n")) ...

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "tervane_io/descriptor.hpp"

namespace tervane_io {

class OutputFile {
 public:
  OutputFile() = default;
  explicit OutputFile(int descriptor) : fd_(descriptor) {}
  explicit OutputFile(Descriptor descriptor) : fd_(descriptor.release()) {}
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates missing parent folders; truncates when `truncate`. Mode 0666 before the umask. A
  // link at the name is refused (ELOOP), never written through: the files written are the
  // launcher's own, often in folders that the game and its mods write too.
  [[nodiscard]] static std::expected<OutputFile, std::error_code> open(const std::filesystem::path& path,
                                                                       bool truncate);
  // As `open`, but only a file that does not exist yet: neither an existing file nor a link at
  // the name is written through (EEXIST).
  [[nodiscard]] static std::expected<OutputFile, std::error_code> create_new(const std::filesystem::path& path);

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Writes everything at the current position.
  [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::error_code write_all(std::string_view bytes);
  // Writes everything at `offset`, leaving the position alone.
  [[nodiscard]] std::error_code write_all_at(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  [[nodiscard]] std::error_code set_length(std::uint64_t length);
  [[nodiscard]] std::error_code seek(std::uint64_t offset);
  // Makes the bytes and the length durable (not the timestamps, which nothing reads back).
  [[nodiscard]] std::error_code sync();
  // Asks the system to start writing `length` bytes from `offset` to disk without waiting for
  // it, so that a later `sync` of a large file has little left to do. Best effort.
  void start_writeback(std::uint64_t offset, std::uint64_t length);
  std::error_code close();

 private:
  int fd_ = -1;
};

// Appends `line` (ended by its own line feed) to `path`, creating the file, in one write. When
// the file's last line was cut short (a crash, a full disk), a line feed goes first, so that
// the torn line does not swallow this one.
[[nodiscard]] std::error_code append_line(const std::filesystem::path& path, std::string_view line);

}  // namespace tervane_io
