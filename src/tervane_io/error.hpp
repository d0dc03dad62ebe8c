#pragma once
// A failed file operation: what was being done, to which path, and the system's error. Callers
// turn it into their own error type; `message()` is for those that show it as it stands.

#include <filesystem>
#include <string>
#include <system_error>

namespace tervane_io {

struct Error {
  std::string operation;  // "open", "read", "create temporary file", ...
  std::filesystem::path path;
  std::error_code code;
  // Replaces the system's text when no error code tells what went wrong.
  std::string detail;

  // The system's text for `code`, or `detail`.
  std::string reason() const;
  // "failed to {operation} {path}: {reason}".
  std::string message() const;
};

// `errno` as an error code.
[[nodiscard]] std::error_code last_error() noexcept;

}  // namespace tervane_io
