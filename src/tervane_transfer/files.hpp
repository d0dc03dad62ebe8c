#pragma once
// The file work of a download: digests, verification of a file against what a request expects,
// temporary siblings of a destination, and publication of a verified file in one step: a
// rename, or the first name of an unnamed file. A download never writes its destination
// directly; `publish_temporary` and `publish_unnamed_file` are the only steps that change it.
//
//   auto temp = create_temporary_sibling(destination);    // ".a.jar.tervane.<pid>.<n>.part"
//   ... write and verify temp->path ...
//   if (auto published = publish_temporary(temp->path, destination); !published) ...
//
//   auto file = create_unnamed_file(part);                 // no name until it is published
//   ... write and verify *file ...
//   if (auto published = publish_unnamed_file(std::move(*file), part, destination, "sync partial download"); ...

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

// An incremental SHA-1 or SHA-256, chosen by the digest it will be compared with.
class ContentHasher {
 public:
  static ContentHasher for_digest(const ContentDigest& digest);
  static ContentHasher for_kind(ContentDigest::Kind kind);

  void update(std::span<const std::uint8_t> bytes) { hasher_.update(bytes); }
  void update(std::string_view bytes) { hasher_.update(bytes); }
  // Lower-case hex: 40 digits for SHA-1, 64 for SHA-256. Ends the hash.
  std::string finish_hex() && { return std::move(hasher_).finish_hex(); }
  tervane_io::Hasher& hasher() { return hasher_; }

 private:
  explicit ContentHasher(tervane_io::Hasher hasher) : hasher_(std::move(hasher)) {}
  tervane_io::Hasher hasher_;
};

using tervane_io::encode_lower_hex;

// "failed to {operation} {path}: {the I/O error's text}".
TransferError file_system_error(std::string operation, std::filesystem::path path, const std::error_code& error);
// The same for a failure of the I/O library.
TransferError file_system_error(const tervane_io::Error& error);

using tervane_io::OutputFile;

// How many bytes a download writes before it asks for them to go to disk (`start_writeback`).
inline constexpr std::uint64_t writeback_step = 8 * 1024 * 1024;

using tervane_io::TemporaryFile;

// The longest name of a folder entry on the systems the launcher writes to, in bytes.
inline constexpr std::size_t longest_file_name = 255;

// `name` when it has at most `room` bytes; else its first bytes (whole letters), "." and 16 hex
// digits of its SHA-256, `room` bytes or fewer, so long names that share a beginning stay apart.
std::string name_within(std::string_view name, std::size_t room);

// A new, uniquely named file ".{name}.tervane.{pid}.{n}.part" beside the destination (its
// folder is created when missing); a name too long for that is cut short by `name_within`.
[[nodiscard]] std::expected<TemporaryFile, TransferError> create_temporary_sibling(
    const std::filesystem::path& destination);

// Whether a regular file is at `path` with the expected size and digest; a missing file is
// `false`, a file that cannot be inspected or read an error.
[[nodiscard]] std::expected<bool, TransferError> verify_file(const std::filesystem::path& path,
                                                             std::optional<std::uint64_t> expected_size,
                                                             const std::optional<ContentDigest>& expected_digest);

// Renames the verified temporary over the destination in one step. A folder standing at the
// destination is replaced too: moved aside, replaced by the file, then removed with its content
// (put back when the file cannot take its place). What of it cannot be removed stays behind
// under a hidden name and does not fail the publication.
[[nodiscard]] std::expected<void, TransferError> publish_temporary(const std::filesystem::path& temporary,
                                                                   const std::filesystem::path& destination);

// A download's file without a name (O_TMPFILE) in the folder of `beside`, which is created when
// missing: it appears under a name only once its bytes are verified, and no name is made and
// renamed away for each file. Nothing where the system cannot make one; the caller then writes
// a named file.
[[nodiscard]] std::optional<OutputFile> create_unnamed_file(const std::filesystem::path& beside);

// Gives the unnamed `file` the name `path`, replacing a file there; where the system refuses to
// link it, a copy of its bytes takes the name.
[[nodiscard]] std::error_code name_unnamed_file(const OutputFile& file, const std::filesystem::path& path);

// Closes the verified unnamed `file` and publishes it at `destination`: given the destination's
// name where nothing is there yet, else named `temporary` and renamed over the destination as
// `publish_temporary` does. `closing` names the operation of a failed close.
[[nodiscard]] std::expected<void, TransferError> publish_unnamed_file(OutputFile file,
                                                                      const std::filesystem::path& temporary,
                                                                      const std::filesystem::path& destination,
                                                                      const std::string& closing);

// Copies a cache candidate to a temporary sibling of the destination, verifies the copy and
// publishes it; the temporary is deleted on every failure.
[[nodiscard]] std::expected<void, TransferError> copy_verified_candidate(
    const std::filesystem::path& candidate, const std::filesystem::path& destination,
    std::optional<std::uint64_t> expected_size, const std::optional<ContentDigest>& expected_digest);

using tervane_io::destination_file_name;
using tervane_io::destination_folder;

}  // namespace tervane_transfer
