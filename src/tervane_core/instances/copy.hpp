// copy_game: the file copy behind copying a game into the staging folder of the new one.
//
// A recursive walk that copies regular files and folders, leaves out the top-level "logs"
// and "crash-reports" (and "saves" unless worlds are wanted), never follows or copies links,
// counts the files copied and stops before the next entry once the operation is cancelled.
// What was copied before a failure stays; the caller discards the staging folder.
//
//   auto copied = copy_game(layout.game(source), staged.game_dir(), include_worlds, token);
//   if (!copied && copied.error().is_cancelled()) ...   // "operation was cancelled"
//
// Runs on a blocking-pool thread; the token may be set from any thread meanwhile.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tervane_core/instances/io_error.hpp"

namespace tervane_core::instances {

class CopyError {
 public:
  static CopyError cancelled() { return CopyError(std::nullopt); }
  static CopyError io(IoError error) { return CopyError(std::move(error)); }

  bool is_cancelled() const noexcept { return !io_; }
  // Present unless cancelled.
  const std::optional<IoError>& io_error() const noexcept { return io_; }
  // "operation was cancelled", or the file system's own text.
  std::string message() const { return io_ ? io_->message() : "operation was cancelled"; }

 private:
  explicit CopyError(std::optional<IoError> io) : io_(std::move(io)) {}
  std::optional<IoError> io_;
};

// Answers true once the operation is cancelled; asked once per entry before it is copied.
using CancelCheck = std::function<bool()>;
// Told the bytes copied so far and the bytes the copy holds in all, after each file.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The number of regular files copied. A missing source copies nothing and creates nothing; a
// source that is itself a link is refused. With `progress`, the files are measured first (as
// the copy will walk them) and each copied file is reported.
[[nodiscard]] std::expected<std::uint64_t, CopyError> copy_game(const std::filesystem::path& source,
                                                                const std::filesystem::path& destination,
                                                                bool include_worlds, const CancelCheck& is_cancelled,
                                                                const CopyProgress& progress = {});

// The same with any token that answers `is_cancelled()` (the operation's CancellationToken).
template <class Token>
  requires requires(const Token& token) {
    { token.is_cancelled() } -> std::convertible_to<bool>;
  }
[[nodiscard]] std::expected<std::uint64_t, CopyError> copy_game(const std::filesystem::path& source,
                                                                const std::filesystem::path& destination,
                                                                bool include_worlds, const Token& token,
                                                                const CopyProgress& progress = {}) {
  return copy_game(source, destination, include_worlds,
                   CancelCheck([&token] { return static_cast<bool>(token.is_cancelled()); }), progress);
}

}  // namespace tervane_core::instances
