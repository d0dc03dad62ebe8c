// Unpacking a downloaded Java archive (a GraalVM JDK: zip on Windows, tar.gz elsewhere) into a
// staging folder, with the archive's one top-level folder removed.
//
//   if (auto done = archive::unpack(file, /*zip=*/false, staging); !done)
//     return fail(done.error().message());  // "refused ../x in the Java archive", ...
//
// Nothing may land or point outside the destination: entry paths that are absolute or hold
// ".." refuse the archive, tar files are written with libarchive's secure options (never
// through a link already on disk, never to a path with ".."), symbolic links must stay inside
// by their text and, once all is unpacked, by where they really lead. Zip links are not made.
// The first failure ends the unpacking; what was written stays for the caller to remove.
// Blocking: run it off the UI thread.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tervane_core::java::archive {

class ArchiveError {
 public:
  ArchiveError(std::error_code code, std::string text) : code_(code), text_(std::move(text)) {}
  std::error_code code() const noexcept { return code_; }
  const std::string& message() const noexcept { return text_; }

 private:
  std::error_code code_;
  std::string text_;
};

// "refused {what} in the Java archive", as invalid data.
ArchiveError refused(std::string_view what);

// The path under the destination for an entry path: the names after the first; none for the
// top folder itself (or nothing); a refusal for a root or "..".
std::expected<std::optional<std::filesystem::path>, ArchiveError> inner_path(std::string_view entry_path);

// The components of a path joined by "/" ("." inside and doubled separators dropped).
std::string slashed(std::string_view path);

std::expected<void, ArchiveError> unpack(const std::filesystem::path& archive_file, bool zip,
                                         const std::filesystem::path& destination);

}  // namespace tervane_core::java::archive
