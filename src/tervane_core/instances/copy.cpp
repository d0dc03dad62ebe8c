#include "tervane_core/instances/copy.hpp"

#include <algorithm>
#include <system_error>

#include "tervane_core/display.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;

// Left out of a copy at the top level: they describe the source's own past runs.
bool skipped_at_top(const std::string& name, bool include_worlds) {
  return name == "logs" || name == "crash-reports" || (name == "saves" && !include_worlds);
}

std::unexpected<CopyError> io_failure(const fs::path& path, std::error_code ec) {
  return std::unexpected(CopyError::io(IoError::at(path, ec)));
}

// The bytes of the regular files the walk below copies; what cannot be read counts nothing (the
// copy then fails there with its own error).
std::uint64_t measure(const fs::path& source, bool top_level, bool include_worlds) {
  std::uint64_t bytes = 0;
  std::error_code ec;
  fs::directory_iterator entries(source, ec);
  if (ec) return 0;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& from = it->path();
    if (top_level && skipped_at_top(tervane_text::lossy_utf8(from.filename().native()), include_worlds)) continue;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) continue;
    if (fs::is_regular_file(status)) {
      const auto size = it->file_size(ec);
      if (!ec) bytes += size;
    } else if (fs::is_directory(status)) {
      bytes += measure(from, false, include_worlds);
    }
  }
  return bytes;
}

struct Counted {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
  const CopyProgress* progress = nullptr;
};

// One level of the walk; recursion follows the folder tree, which cannot loop because links
// are never followed.
std::expected<void, CopyError> walk(const fs::path& source, const fs::path& destination, bool top_level,
                                    bool include_worlds, const CancelCheck& is_cancelled, Counted& copied) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return io_failure(destination, ec);

  fs::directory_iterator entries(source, ec);
  if (ec) return io_failure(source, ec);
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return io_failure(source, ec);
    const fs::path& from = it->path();
    const fs::path name = from.filename();
    if (top_level && skipped_at_top(tervane_text::lossy_utf8(name.native()), include_worlds)) continue;
    if (is_cancelled && is_cancelled()) return std::unexpected(CopyError::cancelled());

    const fs::file_status status = it->symlink_status(ec);
    if (ec) return io_failure(from, ec);
    const fs::path to = destination / name;
    if (fs::is_regular_file(status)) {
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) return io_failure(from, ec);
      ++copied.files;
      if (copied.progress != nullptr && *copied.progress) {
        const auto size = fs::file_size(to, ec);
        if (!ec) copied.bytes += size;
        // A file that grew while it was copied does not take the count past the whole.
        copied.total = std::max(copied.total, copied.bytes);
        (*copied.progress)(copied.bytes, copied.total);
      }
    } else if (fs::is_directory(status)) {
      if (auto done = walk(from, to, false, include_worlds, is_cancelled, copied); !done) return done;
    }
    // Links, sockets, devices and pipes are neither copied nor followed.
  }
  if (ec) return io_failure(source, ec);
  return {};
}

}  // namespace

std::expected<std::uint64_t, CopyError> copy_game(const fs::path& source, const fs::path& destination,
                                                  bool include_worlds, const CancelCheck& is_cancelled,
                                                  const CopyProgress& progress) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(source, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return io_failure(source, ec);
  if (!fs::exists(status)) return 0;
  if (fs::is_symlink(status)) {
    return std::unexpected(
        CopyError::io(IoError::invalid_input("the game folder is a link; it could lead outside the instance")));
  }
  Counted copied;
  if (progress) {
    copied.progress = &progress;
    copied.total = measure(source, true, include_worlds);
    progress(0, copied.total);
  }
  if (auto done = walk(source, destination, true, include_worlds, is_cancelled, copied); !done) {
    return std::unexpected(done.error());
  }
  return copied.files;
}

}  // namespace tervane_core::instances
