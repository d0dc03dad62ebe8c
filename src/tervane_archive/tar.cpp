/*
 * Reads tar archives, unpacks them to disk and writes new ones through libarchive's C calls. Each
 * of the three classes keeps one libarchive handle in a private `Archive` struct, made by a static
 * function that first checks that the library loaded. Reading and unpacking meet in one place:
 * `Reader::next` remembers libarchive's current entry, and `DiskWriter::write_file` renames that
 * entry and pulls its data from the reader, so it must run before the following `next`. On both
 * writing sides an entry is a header and then its data, if it has some. Failures come back as
 * `TarError`.
 */
#include "tervane_archive/tar.hpp"

#include <fstream>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_archive/detail/libarchive.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_archive::tar {

namespace fs = std::filesystem;

namespace {

// 65536 bytes: the read size asked of libarchive and the buffer size of `copy_file`.
constexpr std::size_t kBlock = 64 * 1024;

// The library every handle was made with: loaded by the entry point that made it.
const detail::Libarchive& la() { return detail::loaded_libarchive(); }

// Entry points load the library first: a system without it gets the loader's reason.
std::optional<TarError> library_missing() {
  // Has to run before an entry point's first `la()`. The error code stays empty, as the loader
  // gives a text and no system error.
  const auto& library = detail::libarchive();
  if (library) return std::nullopt;
  return TarError{library.error(), {}};
}

// For message text only; libarchive gets the path's own bytes.
std::string display(const fs::path& path) { return tervane_text::lossy_utf8(path.native()); }

// Reads the text and code from the live handle, so callers build the error inside the return
// statement, before a local handle is freed. libarchive uses -1 for errors without an errno value,
// so only a positive code becomes a system error: 2 turns into `no_such_file_or_directory`.
TarError library_error(struct ::archive* handle) {
  const char* text = la().archive_error_string(handle);
  const int code = la().archive_errno(handle);
  return TarError{text != nullptr ? text : "the archive cannot be read",
                  code > 0 ? std::error_code(code, std::generic_category()) : std::error_code()};
}

// Puts the path before the system's reason, as in "/a/b: No such file or directory".
TarError file_error(const fs::path& path, std::error_code code) {
  return TarError{fmt::format("{}: {}", display(path), code.message()), code};
}

// `archive_free` takes reading, writing and disk handles alike, so one deleter serves all three
// classes.
struct ArchiveFree {
  void operator()(struct ::archive* handle) const { la().archive_free(handle); }
};
using Handle = std::unique_ptr<struct ::archive, ArchiveFree>;

// For entries made with `archive_entry_new`. The entry `Reader::next` receives belongs to its
// archive handle and must not be put in an `EntryHandle`, which would free it twice.
struct EntryFree {
  void operator()(struct ::archive_entry* entry) const { la().archive_entry_free(entry); }
};
using EntryHandle = std::unique_ptr<struct ::archive_entry, EntryFree>;

// The hard link test comes first because such an entry can also carry the regular file type, as
// those of `Writer::add_hard_link` do; by file type alone it would pass for an empty file. Devices
// and pipes end up as `Other`.
EntryType type_of(struct ::archive_entry* entry) {
  if (la().archive_entry_hardlink(entry) != nullptr) return EntryType::HardLink;
  switch (la().archive_entry_filetype(entry)) {
    case AE_IFREG: return EntryType::File;
    case AE_IFDIR: return EntryType::Folder;
    case AE_IFLNK: return EntryType::SymbolicLink;
    default: return EntryType::Other;
  }
}

}  // namespace

// ---- reading ----

struct Reader::Archive {
  Handle handle;
  // Borrowed from `handle`, which reuses it for the next header. Null before the first `next`, at
  // the end of the archive and after a failed read.
  struct ::archive_entry* current = nullptr;
};

// These members are defined here because `unique_ptr` needs the complete `Archive` to delete it. A
// moved-from reader holds a null `archive_` and may only be assigned to or destroyed.
Reader::Reader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

std::expected<Reader, TarError> Reader::open(const fs::path& path) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  Handle handle(la().archive_read_new());
  if (!handle) return std::unexpected(TarError{"the archive cannot be read", {}});
  // Gzip is recognised from the data, and a plain tar needs no filter. Tar is the one format
  // enabled, so a zip file is not read, whatever its name.
  la().archive_read_support_filter_gzip(handle.get());
  la().archive_read_support_format_tar(handle.get());
  if (la().archive_read_open_filename(handle.get(), path.c_str(), kBlock) != ARCHIVE_OK)
    return std::unexpected(library_error(handle.get()));
  auto archive = std::make_unique<Archive>();
  archive->handle = std::move(handle);
  return Reader(std::move(archive));
}

std::expected<std::optional<Entry>, TarError> Reader::next() {
  struct ::archive_entry* entry = nullptr;
  const int read = la().archive_read_next_header(archive_->handle.get(), &entry);
  // Cleared before the checks below, so that a failed or finished read leaves no stale entry for
  // `write_file`.
  archive_->current = nullptr;
  if (read == ARCHIVE_EOF) return std::optional<Entry>();
  // Worse statuses are lower numbers. ARCHIVE_WARN itself still comes with a usable entry and
  // passes.
  if (read < ARCHIVE_WARN) return std::unexpected(library_error(archive_->handle.get()));
  const char* name = la().archive_entry_pathname(entry);
  // A `std::string` cannot be assigned a null pointer, so an entry without a readable name is an
  // error, and `current` stays null.
  if (name == nullptr) return std::unexpected(library_error(archive_->handle.get()));
  archive_->current = entry;
  Entry out;
  out.path = name;
  out.type = type_of(entry);
  // Same order as in `type_of`, so `type` and `link` agree.
  if (const char* hard = la().archive_entry_hardlink(entry)) {
    out.link = hard;
  } else if (out.type == EntryType::SymbolicLink) {
    if (const char* target = la().archive_entry_symlink(entry)) out.link = target;
  }
  out.permissions = static_cast<std::uint32_t>(la().archive_entry_perm(entry));
  // A size the header does not state is given as 0.
  out.size =
      la().archive_entry_size_is_set(entry) != 0 ? static_cast<std::uint64_t>(la().archive_entry_size(entry)) : 0;
  return out;
}

// ---- writing to disk ----

struct DiskWriter::Archive {
  Handle handle;

  // Creates the target on disk under the options set in `create`. A warning counts as success; a
  // refused path comes back as an error.
  std::expected<void, TarError> header(struct ::archive_entry* entry) {
    if (la().archive_write_header(handle.get(), entry) < ARCHIVE_WARN)
      return std::unexpected(library_error(handle.get()));
    return {};
  }
  // Completes the entry begun by `header`. Some failures surface only now, so the write methods
  // return this result.
  std::expected<void, TarError> finish() {
    if (la().archive_write_finish_entry(handle.get()) < ARCHIVE_WARN)
      return std::unexpected(library_error(handle.get()));
    return {};
  }
};

DiskWriter::DiskWriter(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
DiskWriter::DiskWriter(DiskWriter&&) noexcept = default;
DiskWriter& DiskWriter::operator=(DiskWriter&&) noexcept = default;
DiskWriter::~DiskWriter() = default;

std::expected<DiskWriter, TarError> DiskWriter::create(bool keep_permissions) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  Handle handle(la().archive_write_disk_new());
  if (!handle) return std::unexpected(TarError{"the archive cannot be written", {}});
  // Never through a link on disk (refused, not removed), never to a path with "..": whatever
  // the caller's own checks missed.
  const int options =
      (keep_permissions ? ARCHIVE_EXTRACT_PERM : 0) | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
  // The options belong to the handle, so one writer treats all its entries alike; a caller that
  // wants both permission modes needs two writers.
  la().archive_write_disk_set_options(handle.get(), options);
  auto archive = std::make_unique<Archive>();
  archive->handle = std::move(handle);
  return DiskWriter(std::move(archive));
}

std::expected<void, TarError> DiskWriter::write_file(Reader& from, const fs::path& target, std::uint32_t permissions) {
  struct ::archive_entry* entry = from.archive_->current;
  // Null when `next` has not yet returned an entry, or last reported the end or an error.
  if (entry == nullptr) return std::unexpected(TarError{"no entry to write", {}});
  // Changes the reader's own entry in place: its type and size stay, only the destination differs.
  // The `Entry` the caller holds has its own strings and keeps the stored name.
  la().archive_entry_set_pathname(entry, target.c_str());
  // Drops the set-user, set-group and sticky bits: 04755 becomes 0755.
  la().archive_entry_set_perm(entry, static_cast<mode_t>(permissions & 0777));
  if (auto done = archive_->header(entry); !done) return done;
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  int status = ARCHIVE_OK;
  struct ::archive* in = from.archive_->handle.get();
  // Each block brings its offset, so gaps in a sparse file are kept. Any status but ARCHIVE_OK
  // ends the loop, warnings included, and only ARCHIVE_EOF means the data was complete.
  while ((status = la().archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
    if (la().archive_write_data_block(archive_->handle.get(), block, size, offset) < ARCHIVE_OK)
      return std::unexpected(library_error(archive_->handle.get()));
  }
  if (status != ARCHIVE_EOF) return std::unexpected(library_error(in));
  return archive_->finish();
}

std::expected<void, TarError> DiskWriter::copy_file(const fs::path& source, const fs::path& target,
                                                    std::uint32_t permissions) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return std::unexpected(file_error(source, std::error_code(errno, std::generic_category())));
  std::error_code error;
  const auto size = fs::file_size(source, error);
  if (error) return std::unexpected(file_error(source, error));
  EntryHandle entry(la().archive_entry_new());
  la().archive_entry_set_pathname(entry.get(), target.c_str());
  la().archive_entry_set_filetype(entry.get(), AE_IFREG);
  la().archive_entry_set_perm(entry.get(), static_cast<mode_t>(permissions & 0777));
  // The size has to be in the header before the data follows.
  la().archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  if (auto done = archive_->header(entry.get()); !done) return done;
  std::vector<char> buffer(kBlock);
  // The last read comes up short and ends the loop, yet its bytes still count: 100000 bytes arrive
  // as 65536 and then 34464. A file of exactly 65536 needs a second read that brings 0, which
  // `count > 0` skips.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto count = in.gcount();
    if (count > 0 &&
        la().archive_write_data(archive_->handle.get(), buffer.data(), static_cast<std::size_t>(count)) < 0)
      return std::unexpected(library_error(archive_->handle.get()));
  }
  // Reaching the end sets only the eof and fail bits; `bad` means that reading itself failed.
  if (in.bad()) return std::unexpected(file_error(source, std::error_code(errno, std::generic_category())));
  return archive_->finish();
}

std::expected<void, TarError> DiskWriter::write_folder(const fs::path& target, std::uint32_t permissions) {
  EntryHandle entry(la().archive_entry_new());
  la().archive_entry_set_pathname(entry.get(), target.c_str());
  la().archive_entry_set_filetype(entry.get(), AE_IFDIR);
  la().archive_entry_set_perm(entry.get(), static_cast<mode_t>(permissions & 0777));
  if (auto done = archive_->header(entry.get()); !done) return done;
  return archive_->finish();
}

std::expected<void, TarError> DiskWriter::write_symbolic_link(const fs::path& target, std::string_view link) {
  EntryHandle entry(la().archive_entry_new());
  // A `string_view` need not end in a null byte, which the C call requires.
  const std::string text(link);
  la().archive_entry_set_pathname(entry.get(), target.c_str());
  la().archive_entry_set_filetype(entry.get(), AE_IFLNK);
  la().archive_entry_set_perm(entry.get(), 0777);
  la().archive_entry_set_symlink(entry.get(), text.c_str());
  if (auto done = archive_->header(entry.get()); !done) return done;
  return archive_->finish();
}

// ---- writing an archive ----

struct Writer::Archive {
  Handle handle;
  std::time_t time = 0;

  // Writes one entry of any kind. Folders and links pass empty `bytes`, so their size is 0 and no
  // data follows.
  std::expected<void, TarError> add(std::string_view name, unsigned type, std::uint32_t permissions,
                                    std::string_view bytes, const char* symbolic, const char* hard) {
    EntryHandle entry(la().archive_entry_new());
    const std::string path(name);
    la().archive_entry_set_pathname(entry.get(), path.c_str());
    la().archive_entry_set_mtime(entry.get(), time, 0);
    la().archive_entry_set_filetype(entry.get(), type);
    // Keeps the special bits, unlike the disk writer: 04755 is stored whole.
    la().archive_entry_set_perm(entry.get(), static_cast<mode_t>(permissions & 07777));
    la().archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    if (symbolic != nullptr) la().archive_entry_set_symlink(entry.get(), symbolic);
    if (hard != nullptr) la().archive_entry_set_hardlink(entry.get(), hard);
    // Stricter than `DiskWriter`: here even a warning fails the entry.
    if (la().archive_write_header(handle.get(), entry.get()) != ARCHIVE_OK)
      return std::unexpected(library_error(handle.get()));
    // The header has already promised `bytes.size()` bytes, so a shorter write is an error too.
    if (!bytes.empty() &&
        la().archive_write_data(handle.get(), bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size())) {
      return std::unexpected(library_error(handle.get()));
    }
    return {};
  }
};

Writer::Writer(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

std::expected<Writer, TarError> Writer::create(const fs::path& path, std::time_t entry_time) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  Handle handle(la().archive_write_new());
  if (!handle) return std::unexpected(TarError{"the archive cannot be written", {}});
  // The filter and format must be set before the file is opened. The chain stops at the first
  // failure, whose message is then still on the handle.
  if (la().archive_write_add_filter_gzip(handle.get()) != ARCHIVE_OK ||
      la().archive_write_set_format_pax_restricted(handle.get()) != ARCHIVE_OK ||
      la().archive_write_open_filename(handle.get(), path.c_str()) != ARCHIVE_OK) {
    return std::unexpected(library_error(handle.get()));
  }
  auto archive = std::make_unique<Archive>();
  archive->handle = std::move(handle);
  archive->time = entry_time;
  return Writer(std::move(archive));
}

std::expected<void, TarError> Writer::add_file(std::string_view name, std::string_view bytes,
                                               std::uint32_t permissions) {
  return archive_->add(name, AE_IFREG, permissions, bytes, nullptr, nullptr);
}

std::expected<void, TarError> Writer::add_folder(std::string_view name, std::uint32_t permissions) {
  return archive_->add(name, AE_IFDIR, permissions, {}, nullptr, nullptr);
}

std::expected<void, TarError> Writer::add_symbolic_link(std::string_view name, std::string_view link) {
  const std::string target(link);
  return archive_->add(name, AE_IFLNK, 0777, {}, target.c_str(), nullptr);
}

// Stored as an empty regular file plus the name of an earlier entry; `target` is a name inside the
// archive, not a path on disk.
std::expected<void, TarError> Writer::add_hard_link(std::string_view name, std::string_view target) {
  const std::string earlier(target);
  return archive_->add(name, AE_IFREG, 0644, {}, nullptr, earlier.c_str());
}

std::expected<void, TarError> Writer::finish() {
  // Closing writes out what is still buffered and the archive's end. A failure there is reported
  // only here, as the destructor cannot return one.
  if (la().archive_write_close(archive_->handle.get()) != ARCHIVE_OK)
    return std::unexpected(library_error(archive_->handle.get()));
  return {};
}

}  // namespace tervane_archive::tar
