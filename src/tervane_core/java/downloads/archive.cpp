#include "tervane_core/java/downloads/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/java/downloads/distribution.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::java::archive {

namespace fs = std::filesystem;

namespace {

std::error_code invalid_data() { return std::make_error_code(std::errc::invalid_argument); }

ArchiveError reader_error(struct ::archive* handle) {
  const char* text = archive_error_string(handle);
  const int code = archive_errno(handle);
  return ArchiveError(code > 0 ? std::error_code(code, std::system_category()) : invalid_data(),
                      text ? text : "the archive cannot be read");
}

ArchiveError file_error(const fs::path& path, std::error_code code) {
  return ArchiveError(code, fmt::format("{}: {}", display(path), code.message()));
}

std::error_code last_error() { return {errno, std::system_category()}; }

// The parts of a path split at "/": a leading root as "/", names, "." only at the start, "..".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.emplace_back("/");
  std::size_t at = 0;
  bool first = true;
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

bool inside(const fs::path& path, const fs::path& root) {
  auto [stop, _] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return stop == root.end();
}

using ArchivePtr = std::unique_ptr<struct ::archive, int (*)(struct ::archive*)>;
using EntryPtr = std::unique_ptr<struct ::archive_entry, void (*)(struct ::archive_entry*)>;

ArchivePtr disk_writer(int options) {
  ArchivePtr disk(archive_write_disk_new(), &archive_write_free);
  // Never through a link on disk (refused, not removed), never to a path with "..": whatever our
  // own checks missed.
  archive_write_disk_set_options(disk.get(),
                                 options | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  return disk;
}

std::expected<void, ArchiveError> write_header(struct ::archive* disk, struct ::archive_entry* entry) {
  if (archive_write_header(disk, entry) < ARCHIVE_WARN) return std::unexpected(reader_error(disk));
  return {};
}

std::expected<void, ArchiveError> finish_entry(struct ::archive* disk) {
  if (archive_write_finish_entry(disk) < ARCHIVE_WARN) return std::unexpected(reader_error(disk));
  return {};
}

// A hard link becomes an independent copy of the file it names, written like any file.
std::expected<void, ArchiveError> copy_file(struct ::archive* disk, const fs::path& root, const fs::path& source,
                                            const fs::path& target) {
  std::error_code error;
  auto real = fs::weakly_canonical(source, error);
  if (error) return std::unexpected(file_error(source, error));
  if (!inside(real, root)) return std::unexpected(refused(display(source)));
  auto status = fs::status(real, error);
  if (error) return std::unexpected(file_error(source, error));
  if (!fs::is_regular_file(status))
    return std::unexpected(file_error(source, std::make_error_code(std::errc::invalid_argument)));
  std::ifstream in(real, std::ios::binary);
  if (!in) return std::unexpected(file_error(source, last_error()));
  const auto size = fs::file_size(real, error);
  if (error) return std::unexpected(file_error(source, error));

  EntryPtr entry(archive_entry_new(), &archive_entry_free);
  archive_entry_set_pathname(entry.get(), target.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), static_cast<mode_t>(status.permissions()) & 0777);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  if (auto done = write_header(disk, entry.get()); !done) return done;
  std::vector<char> buffer(64 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    auto count = in.gcount();
    if (count > 0 && archive_write_data(disk, buffer.data(), static_cast<std::size_t>(count)) < 0)
      return std::unexpected(reader_error(disk));
  }
  if (in.bad()) return std::unexpected(file_error(source, last_error()));
  return finish_entry(disk);
}

std::expected<void, ArchiveError> unpack_tar(const fs::path& file, const fs::path& root) {
  ArchivePtr in(archive_read_new(), &archive_read_free);
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_filename(in.get(), file.c_str(), 64 * 1024) != ARCHIVE_OK)
    return std::unexpected(reader_error(in.get()));
  // Files keep the permission bits of their header; folders get the usual ones.
  ArchivePtr files = disk_writer(ARCHIVE_EXTRACT_PERM);
  ArchivePtr folders = disk_writer(0);
  struct Made {
    fs::path link;
    std::string target;
  };
  std::vector<Made> links;

  auto entries = [&]() -> std::expected<void, ArchiveError> {
    struct ::archive_entry* entry = nullptr;
    while (true) {
      int read = archive_read_next_header(in.get(), &entry);
      if (read == ARCHIVE_EOF) break;
      if (read < ARCHIVE_WARN) return std::unexpected(reader_error(in.get()));
      const char* name = archive_entry_pathname(entry);
      if (!name) return std::unexpected(reader_error(in.get()));
      auto inner = inner_path(name);
      if (!inner) return std::unexpected(inner.error());
      if (!*inner) continue;
      const fs::path out = root / **inner;

      if (const char* hardlink = archive_entry_hardlink(entry)) {
        if (*hardlink == '\0') return std::unexpected(refused("a link without a target"));
        auto source = inner_path(hardlink);
        if (!source) return std::unexpected(source.error());
        if (!*source) return std::unexpected(refused(hardlink));
        if (auto done = copy_file(files.get(), root, root / **source, out); !done) return done;
        continue;
      }
      switch (archive_entry_filetype(entry)) {
        case AE_IFREG: {
          archive_entry_set_pathname(entry, out.c_str());
          archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
          if (auto done = write_header(files.get(), entry); !done) return done;
          const void* block = nullptr;
          std::size_t size = 0;
          la_int64_t offset = 0;
          int status;
          while ((status = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(files.get(), block, size, offset) < ARCHIVE_OK)
              return std::unexpected(reader_error(files.get()));
          }
          if (status != ARCHIVE_EOF) return std::unexpected(reader_error(in.get()));
          if (auto done = finish_entry(files.get()); !done) return done;
          break;
        }
        case AE_IFDIR: {
          archive_entry_set_pathname(entry, out.c_str());
          archive_entry_set_perm(entry, 0777);
          if (auto done = write_header(folders.get(), entry); !done) return done;
          if (auto done = finish_entry(folders.get()); !done) return done;
          break;
        }
        case AE_IFLNK: {
          const char* target = archive_entry_symlink(entry);
          if (!target || *target == '\0') return std::unexpected(refused("a link without a target"));
          std::string_view text(target);
          if (text.starts_with('/') || !link_stays_inside(slashed((*inner)->native()), slashed(text)))
            return std::unexpected(refused(text));
          archive_entry_set_pathname(entry, out.c_str());
          if (auto done = write_header(files.get(), entry); !done) return done;
          if (auto done = finish_entry(files.get()); !done) return done;
          links.push_back({out, std::string(text)});
          break;
        }
        default: break;  // devices, pipes and the like have no place in a Java home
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
    if (error || !inside(real, root)) {
      fs::remove(made.link, error);
      if (!escape) escape = refused(made.target);
    }
  }
  if (!done) return done;
  if (escape) return std::unexpected(*escape);
  return {};
}

// The Unix mode of a zip entry, as the reader derives it from the external attributes.
std::optional<std::uint32_t> unix_mode(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0 || attributes == 0)
    return std::nullopt;
  if (system == ZIP_OPSYS_UNIX) return attributes >> 16;
  if (system == ZIP_OPSYS_DOS) {
    std::uint32_t mode = (attributes & 0x10) ? (0040000 | 0775) : (0100000 | 0664);
    if (attributes & 0x01) mode &= 0555;
    return mode;
  }
  return std::nullopt;
}

// The reader's own check: no root, and never above the folder it is unpacked into.
bool enclosed(std::string_view name) {
  if (name.starts_with('/')) return false;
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

ArchiveError zip_failure(zip_error_t* error) {
  const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
  return ArchiveError(system ? std::error_code(system, std::system_category()) : invalid_data(),
                      zip_error_strerror(error));
}

std::expected<void, ArchiveError> unpack_zip(const fs::path& file, const fs::path& root) {
  int code = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip(zip_open(file.c_str(), ZIP_RDONLY, &code), &zip_discard);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    auto failure = zip_failure(&error);
    zip_error_fini(&error);
    return std::unexpected(failure);
  }
  const auto count = zip_get_num_entries(zip.get(), 0);
  std::vector<char> buffer(64 * 1024);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    if (!raw) return std::unexpected(zip_failure(zip_get_error(zip.get())));
    std::string_view name(raw);
    if (!enclosed(name)) return std::unexpected(refused(name));
    auto inner = inner_path(name);
    if (!inner) return std::unexpected(inner.error());
    if (!*inner) continue;
    const fs::path out = root / **inner;
    std::error_code error;
    if (name.ends_with('/') || name.ends_with('\\')) {
      fs::create_directories(out, error);
      if (error) return std::unexpected(file_error(out, error));
      continue;
    }
    auto mode = unix_mode(zip.get(), static_cast<zip_uint64_t>(index));
    if (mode && (*mode & 0170000) == 0120000) continue;
    fs::create_directories(out.parent_path(), error);
    if (error) return std::unexpected(file_error(out.parent_path(), error));

    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
        zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!entry) return std::unexpected(zip_failure(zip_get_error(zip.get())));
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return std::unexpected(file_error(out, last_error()));
    auto close = std::unique_ptr<int, void (*)(int*)>(&fd, [](int* d) { ::close(*d); });
    while (true) {
      auto got = zip_fread(entry.get(), buffer.data(), buffer.size());
      if (got < 0) return std::unexpected(zip_failure(zip_file_get_error(entry.get())));
      if (got == 0) break;
      for (zip_int64_t written = 0; written < got;) {
        auto n = ::write(fd, buffer.data() + written, static_cast<std::size_t>(got - written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(file_error(out, last_error()));
        written += n;
      }
    }
    if (mode && ::fchmod(fd, *mode & 0777) != 0) return std::unexpected(file_error(out, last_error()));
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
  return zip ? unpack_zip(archive_file, root) : unpack_tar(archive_file, root);
}

}  // namespace tervane_core::java::archive
