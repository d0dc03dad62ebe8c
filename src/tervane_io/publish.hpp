#pragma once
// Publication of a file by one rename: the new content is written to a temporary beside the
// destination and renamed over it, so readers see the old file or the new one, never a part.
//
//   auto temp = create_temporary_sibling(destination);   // ".a.jar.tervane.<pid>.<n>.part"
//   ... write temp->file, verify temp->path ...
//   publish(temp->path, destination, {.flush_data = true, .flush_folder = FolderFlush::BestEffort});
//
//   write_and_publish(settings, text, settings_tmp, durable);   // the whole write in one call

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "tervane_io/error.hpp"
#include "tervane_io/output_file.hpp"

namespace tervane_io {

enum class FolderFlush : std::uint8_t {
  None,        // the rename may be lost by a power cut right after it
  BestEffort,  // flushed; a failed flush does not fail the publication
  Required,    // a failed flush fails the publication (the file is in place all the same)
};

struct PublishOptions {
  // Flush the temporary's bytes to disk before the rename, so a power cut cannot leave an
  // empty or short file under the destination's name. Needless when the writer already did.
  bool flush_data = false;
  FolderFlush flush_folder = FolderFlush::None;
};

// Flushes the data and then the folder: a save that must survive a power cut.
inline constexpr PublishOptions durable{.flush_data = true, .flush_folder = FolderFlush::BestEffort};

struct TemporaryFile {
  std::filesystem::path path;
  OutputFile file;
};

// The destination's file name for names derived from it, or "download" when it has none or it
// is not valid UTF-8.
std::string destination_file_name(const std::filesystem::path& destination);
// The folder a destination lives in; empty (the current folder) for a bare name or a root.
std::filesystem::path destination_folder(const std::filesystem::path& destination);

// What a temporary does about a destination folder that is not there: made, or (a folder the
// player chose, gone since) an error.
enum class MissingFolder : std::uint8_t { Create, Fail };

// A new, uniquely named file ".{name}.tervane.{pid}.{n}.part" beside the destination.
[[nodiscard]] std::expected<TemporaryFile, Error> create_temporary_sibling(
    const std::filesystem::path& destination, MissingFolder missing = MissingFolder::Create);

// Renames `temporary` over `destination` in one step. The operation of a failure is "publish
// verified file" for the rename, "flush" for the data or the folder.
[[nodiscard]] std::expected<void, Error> publish(const std::filesystem::path& temporary,
                                                 const std::filesystem::path& destination,
                                                 const PublishOptions& options = {});

// Writes `bytes` to a new file at `temporary` (a file or link left at that name is removed
// first, a folder there fails; parent folders are created), closes it and publishes it over
// `destination`.
// The temporary is left behind on failure, as the next write replaces it.
// With a folder flush, the folders it creates are made durable too (`create_folders_durably`).
[[nodiscard]] std::expected<void, Error> write_and_publish(const std::filesystem::path& destination,
                                                           std::span<const std::uint8_t> bytes,
                                                           const std::filesystem::path& temporary,
                                                           const PublishOptions& options = {});
[[nodiscard]] std::expected<void, Error> write_and_publish(const std::filesystem::path& destination,
                                                           std::string_view bytes,
                                                           const std::filesystem::path& temporary,
                                                           const PublishOptions& options = {});

}  // namespace tervane_io
