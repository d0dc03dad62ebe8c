// File-system questions and clean-ups whose failure reads as "no" or is let go: for paths that
// are checked again later, or left-overs removed on a best-effort basis.
//
//   if (!tervane_io::quiet::entry_exists(folder)) ...;
//   tervane_io::quiet::remove_all(staging);
#pragma once

#include <filesystem>
#include <system_error>

namespace tervane_io::quiet {

// Whether anything is at `path`, a dangling link included.
inline bool entry_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline bool regular_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

inline void remove_all(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace tervane_io::quiet
