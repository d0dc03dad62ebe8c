#pragma once
// The file work of a download: digests, verification of a file against what a request expects,
// temporary siblings of a destination, and publication of a verified file by one rename. A
// download never writes its destination directly; `publish_temporary` is the only step that
// changes it.
//
//   auto temp = create_temporary_sibling(destination);    // ".a.jar.tervane.<pid>.<n>.part"
//   ... write and verify temp->path ...
//   if (auto published = publish_temporary(temp->path, destination); !published) ...

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

// An incremental SHA-1 or SHA-256, chosen by the digest it will be compared with.
class ContentHasher {
 public:
  static ContentHasher for_digest(const ContentDigest& digest);
  static ContentHasher for_kind(ContentDigest::Kind kind);
  ContentHasher(ContentHasher&&) noexcept;
  ContentHasher& operator=(ContentHasher&&) noexcept;
  ~ContentHasher();

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // Lower-case hex: 40 digits for SHA-1, 64 for SHA-256. Ends the hash.
  std::string finish_hex() &&;

 private:
  struct State;
  explicit ContentHasher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

std::string encode_lower_hex(std::span<const std::uint8_t> bytes);

// "failed to {operation} {path}: {the I/O error's text}".
TransferError file_system_error(std::string operation, std::filesystem::path path, const std::error_code& error);

// A file open for writing (POSIX descriptor), closed when destroyed.
class OutputFile {
 public:
  OutputFile() = default;
  explicit OutputFile(int descriptor) : fd_(descriptor) {}
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates missing parent folders; truncates when `truncate`. Mode 0666 before the umask.
  static std::expected<OutputFile, std::error_code> open(const std::filesystem::path& path, bool truncate);

  bool is_open() const { return fd_ >= 0; }
  // Writes everything at the current position.
  std::error_code write_all(std::span<const std::uint8_t> bytes);
  // Writes everything at `offset`, leaving the position alone.
  std::error_code write_all_at(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  std::error_code set_length(std::uint64_t length);
  std::error_code seek(std::uint64_t offset);
  // Makes the bytes and the length durable (not the timestamps, which nothing reads back).
  std::error_code sync();
  // Asks the system to start writing `length` bytes from `offset` to disk without waiting for
  // it, so that a later `sync` of a large file has little left to do. Best effort.
  void start_writeback(std::uint64_t offset, std::uint64_t length);
  std::error_code close();

 private:
  int fd_ = -1;
};

// How many bytes a download writes before it asks for them to go to disk (`start_writeback`).
inline constexpr std::uint64_t writeback_step = 8 * 1024 * 1024;

struct TemporaryFile {
  std::filesystem::path path;
  OutputFile file;
};

// A new, uniquely named file ".{name}.tervane.{pid}.{n}.part" beside the destination (its
// folder is created when missing).
std::expected<TemporaryFile, TransferError> create_temporary_sibling(const std::filesystem::path& destination);

// Whether a regular file is at `path` with the expected size and digest; a missing file is
// `false`, a file that cannot be inspected or read an error.
std::expected<bool, TransferError> verify_file(const std::filesystem::path& path, std::optional<std::uint64_t> expected_size,
                                               const std::optional<ContentDigest>& expected_digest);

// Renames the verified temporary over the destination in one step.
std::expected<void, TransferError> publish_temporary(const std::filesystem::path& temporary,
                                                     const std::filesystem::path& destination);

// Copies a cache candidate to a temporary sibling of the destination, verifies the copy and
// publishes it; the temporary is deleted on every failure.
std::expected<void, TransferError> copy_verified_candidate(const std::filesystem::path& candidate,
                                                           const std::filesystem::path& destination,
                                                           std::optional<std::uint64_t> expected_size,
                                                           const std::optional<ContentDigest>& expected_digest);

// The destination's file name for names derived from it, or "download" when it has none or it
// is not valid UTF-8.
std::string destination_file_name(const std::filesystem::path& destination);
// The folder a destination lives in; empty (the current folder) for a bare name or a root.
std::filesystem::path destination_folder(const std::filesystem::path& destination);

}  // namespace tervane_transfer
