/*
 * Unpacks a tar or zip archive into a folder, dropping the first name of each entry path and
 * refusing paths that would leave the folder. The public entry point creates and resolves the
 * destination, then hands it to the tar or the zip branch; both map entry names through the same
 * path function. The tar branch writes through the archive library and judges its symbolic links
 * again at the end, while the zip branch writes files itself and skips links. Failures of the
 * library, the system and the path checks all become one error type with a code and a text.
 */
#include "tervane_core/java/downloads/archive.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_archive/tar.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/java/downloads/distribution.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java::archive {

namespace fs = std::filesystem;

namespace {

std::error_code invalid_data() { return std::make_error_code(std::errc::invalid_argument); }

// A failure of the archive library: the system's error when there was one, else invalid data.
ArchiveError library_error(std::error_code code, std::string text) {
  // A zero error code tests as false, so an error that carries only a text still gets a code that
  // callers see as a failure.
  return ArchiveError(code ? code : invalid_data(), std::move(text));
}
ArchiveError tar_failure(const tervane_archive::tar::TarError& error) { return library_error(error.code, error.text); }
ArchiveError zip_failure(const tervane_archive::zip::ZipError& error) { return library_error(error.code, error.text); }

ArchiveError file_error(const fs::path& path, std::error_code code) {
  return ArchiveError(code, fmt::format("{}: {}", display(path), code.message()));
}

// Must be called straight after the failed system call, before another call can change errno.
std::error_code last_error() { return {errno, std::system_category()}; }

// The parts of a path split at "/": a leading root as "/", names, "." only at the start, "..".
std::vector<std::string_view> components(std::string_view path) {
  // The parts are views into the given path and must not outlive it. "./a//b/" gives ".", "a",
  // "b", and "/a/./b" gives "/", "a", "b".
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.emplace_back("/");
  std::size_t at = 0;
  bool first = true;
  // Runs up to and including the end, where the last part is cut; the step past the slash then
  // ends the loop. Empty parts from doubled or trailing slashes are dropped.
  while (at <= path.size()) {
    auto slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    auto part = path.substr(at, slash - at);
    if (!part.empty() && (part != "." || (first && !path.starts_with('/')))) parts.push_back(part);
    if (!part.empty()) first = false;
    at = slash + 1;
  }
  return parts;
}

// Compares whole path components, so "/x/staging2" is not inside "/x/staging", though the text
// begins the same. The root itself counts as inside. Nothing is resolved here, so both paths must
// already be canonical.
bool inside(const fs::path& path, const fs::path& root) {
  auto [stop, _] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return stop == root.end();
}

// A hard link becomes an independent copy of the file it names, written like any file.
std::expected<void, ArchiveError> copy_file(tervane_archive::tar::DiskWriter& disk, const fs::path& root,
                                            const fs::path& source, const fs::path& target) {
  std::error_code error;
  // Resolves links first, so that a source reached through a link is judged by where it really
  // lies. A path that does not exist passes this step and is turned down by the status checks
  // below.
  auto real = fs::weakly_canonical(source, error);
  if (error) return std::unexpected(file_error(source, error));
  if (!inside(real, root)) return std::unexpected(refused(display(source)));
  auto status = fs::status(real, error);
  if (error) return std::unexpected(file_error(source, error));
  if (!fs::is_regular_file(status))
    return std::unexpected(file_error(source, std::make_error_code(std::errc::invalid_argument)));
  // Only the nine permission bits are kept; set-user-ID and the like are dropped.
  auto copied = disk.copy_file(real, target, static_cast<std::uint32_t>(status.permissions()) & 0777);
  if (!copied) return std::unexpected(tar_failure(copied.error()));
  return {};
}

std::expected<void, ArchiveError> unpack_tar(const fs::path& file, const fs::path& root) {
  namespace tar = tervane_archive::tar;
  auto in = tar::Reader::open(file);
  if (!in) return std::unexpected(tar_failure(in.error()));
  // Files keep the permission bits of their header; folders get the usual ones.
  auto files = tar::DiskWriter::create(true);
  if (!files) return std::unexpected(tar_failure(files.error()));
  auto folders = tar::DiskWriter::create(false);
  if (!folders) return std::unexpected(tar_failure(folders.error()));
  struct Made {
    fs::path link;
    std::string target;
  };
  // Links made so far, kept with their text so that a later refusal can name it.
  std::vector<Made> links;

  // A function of its own, so that each early return still passes through the link check after it.
  auto entries = [&]() -> std::expected<void, ArchiveError> {
    while (true) {
      auto next = in->next();
      if (!next) return std::unexpected(tar_failure(next.error()));
      // An empty result, unlike an error, is the normal end of the archive.
      if (!*next) break;
      const tar::Entry& entry = **next;
      auto inner = inner_path(entry.path);
      if (!inner) return std::unexpected(inner.error());
      // The top folder itself, or a file beside it, has no place under the destination and is
      // skipped.
      if (!*inner) continue;
      const fs::path out = root / **inner;

      switch (entry.type) {
        case tar::EntryType::HardLink: {
          if (entry.link.empty()) return std::unexpected(refused("a link without a target"));
          // A hard link names its target by archive path, so the same mapping applies:
          // "jdk-21/bin/java" becomes "bin/java" under the root. The target must come earlier in
          // the archive, since it is copied at once.
          auto source = inner_path(entry.link);
          if (!source) return std::unexpected(source.error());
          // Skipping is no answer here: the link would have nothing to copy.
          if (!*source) return std::unexpected(refused(entry.link));
          if (auto done = copy_file(*files, root, root / **source, out); !done) return done;
          break;
        }
        case tar::EntryType::File: {
          if (auto done = files->write_file(*in, out, entry.permissions & 0777); !done)
            return std::unexpected(tar_failure(done.error()));
          break;
        }
        case tar::EntryType::Folder: {
          if (auto done = folders->write_folder(out, 0777); !done) return std::unexpected(tar_failure(done.error()));
          break;
        }
        case tar::EntryType::SymbolicLink: {
          if (entry.link.empty()) return std::unexpected(refused("a link without a target"));
          const std::string_view text(entry.link);
          // The text is judged from the link's own place, after the top folder is dropped: "lib/x"
          // with "../../evil" climbs one level too far. The link is then written with its text
          // unchanged.
          if (text.starts_with('/') || !link_stays_inside(slashed((*inner)->native()), slashed(text)))
            return std::unexpected(refused(text));
          if (auto done = files->write_symbolic_link(out, text); !done)
            return std::unexpected(tar_failure(done.error()));
          links.push_back({out, std::string(text)});
          break;
        }
        case tar::EntryType::Other: break;  // devices, pipes and the like have no place in a Java home
      }
    }
    return {};
  };
  auto done = entries();
  // Each link stays inside by its own text, but a chain of links can still lead out
  // ("b" -> "a/.." where "a" -> ".."): judge where every link really leads, now that all exist,
  // and take away those that lead out, also when the unpacking failed half-way.
  std::optional<ArchiveError> escape;
  for (const auto& made : links) {
    std::error_code error;
    auto real = fs::weakly_canonical(made.link, error);
    // A link whose end cannot be worked out is treated like one that leads out. Only the first
    // refusal is reported, but the loop goes on so that the other links are judged too.
    if (error || !inside(real, root)) {
      fs::remove(made.link, error);
      if (!escape) escape = refused(made.target);
    }
  }
  // The error that stopped the unpacking comes before an escape found afterwards.
  if (!done) return done;
  if (escape) return std::unexpected(*escape);
  return {};
}

// The reader's own check: no root, and never above the folder it is unpacked into.
bool enclosed(std::string_view name) {
  if (name.starts_with('/')) return false;
  // The number of folders below the start. "jdk/../../evil" runs 1, 0, -1 and is refused, while
  // "jdk/../evil" never drops below 0 and passes here; inner_path refuses it later for its "..".
  long depth = 0;
  for (auto part : components(name)) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != ".") {
      ++depth;
    }
  }
  return true;
}

std::expected<void, ArchiveError> unpack_zip(const fs::path& file, const fs::path& root) {
  namespace zip = tervane_archive::zip;
  auto archive = zip::Reader::open(file);
  if (!archive) return std::unexpected(zip_failure(archive.error()));
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (std::uint64_t index = 0; index < archive->count(); ++index) {
    auto info = archive->entry(index);
    if (!info) return std::unexpected(zip_failure(info.error()));
    const std::string_view name(info->name);
    if (!enclosed(name)) return std::unexpected(refused(name));
    auto inner = inner_path(name);
    if (!inner) return std::unexpected(inner.error());
    if (!*inner) continue;
    const fs::path out = root / **inner;
    std::error_code error;
    // Zip entries mark a folder by the end of its name, so there is no content to read.
    if (name.ends_with('/') || name.ends_with('\\')) {
      fs::create_directories(out, error);
      if (error) return std::unexpected(file_error(out, error));
      continue;
    }
    const auto mode = zip::unix_mode(*info);
    // The upper mode bits hold the file type: 0120777 masked gives 0120000, a symbolic link. It is
    // skipped before anything is created for it.
    if (mode && (*mode & 0170000) == 0120000) continue;
    // An archive may list a file without listing its folder.
    fs::create_directories(out.parent_path(), error);
    if (error) return std::unexpected(file_error(out.parent_path(), error));

    auto entry = archive->open_entry(index);
    if (!entry) return std::unexpected(zip_failure(entry.error()));
    // O_NOFOLLOW makes the open fail if the last name is already a symbolic link. A second entry
    // with the same name replaces the content of the first.
    auto target = tervane_io::Descriptor::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (!target) return std::unexpected(file_error(out, target.error()));
    while (true) {
      auto got = entry->read(buffer);
      if (!got) return std::unexpected(zip_failure(got.error()));
      if (*got == 0) break;
      // A write may take fewer bytes than asked, so it goes on from where it stopped; an
      // interrupted one is tried again.
      for (std::size_t written = 0; written < *got;) {
        auto n = ::write(target->get(), buffer.data() + written, *got - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(file_error(out, last_error()));
        written += static_cast<std::size_t>(n);
      }
    }
    // Set on the open file, so the umask does not reduce it. Entries without a Unix mode keep what
    // the open gave them.
    if (mode && ::fchmod(target->get(), *mode & 0777) != 0) return std::unexpected(file_error(out, last_error()));
    // Some file systems report a failed write only on closing, so the result counts.
    if (auto closed = target->close()) return std::unexpected(file_error(out, closed));
  }
  return {};
}

}  // namespace

ArchiveError refused(std::string_view what) {
  return ArchiveError(invalid_data(), fmt::format("refused {} in the Java archive", what));
}

std::expected<std::optional<fs::path>, ArchiveError> inner_path(std::string_view entry_path) {
  std::vector<std::string_view> names;
  for (auto part : components(entry_path)) {
    if (part == ".") continue;
    if (part == "/" || part == "..") return std::unexpected(refused(entry_path));
    names.push_back(part);
  }
  // One name is the top folder or a file beside it: "jdk-21/" and "README" both give none, which
  // is different from a refusal.
  if (names.size() < 2) return std::optional<fs::path>();
  fs::path inner;
  for (std::size_t i = 1; i < names.size(); ++i) inner /= fs::path(std::string(names[i]));
  return std::optional<fs::path>(std::move(inner));
}

std::string slashed(std::string_view path) {
  std::string out;
  for (auto part : components(path)) {
    if (!out.empty()) out += '/';
    out += tervane_text::lossy_utf8(part);
  }
  return out;
}

std::expected<void, ArchiveError> unpack(const fs::path& archive_file, bool zip, const fs::path& destination) {
  std::error_code error;
  fs::create_directories(destination, error);
  if (error) return std::unexpected(file_error(destination, error));
  // The secure options refuse any link along a path, so the root itself is given resolved.
  auto root = fs::canonical(destination, error);
  if (error) return std::unexpected(file_error(destination, error));
  // The resolved root matters to both branches, and the tar branch also compares resolved paths
  // with it.
  return zip ? unpack_zip(archive_file, root) : unpack_tar(archive_file, root);
}

}  // namespace tervane_core::java::archive
