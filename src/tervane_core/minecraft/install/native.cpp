/*
 * Builds a complete new natives folder beside the current one and then puts it in place, so the
 * live folder is never written into. NativePublisher::publish handles the empty list and turns
 * exceptions into errors; publish_native_blocking creates the staging folder, has one Extraction
 * fill it bundle by bundle, and swaps the folders. The Extraction carries its entry count,
 * expanded bytes and written names from bundle to bundle, so the limits apply to the publication
 * as a whole. The natives folder is touched only after every bundle has succeeded.
 */
#include "tervane_core/minecraft/install/native.hpp"

#include <array>
#include <exception>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/minecraft/install/files.hpp"
#include "tervane_io/output_file.hpp"

namespace tervane_core::minecraft::install {
namespace fs = std::filesystem;

namespace {

// File type bits of a Unix mode, in octal: 0100755 masked gives 0100000, a regular file.
constexpr std::uint32_t type_mask = 0170000;
constexpr std::uint32_t type_directory = 0040000;
constexpr std::uint32_t type_regular = 0100000;

namespace zip = tervane_archive::zip;

// The entry's relative path, or none when the name is unsafe.
std::optional<std::string> entry_relative(std::string_view name) {
  // A lone "/" would be empty once its trailing slash is removed, leaving no path below the
  // staging folder.
  if (name.empty() || name == "/") return std::nullopt;
  // The length is given because the list starts with a NUL; built from the pointer alone, the view
  // would be empty and nothing would be refused. Backslash and colon have a meaning in Windows
  // paths.
  if (name.find_first_of(std::string_view("\0\\:", 3)) != std::string_view::npos) return std::nullopt;
  std::string_view rest = name;
  // One slash marks a folder entry and is dropped: "a/b/" becomes "a/b". Whatever remains is left
  // to the path validation.
  if (rest.back() == '/') rest.remove_suffix(1);
  if (!validate_protocol_path(rest)) return std::nullopt;
  return std::string(rest);
}

// Unpacks bundles into one staging folder. It keeps references to the folder, the limits and the
// token, which must outlive it. After an error the folder is partly filled and the object must not
// be used further; the caller discards the folder.
class Extraction {
 public:
  Extraction(const fs::path& staging, const ArchiveLimits& limits, const tervane_transfer::CancellationToken& token)
      : staging_(staging), limits_(limits), token_(token) {}

  std::expected<void, NativeError> bundle(const NativeBundle& bundle) {
    const fs::path& archive_path = bundle.path;
    std::error_code error;
    if (!fs::exists(archive_path, error)) {
      // A missing file is not an error to fs::exists, so one is supplied to give the message a
      // cause.
      if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
      return std::unexpected(native_fs_error(archive_path, error));
    }
    auto archive = zip::Reader::open(archive_path);
    if (!archive) {
      // An error with a system code is a failure to reach the file; without one, the content is at
      // fault.
      if (archive.error().code) return std::unexpected(NativeError::filesystem(archive_path, archive.error().text));
      return std::unexpected(NativeError::read(archive_path, archive.error().text));
    }
    const std::uint64_t entries = archive->count();
    // The sum sticks at the maximum instead of wrapping to a small number that would pass the
    // limit. With a limit of 65,536, bundles of 40,000 and 30,000 entries fail at the second,
    // before any of its entries is unpacked.
    entries_ = entries > UINT64_MAX - entries_ ? UINT64_MAX : entries_ + entries;
    if (entries_ > limits_.max_entries)
      return std::unexpected(
          NativeError::limit_exceeded(archive_path, fmt::format("more than {} entries", limits_.max_entries)));
    for (std::uint64_t index = 0; index < entries; ++index) {
      // Checked between entries, so an entry already being copied is finished first.
      if (token_.is_cancelled()) return std::unexpected(NativeError::cancelled());
      if (auto done = entry(*archive, archive_path, bundle, index); !done) return done;
    }
    return {};
  }

  std::uint64_t files() const { return written_.size(); }

 private:
  std::expected<void, NativeError> entry(const zip::Reader& archive, const fs::path& archive_path,
                                         const NativeBundle& bundle, std::uint64_t index) {
    auto info = archive.entry(index);
    if (!info) return std::unexpected(NativeError::read(archive_path, info.error().text));
    if (info->encrypted)
      return std::unexpected(NativeError::read(archive_path, fmt::format("entry {} is encrypted", quoted(info->name))));
    auto data = archive.open_entry(index);
    if (!data) return std::unexpected(NativeError::read(archive_path, data.error().text));
    // UTF-8 when valid, otherwise read as code page 437.
    const std::string& name = info->name;
    // The name and type checks come before the exclusions, so a bad entry fails the bundle even
    // under an excluded prefix.
    auto relative = entry_relative(name);
    if (!relative) return std::unexpected(NativeError::unsafe_path(name, archive_path));
    const bool directory = name.back() == '/';
    if (info->host == zip::HostSystem::Unix) {
      // A Unix host stores the mode in the upper 16 bits. Type 0 means none was recorded and is
      // accepted. Otherwise it must agree with the name: a link, 0120777, masks to 0120000 and is
      // refused, as is a folder type without a trailing slash.
      const std::uint32_t type = (info->external_attributes >> 16) & type_mask;
      if (type != 0 && type != (directory ? type_directory : type_regular))
        return std::unexpected(NativeError::unsupported_entry(name, archive_path));
    }
    // Excluded entries have counted towards the entry limit but add nothing to the expanded size.
    for (const auto& prefix : bundle.exclusions)
      if (name.starts_with(prefix)) return {};
    const fs::path target = staging_ / *relative;
    std::error_code error;
    if (directory) {
      fs::create_directories(target, error);
      if (error) return std::unexpected(native_fs_error(target, error));
      return {};
    }
    const std::uint64_t size = info->size;
    if (size > limits_.max_entry_bytes)
      return std::unexpected(
          NativeError::limit_exceeded(archive_path, fmt::format("entry {} is {} bytes", quoted(name), size)));
    // Compared by subtraction so that the sum on the next check cannot wrap. Reaching the limit
    // exactly is allowed; one byte more is not.
    if (size > UINT64_MAX - expanded_)
      return std::unexpected(NativeError::limit_exceeded(archive_path, "expanded size overflowed"));
    if (expanded_ + size > limits_.max_expanded_bytes)
      return std::unexpected(NativeError::limit_exceeded(
          archive_path, fmt::format("expanded content exceeds {} bytes", limits_.max_expanded_bytes)));
    // The declared size is charged before writing, and a path written twice is charged twice.
    expanded_ += size;
    // An archive need not list the folders its files are in.
    fs::create_directories(target.parent_path(), error);
    if (error) return std::unexpected(native_fs_error(target.parent_path(), error));
    // A folder entry may have claimed this path earlier; a file replaces only a file.
    auto out = tervane_io::OutputFile::open(target, true);
    if (!out) return std::unexpected(native_fs_error(target, out.error()));
    // At most one byte past the declared size is read, enough to catch an archive that lies.
    std::uint64_t written = 0;
    // For a declared size of 10 the first read asks for 11 bytes. An honest entry gives 10, then
    // the request for one more gives 0 and ends the loop; a longer one reaches 11 and fails the
    // comparison below.
    while (written <= size) {
      const std::uint64_t want = std::min<std::uint64_t>(buffer_.size(), size + 1 - written);
      const auto got = data->read(std::span(buffer_.data(), static_cast<std::size_t>(want)));
      if (!got) return std::unexpected(NativeError::filesystem(target, got.error().text));
      if (*got == 0) break;
      if (auto failed = out->write_all(std::span<const std::uint8_t>(buffer_.data(), *got)))
        return std::unexpected(native_fs_error(target, failed));
      written += *got;
    }
    // Closed explicitly so that an error at this point is reported rather than lost.
    if (auto failed = out->close()) return std::unexpected(native_fs_error(target, failed));
    if (written != size)
      return std::unexpected(NativeError::read(
          archive_path, fmt::format("entry {} produced {} bytes, expected {}", quoted(name), written, size)));
    // "a//b" and "a/./b" name the file "a/b" names.
    written_.insert(fs::path(*relative).lexically_normal().generic_string());
    return {};
  }

  const fs::path& staging_;
  const ArchiveLimits& limits_;
  const tervane_transfer::CancellationToken& token_;
  std::uint64_t entries_ = 0;
  std::uint64_t expanded_ = 0;
  std::set<std::string> written_;
  std::array<std::uint8_t, 65'536> buffer_{};
};

}  // namespace

NativeError native_fs_error(const fs::path& path, std::error_code error) {
  return NativeError::filesystem(path, error.message());
}

std::expected<NativePublication, NativeError> publish_native_blocking(
    const std::vector<NativeBundle>& bundles, const fs::path& natives, const ArchiveLimits& limits,
    const tervane_transfer::CancellationToken& token) {
  if (limits.max_entries == 0 || limits.max_entry_bytes == 0 || limits.max_expanded_bytes == 0)
    return std::unexpected(NativeError::limits_not_positive());
  if (token.is_cancelled()) return std::unexpected(NativeError::cancelled());
  // A bare name such as "natives" has no parent part; its siblings then belong in the current
  // folder.
  const fs::path parent = natives.has_parent_path() ? natives.parent_path() : fs::path(".");
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) return std::unexpected(native_fs_error(parent, error));
  // Staging and backup are siblings of the target because a rename works only within one file
  // system.
  const fs::path staging = unique_sibling(natives, "stage");
  const fs::path backup = unique_sibling(natives, "backup");
  fs::create_directory(staging, error);
  if (error) return std::unexpected(native_fs_error(staging, error));

  // Clean-up errors are ignored so that the caller gets the error that caused the clean-up.
  auto discard = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };
  // On the heap because the object contains a 64 KiB buffer.
  auto extraction = std::make_unique<Extraction>(staging, limits, token);
  for (const auto& bundle : bundles) {
    if (auto done = extraction->bundle(bundle); !done) {
      discard();
      return std::unexpected(done.error());
    }
  }
  // The last point at which cancellation counts; from here the swap runs to its end.
  if (token.is_cancelled()) {
    discard();
    return std::unexpected(NativeError::cancelled());
  }
  bool moved = false;
  if (fs::exists(natives, error)) {
    // One exchange keeps a natives folder in place throughout: a kill between two renames would
    // leave none, and a game that cannot start.
    auto exchanged = exchange_paths(staging, natives);
    if (!exchanged) {
      discard();
      return std::unexpected(native_fs_error(natives, exchanged.error()));
    }
    // After an exchange the staging path holds the old natives, so removing it deletes the old
    // set. A false result falls through to the two renames below.
    if (*exchanged) {
      if (auto failed = remove_any_path(staging)) return std::unexpected(native_fs_error(staging, failed));
      return NativePublication{extraction->files()};
    }
    fs::rename(natives, backup, error);
    if (error) {
      discard();
      return std::unexpected(native_fs_error(natives, error));
    }
    // Remembers that the old folder sits at the backup path, to be put back if the next rename
    // fails and deleted if it succeeds.
    moved = true;
  }
  fs::rename(staging, natives, error);
  if (error) {
    std::error_code ignored;
    if (moved) fs::rename(backup, natives, ignored);
    discard();
    return std::unexpected(native_fs_error(natives, error));
  }
  if (moved) {
    if (auto failed = remove_any_path(backup)) return std::unexpected(native_fs_error(backup, failed));
  }
  return NativePublication{extraction->files()};
}

std::expected<NativePublication, NativeError> NativePublisher::publish(
    const std::vector<NativeBundle>& bundles, const fs::path& natives,
    const tervane_transfer::CancellationToken& token) const {
  if (bundles.empty()) return NativePublication{};
  // Exceptions, for instance from a failed allocation, become an error value, so callers have one
  // way of failing to handle.
  try {
    return publish_native_blocking(bundles, natives, limits_, token);
  } catch (const std::exception& failure) {
    return std::unexpected(NativeError::worker(failure.what()));
  }
}

}  // namespace tervane_core::minecraft::install
