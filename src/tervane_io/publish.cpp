/*
 * Replaces files by rename, in two ways. A caller that fills the file itself takes a uniquely
 * named temporary from `create_temporary_sibling` and hands its path to `publish`;
 * `write_and_publish` does the whole write at a temporary name the caller fixes, then ends in
 * `publish` too. The order in both is data flush, rename, folder flush, and a failure that counts
 * ends the work with an Error naming the step and the path.
 */
#include "tervane_io/publish.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_io {
namespace fs = std::filesystem;
namespace {

constexpr int temporary_tries = 128;

// Keeps names apart between calls and threads of one process, as the pid does between processes.
// It restarts at 0 with the program, so a file left by an earlier process with the same pid can
// hold a name; the retry loop steps past it.
std::atomic<std::uint64_t> temporary_file_sequence{0};

}  // namespace

std::string destination_file_name(const fs::path& destination) {
  const auto name = destination.filename().native();
  if (name.empty() || name == "." || name == ".." || !tervane_text::is_valid_utf8(name)) return "download";
  return name;
}

fs::path destination_folder(const fs::path& destination) {
  // parent_path() of `/` is `/` itself, so a root is caught first; `mods/a.jar` gives `mods`.
  if (!destination.has_relative_path()) return {};
  return destination.parent_path();
}

std::expected<TemporaryFile, Error> create_temporary_sibling(const fs::path& destination, MissingFolder missing) {
  const fs::path folder = destination_folder(destination);
  std::error_code code;
  if (!folder.empty() && missing == MissingFolder::Create) fs::create_directories(folder, code);
  // `code` stays clear when no folder is to be made; a missing one then fails at the open below.
  if (code) return std::unexpected(Error{"create destination directory", folder, code, {}});
  const std::string name = destination_file_name(destination);
  for (int i = 0; i < temporary_tries; ++i) {
    const auto sequence = temporary_file_sequence.fetch_add(1);
    const fs::path path =
        folder / ("." + name + ".tervane." + std::to_string(::getpid()) + "." + std::to_string(sequence) + ".part");
    // O_EXCL checks for the name and creates the file in one step, so two creators cannot both get
    // it.
    auto created = Descriptor::open(path, O_WRONLY | O_CREAT | O_EXCL);
    if (created) return TemporaryFile{path, OutputFile(std::move(*created))};
    if (created.error() == std::errc::file_exists) continue;
    return std::unexpected(Error{"create temporary file", path, created.error(), {}});
  }
  return std::unexpected(Error{"create unique temporary file", destination,
                               std::make_error_code(std::errc::file_exists), "temporary name space exhausted"});
}

std::expected<void, Error> publish(const fs::path& temporary, const fs::path& destination,
                                   const PublishOptions& options) {
  if (options.flush_data) {
    // fdatasync acts on the file, not the descriptor, so bytes written through another descriptor
    // are flushed too.
    auto file = Descriptor::open(temporary, O_WRONLY);
    if (!file) return std::unexpected(Error{"flush", temporary, file.error(), {}});
    while (::fdatasync(file->get()) != 0) {
      if (errno != EINTR) return std::unexpected(Error{"flush", temporary, last_error(), {}});
    }
    if (auto error = file->close()) return std::unexpected(Error{"flush", temporary, error, {}});
    detail::note(FlushStep::Data, temporary);
  }
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    return std::unexpected(Error{"publish verified file", destination, last_error(), {}});
  }
  detail::note(FlushStep::Rename, destination);
  if (options.flush_folder != FolderFlush::None) {
    const fs::path folder = destination_folder(destination);
    // The rename is a change to the folder, so flushing the file alone would not make it durable.
    if (auto error = sync_folder(folder); error && options.flush_folder == FolderFlush::Required) {
      return std::unexpected(Error{"flush", folder, error, {}});
    }
  }
  return {};
}

std::expected<void, Error> write_and_publish(const fs::path& destination, std::span<const std::uint8_t> bytes,
                                             const fs::path& temporary, const PublishOptions& options) {
  // Without a folder flush, `create_new` below makes the missing folders.
  if (options.flush_folder != FolderFlush::None) {
    const fs::path folder = destination_folder(temporary);
    std::error_code flush_failure;
    if (auto error = create_folders_durably(folder, flush_failure)) {
      return std::unexpected(Error{"create destination directory", folder, error, {}});
    }
    if (flush_failure && options.flush_folder == FolderFlush::Required) {
      return std::unexpected(Error{"flush", folder, flush_failure, {}});
    }
  }
  {
    // The temporary's name is fixed, and the folder may be one the game and its mods write: a
    // link left at that name must be replaced, not written through. A folder there stays in the
    // way, as opening it for writing would have it.
    std::error_code ignored;
    // symlink_status looks at the link itself: a link to a folder does not count as a folder, and
    // a dangling one still exists.
    const auto left = fs::symlink_status(temporary, ignored);
    if (fs::is_directory(left))
      return std::unexpected(Error{"create", temporary, std::make_error_code(std::errc::is_a_directory), {}});
    // A failed removal can be ignored, as `create_new` refuses a name that is still taken.
    if (fs::exists(left)) fs::remove(temporary, ignored);
    auto out = OutputFile::create_new(temporary);
    if (!out) return std::unexpected(Error{"create", temporary, out.error(), {}});
    if (auto error = out->write_all(bytes)) return std::unexpected(Error{"write", temporary, error, {}});
    // Flushing while the file is open spares publication an open of its own.
    if (options.flush_data) {
      if (auto error = out->sync()) return std::unexpected(Error{"flush", temporary, error, {}});
      detail::note(FlushStep::Data, temporary);
    }
    // Closed by hand because the destructor could not report a late write error.
    if (auto error = out->close()) return std::unexpected(Error{"write", temporary, error, {}});
  }
  PublishOptions rest = options;
  // The bytes were flushed above if that was asked for; left set, this would make `publish` open
  // and flush them again.
  rest.flush_data = false;
  return publish(temporary, destination, rest);
}

std::expected<void, Error> write_and_publish(const fs::path& destination, std::string_view bytes,
                                             const fs::path& temporary, const PublishOptions& options) {
  return write_and_publish(destination, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           temporary, options);
}

}  // namespace tervane_io
