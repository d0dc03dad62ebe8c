/*
 * Reads and writes zip archives through a libzip that is loaded at run time: each opening function
 * loads it first, and all later calls reach it through `lz()`. A reader looks entries up by index,
 * refuses encrypted ones before opening them, and streams their data in pieces. A writer only
 * queues entries: each becomes a heap-allocated `Source` that libzip calls back for its data when
 * `finish` closes the archive. Sources point back into the writer's `Archive` for the shared check
 * and the first failure, which is how an error deep inside libzip returns to the caller with its
 * own text and code. A writer destroyed without `finish` drops its queue unwritten.
 */
#include "tervane_archive/zip.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_archive/detail/libzip.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_text/quoting.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_archive::zip {

namespace fs = std::filesystem;

namespace {

// The library every handle was made with: loaded by the entry point that made it.
const detail::Libzip& lz() { return detail::loaded_libzip(); }

// Entry points load the library before they touch anything: a system without it gets the
// loader's reason, and a target file is left as it was.
std::optional<ZipError> library_missing() {
  const auto& library = detail::libzip();
  if (library) return std::nullopt;
  return ZipError{library.error(), {}};
}

// The buffer size of one read, 64 KiB. `read_prefix` and `extract` keep such a buffer on the
// stack, so raising this raises their stack use.
constexpr std::size_t kStep = 64 * 1024;
// Deflate's worst case still fits the 32-bit fields below this many input bytes; libzip would
// switch to ZIP64 on its own above it, which an archive without ZIP64 must not do.
constexpr std::uint64_t kLargestPlainEntry = 0xFFFF'FFFEull;

// Returned as a `std::string` because the text belongs to the error object: callers run
// `zip_error_fini` right after, which would leave a plain pointer dangling.
std::string library_text(zip_error_t* error) { return lz().zip_error_strerror(error); }

std::string display(const fs::path& path) { return tervane_text::lossy_utf8(path.native()); }

// A failure of libzip as the caller reads it: opening or reading the file is the file system's.
ZipError from_library(zip_error_t* error) {
  // `code` stays empty unless libzip failed to open or read and also recorded a system error. A
  // file that is simply not a zip therefore yields text alone, which lets callers tell a damaged
  // archive from a file system failure.
  ZipError failure{library_text(error), {}};
  const int code = lz().zip_error_code_zip(error);
  if ((code == ZIP_ER_OPEN || code == ZIP_ER_READ) && lz().zip_error_system_type(error) == ZIP_ET_SYS &&
      lz().zip_error_code_system(error) != 0) {
    failure.code = std::error_code(lz().zip_error_code_system(error), std::generic_category());
  }
  return failure;
}

// For `zip_open`, which hands back a bare code instead of an error object. libzip fills in the
// system part from the current `errno`, so this has to run straight after the failed call, before
// anything else can change `errno`.
ZipError from_code(int code) {
  zip_error_t error;
  lz().zip_error_init_with_code(&error, code);
  ZipError failure = from_library(&error);
  lz().zip_error_fini(&error);
  return failure;
}

// Reads the error kept inside the archive handle, so it must run before the handle is discarded.
// It carries no system code.
ZipError from_archive(zip_t* archive) { return ZipError{lz().zip_strerror(archive), {}}; }

// 1980-01-01 00:00:00 local time: libzip turns a time into DOS fields through the local zone.
std::time_t earliest_zip_time() {
  std::tm day{};
  // `tm_year` counts from 1900, so 80 is 1980, the first year a DOS date can hold. The -1 below
  // lets `mktime` work out whether daylight saving applied on that day.
  day.tm_year = 80;
  day.tm_mon = 0;
  day.tm_mday = 1;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

// Matches a whole part of exactly one letter and a colon: "C:" is a drive, "C:x" and "1:" are not.
bool is_drive(std::string_view part) noexcept {
  return part.size() == 2 && part[1] == ':' &&
         ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
}

}  // namespace

// Walks the parts left to right and keeps a stack of those that survive. "C:\a\..\b/" drops the
// drive, pushes "a", pops it at "..", pushes "b" and skips the empty part after the last slash,
// giving "b". "../a" fails because there is nothing to pop, and "a/.." fails because nothing is
// left.
std::optional<std::string> enclosed_name(std::string_view stored) {
  if (stored.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  bool first = true;
  // `<=` lets an empty last part be visited, so an empty name also passes once through the loop
  // and ends with no value. `start` becomes size + 1 after the last part, which ends the loop.
  while (start <= stored.size()) {
    std::size_t end = stored.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = stored.size();
    const std::string_view part = stored.substr(start, end - start);
    start = end + 1;
    // Only the very first part may be a drive, and an empty part counts as the first: in "/C:/x"
    // the root slash uses up that place, so "C:" is refused.
    const bool leading = first;
    first = false;
    if (is_drive(part)) {
      if (!leading) return std::nullopt;
      continue;
    }
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  std::string joined;
  for (const auto part : parts) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined;
}

std::optional<std::string> relative_name(std::string_view stored) {
  if (stored.empty() || stored.front() == '/' || stored.front() == '\\') return std::nullopt;
  const auto first = stored.find_first_of("/\\");
  // Without a separator `first` is npos and the whole name is searched. Looking for a colon
  // anywhere in the first part also refuses "C:x", which `is_drive` does not match.
  if (stored.substr(0, first).find(':') != std::string_view::npos) return std::nullopt;
  return enclosed_name(stored);
}

bool is_folder_name(std::string_view stored) noexcept {
  return !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
}

// ---- reading ----

struct Reader::Archive {
  zip_t* zip = nullptr;
  // Discarding rather than closing releases the handle without ever writing to the archive.
  ~Archive() {
    if (zip != nullptr) lz().zip_discard(zip);
  }
};

Reader::Reader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
// The moves and the destructor are defaulted here and not in the header because `unique_ptr` needs
// the complete `Archive` to delete it. `EntryReader` and `Writer` follow the same pattern.
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

std::expected<Reader, ZipError> Reader::open(const fs::path& path) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  // Told apart from a damaged archive: the file itself could not be opened.
  auto probe = tervane_io::Descriptor::open(path, O_RDONLY);
  if (!probe)
    return std::unexpected(ZipError{fmt::format("{}: {}", display(path), probe.error().message()), probe.error()});
  (void)probe->close();
  int code = 0;
  zip_t* zip = lz().zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) return std::unexpected(from_code(code));
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return Reader(std::move(archive));
}

std::expected<Reader, ZipError> Reader::open_bytes(std::span<const std::uint8_t> bytes) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  zip_error_t error;
  lz().zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It keeps the pointer and reads from it later, which
  // is why the bytes have to outlive the reader.
  zip_source_t* source = lz().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* zip = source == nullptr ? nullptr : lz().zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    // The archive takes over the source only when the open succeeds, so on failure it is still
    // ours to free. The error text is copied out before `error` is finished.
    if (source != nullptr) lz().zip_source_free(source);
    ZipError failure = from_library(&error);
    lz().zip_error_fini(&error);
    return std::unexpected(std::move(failure));
  }
  lz().zip_error_fini(&error);
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return Reader(std::move(archive));
}

std::expected<Reader, ZipError> Reader::open_bytes(std::string_view bytes) {
  return open_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::uint64_t Reader::count() const noexcept {
  const zip_int64_t n = lz().zip_get_num_entries(archive_->zip, 0);
  // A negative answer from libzip becomes 0, so a loop over the entries simply does not run.
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::expected<EntryInfo, ZipError> Reader::entry(std::uint64_t index) const {
  zip_stat_t stat;
  lz().zip_stat_init(&stat);
  if (lz().zip_stat_index(archive_->zip, index, 0, &stat) != 0) return std::unexpected(from_archive(archive_->zip));
  // Fields that libzip does not mark valid keep their defaults. An unknown size thus stays 0, and
  // `extract` then refuses the entry at its first byte.
  EntryInfo info;
  if ((stat.valid & ZIP_STAT_NAME) != 0 && stat.name != nullptr) info.name = stat.name;
  if ((stat.valid & ZIP_STAT_SIZE) != 0) info.size = stat.size;
  info.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (lz().zip_file_get_external_attributes(archive_->zip, index, 0, &system, &attributes) == 0) {
    info.host = system == ZIP_OPSYS_UNIX  ? HostSystem::Unix
                : system == ZIP_OPSYS_DOS ? HostSystem::Dos
                                          : HostSystem::Other;
    info.external_attributes = attributes;
  } else {
    // Unreadable attributes are not an error: the entry counts as coming from another system, and
    // `unix_mode` gives no value for it.
    info.host = HostSystem::Other;
  }
  return info;
}

std::optional<std::uint64_t> Reader::find(std::string_view name) const {
  // libzip wants a NUL-terminated name, which a `string_view` does not promise.
  const std::string copy(name);
  const zip_int64_t index = lz().zip_name_locate(archive_->zip, copy.c_str(), 0);
  if (index < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index);
}

namespace {

struct FileClose {
  void operator()(zip_file_t* file) const { lz().zip_fclose(file); }
};
using OpenEntry = std::unique_ptr<zip_file_t, FileClose>;

// `info` must describe the same `index`. Encryption is checked before libzip opens the entry, so
// the refusal carries the fixed `encrypted_text` and not whatever the library would say.
std::expected<OpenEntry, ZipError> open_entry_of(zip_t* zip, std::uint64_t index, const EntryInfo& info) {
  if (info.encrypted) return std::unexpected(ZipError{std::string(encrypted_text), {}});
  OpenEntry file(lz().zip_fopen_index(zip, index, 0));
  if (!file) return std::unexpected(from_archive(zip));
  return file;
}

std::string entry_error(zip_file_t* file) { return lz().zip_file_strerror(file); }

// Takes the error from the open entry, not from the archive. Unlike `from_library`, it keeps the
// system code of any failure that libzip classes as a system error.
ZipError read_failure(zip_file_t* file) {
  ZipError failure{entry_error(file), {}};
  zip_error_t* error = lz().zip_file_get_error(file);
  if (lz().zip_error_system_type(error) == ZIP_ET_SYS && lz().zip_error_code_system(error) != 0)
    failure.code = std::error_code(lz().zip_error_code_system(error), std::generic_category());
  return failure;
}

std::string oversized(const EntryInfo& info) {
  return fmt::format("entry {} holds more than its declared {} bytes", tervane_text::quoted(info.name), info.size);
}

}  // namespace

// A Unix entry with attributes 0x81A40000 gives 0x81A4, which is 0100644. A DOS folder marked
// read-only (0x11) starts as 0775 and loses its write bits, giving 0555 with the folder type. A
// DOS entry without a single attribute bit gives no value rather than a guessed mode.
std::optional<std::uint32_t> unix_mode(const EntryInfo& entry) noexcept {
  if (entry.external_attributes == 0) return std::nullopt;
  if (entry.host == HostSystem::Unix) return entry.external_attributes >> 16;
  if (entry.host == HostSystem::Dos) {
    // Bit 4 marks a folder, bit 0 a read-only entry.
    std::uint32_t mode = (entry.external_attributes & 0x10) != 0 ? (S_IFDIR | 0775) : (S_IFREG | 0664);
    if ((entry.external_attributes & 0x01) != 0) mode &= ~0222u;
    return mode;
  }
  return std::nullopt;
}

// Holds only the libzip file handle and does not keep the archive alive, so the `Reader` has to
// stay around for as long as entries are read from it.
struct EntryReader::File {
  OpenEntry entry;
};

EntryReader::EntryReader(std::unique_ptr<File> file) : file_(std::move(file)) {}
EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

// May return fewer bytes than the buffer holds; only 0 means the end. The declared size is not
// compared here.
std::expected<std::size_t, ZipError> EntryReader::read(std::span<std::uint8_t> buffer) {
  const zip_int64_t got = lz().zip_fread(file_->entry.get(), buffer.data(), buffer.size());
  if (got < 0) return std::unexpected(read_failure(file_->entry.get()));
  return static_cast<std::size_t>(got);
}

std::expected<EntryReader, ZipError> Reader::open_entry(std::uint64_t index) const {
  auto info = entry(index);
  if (!info) return std::unexpected(info.error());
  auto file = open_entry_of(archive_->zip, index, *info);
  if (!file) return std::unexpected(file.error());
  return EntryReader(std::make_unique<EntryReader::File>(EntryReader::File{std::move(*file)}));
}

std::expected<void, ZipError> Reader::check(std::uint64_t index) const {
  auto info = entry(index);
  if (!info) return std::unexpected(info.error());
  auto file = open_entry_of(archive_->zip, index, *info);
  if (!file) return std::unexpected(file.error());
  // The handle closes as `file` leaves scope. No data is read, so a wrong checksum only shows in a
  // later read.
  return {};
}

std::expected<std::string, ZipError> Reader::read_prefix(std::uint64_t index, std::size_t cap) const {
  auto info = entry(index);
  if (!info) return std::unexpected(info.error());
  auto file = open_entry_of(archive_->zip, index, *info);
  if (!file) return std::unexpected(file.error());
  std::string text;
  std::array<char, kStep> buffer{};
  // The last request shrinks to what `cap` still allows: with a cap of 100000 the first read asks
  // for 65536 bytes and the next for at most 34464. A cap of 0 reads nothing, yet the entry has
  // been opened by then, so an encrypted one still fails.
  while (text.size() < cap) {
    const std::size_t want = std::min(buffer.size(), cap - text.size());
    const zip_int64_t got = lz().zip_fread(file->get(), buffer.data(), want);
    if (got < 0) return std::unexpected(ZipError{entry_error(file->get()), {}});
    if (got == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}

// The first field of `ExtractError` tells the two sides apart: true for the archive's faults,
// false for the target's. The entry is opened before the target, so an encrypted or unreadable
// entry leaves an existing target untouched.
std::expected<std::uint64_t, ExtractError> Reader::extract(std::uint64_t index, const fs::path& target) const {
  auto info = entry(index);
  if (!info) return std::unexpected(ExtractError{true, info.error().text, {}});
  auto file = open_entry_of(archive_->zip, index, *info);
  if (!file) return std::unexpected(ExtractError{true, file.error().text, {}});
  auto out = tervane_io::OutputFile::open(target, true);
  if (!out)
    return std::unexpected(
        ExtractError{false, fmt::format("{}: {}", display(target), out.error().message()), out.error()});
  std::array<std::uint8_t, kStep> buffer{};
  std::uint64_t written = 0;
  // Runs until libzip reports the end instead of stopping at the declared size, because data
  // beyond that size could not be noticed otherwise.
  for (;;) {
    const zip_int64_t got = lz().zip_fread(file->get(), buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(ExtractError{true, entry_error(file->get()), {}});
    if (got == 0) break;
    // Counted before the write, so the piece that crosses the limit never reaches the target: an
    // entry declared as 10 bytes that yields 12 is refused with none of those 12 written.
    written += static_cast<std::uint64_t>(got);
    // The declared size is what the callers' limits were checked against.
    if (written > info->size) return std::unexpected(ExtractError{true, oversized(*info), {}});
    if (auto error = out->write_all(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)))) {
      return std::unexpected(ExtractError{false, fmt::format("{}: {}", display(target), error.message()), error});
    }
  }
  // Closed explicitly because some file systems report a failed write only at close; success is
  // returned only after that.
  if (auto error = out->close()) {
    return std::unexpected(ExtractError{false, fmt::format("{}: {}", display(target), error.message()), error});
  }
  return written;
}

// ---- writing ----

namespace {

// One queued entry's data, read by libzip while the archive is finished.
struct Source {
  std::string bytes;  // the data of an in-memory entry
  fs::path path;      // or the file to read
  bool from_file = false;
  bool report_size = true;                   // false: the size is left unknown, which makes libzip use ZIP64
  std::optional<std::uint64_t> zip64_above;  // entries larger than this leave their size unknown
  // Both pointers lead into the writer's `Archive` and are set by `Archive::add`. `first_failure`
  // must be set before any callback can fail, since `fail` dereferences it unchecked.
  const std::function<std::optional<ZipError>()>* before = nullptr;
  std::optional<ZipError>* first_failure = nullptr;

  tervane_io::Descriptor fd{};
  // For an in-memory entry the offset of the next byte to hand out; for a file the number of bytes
  // read so far.
  std::uint64_t position = 0;
  zip_error_t error{};

  // libzip passes only numeric codes through, so the full message is kept on the side for `finish`
  // to return. The first failure wins, since later ones may just follow from it. The -1 is the
  // callback's own failure value.
  zip_int64_t fail(ZipError failure, int zip_code, int system_code) {
    if (!*first_failure) *first_failure = std::move(failure);
    lz().zip_error_set(&error, zip_code, system_code);
    return -1;
  }

  std::uint64_t size_of_file(std::error_code& ec) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      ec = std::error_code(errno, std::generic_category());
      return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
  }

  // Files are opened only here, when libzip gets to them, so a long queue does not hold a
  // descriptor per file. `position` is reset so that a source opened again starts from its
  // beginning.
  zip_int64_t open() {
    position = 0;
    // The pointer is null for folders, and the function it points to is empty when no check was
    // set; calling an empty `std::function` would throw.
    if (before != nullptr && *before) {
      if (auto stop = (*before)()) return fail(std::move(*stop), ZIP_ER_CANCELLED, 0);
    }
    if (!from_file) return 0;
    auto opened = tervane_io::Descriptor::open(path, O_RDONLY);
    if (!opened) {
      return fail(ZipError{fmt::format("{}: {}", display(path), opened.error().message()), opened.error()}, ZIP_ER_OPEN,
                  opened.error().value());
    }
    fd = std::move(*opened);
    return 0;
  }

  zip_int64_t read(void* data, zip_uint64_t length) {
    // Once everything is handed out, `left` is 0 and so is the result, which libzip takes as the
    // end of the data.
    if (!from_file) {
      const std::size_t left = bytes.size() - static_cast<std::size_t>(position);
      const std::size_t n = std::min<std::size_t>(left, length);
      std::memcpy(data, bytes.data() + position, n);
      position += n;
      return static_cast<zip_int64_t>(n);
    }
    // An interrupted read is repeated. A short one is returned as it is, since libzip keeps asking
    // until it gets 0. One call takes at most 256 KiB, whatever libzip asks for.
    for (;;) {
      const ssize_t got = ::read(fd.get(), data, std::min<zip_uint64_t>(length, kStep * 4));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const std::error_code ec(errno, std::generic_category());
        return fail(ZipError{fmt::format("{}: {}", display(path), ec.message()), ec}, ZIP_ER_READ, ec.value());
      }
      position += static_cast<std::uint64_t>(got);
      // The size was checked in `stat`, but a file can grow between that call and its last read,
      // so the limit is applied again to the bytes that really arrive.
      if (report_size && position > kLargestPlainEntry) {
        return fail(ZipError{fmt::format("{} is 4 GiB or larger, too large for this archive", display(path)), {}},
                    ZIP_ER_INVAL, 0);
      }
      return got;
    }
  }

  zip_int64_t stat(void* data, zip_uint64_t length) {
    if (length < sizeof(zip_stat_t)) {
      // Sets only the library's error, so `finish` falls back on libzip's own message here.
      lz().zip_error_set(&error, ZIP_ER_INVAL, 0);
      return -1;
    }
    auto* out = static_cast<zip_stat_t*>(data);
    lz().zip_stat_init(out);
    if (report_size) {
      std::uint64_t size = bytes.size();
      if (from_file) {
        std::error_code ec;
        size = size_of_file(ec);
        if (ec) return fail(ZipError{fmt::format("{}: {}", display(path), ec.message()), ec}, ZIP_ER_READ, ec.value());
      }
      if (zip64_above && size > *zip64_above) {
        // Stays false from here on, so a later `stat` also leaves the size out and `read` stops
        // applying the plain-entry limit. With a threshold of 0xFF000000, a file of exactly that
        // size still reports it, while one byte more takes this branch.
        report_size = false;
        return sizeof(zip_stat_t);
      }
      if (size > kLargestPlainEntry) {
        return fail(ZipError{fmt::format("{} is 4 GiB or larger, too large for this archive", display(path)), {}},
                    ZIP_ER_INVAL, 0);
      }
      out->size = size;
      out->valid |= ZIP_STAT_SIZE;
    }
    return sizeof(zip_stat_t);
  }
};

// `state` is the `Source` that `Archive::add` released to libzip. ZIP_SOURCE_FREE deletes it, so
// nothing may use the pointer after that command.
zip_int64_t source_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<Source*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN: return source->open();
    case ZIP_SOURCE_READ: return source->read(data, length);
    case ZIP_SOURCE_CLOSE: (void)source->fd.close(); return 0;
    case ZIP_SOURCE_STAT: return source->stat(data, length);
    case ZIP_SOURCE_ERROR: return lz().zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      lz().zip_error_fini(&source->error);
      delete source;
      return 0;
    // Tells libzip which commands it may send; the -1 ends the argument list. A new command needs
    // both a case above and an entry here. Seeking is not offered, so each source is read from
    // front to back.
    case ZIP_SOURCE_SUPPORTS:
      return lz().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                 ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: lz().zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

struct Writer::Archive {
  zip_t* zip = nullptr;
  WriterOptions options;
  std::time_t time = earliest_zip_time();
  std::function<std::optional<ZipError>()> before;
  std::optional<ZipError> first_failure;
  // The buffer an in-memory archive is written to; kept past `zip_close` to be read back.
  zip_source_t* memory = nullptr;

  // Runs before the members are destroyed, so the sources freed by the discard still point at a
  // live `before` and `first_failure`. After a successful `finish` only `memory` is left to
  // release.
  ~Archive() {
    if (zip != nullptr) lz().zip_discard(zip);
    if (memory != nullptr) lz().zip_source_free(memory);
  }

  std::expected<void, ZipError> add(std::string_view name, std::unique_ptr<Source> data, bool folder) {
    // These addresses stay valid when the `Writer` is moved, because the `Archive` lives on the
    // heap and only its pointer changes hands.
    data->before = folder ? nullptr : &before;
    data->first_failure = &first_failure;
    data->report_size = !options.force_zip64;
    data->zip64_above = options.zip64_above;
    lz().zip_error_init(&data->error);
    zip_error_t error;
    lz().zip_error_init(&error);
    // Ownership moves in steps. Until libzip has made a source, the object is deleted by hand
    // below; after that, `zip_source_free` reaches it through the callback; once `zip_file_add`
    // succeeds, the archive frees the source itself.
    Source* raw = data.release();
    zip_source_t* source = lz().zip_source_function_create(source_callback, raw, &error);
    if (source == nullptr) {
      lz().zip_error_fini(&raw->error);
      delete raw;
      std::string text = library_text(&error);
      lz().zip_error_fini(&error);
      return std::unexpected(ZipError{std::move(text), {}});
    }
    lz().zip_error_fini(&error);
    const std::string copy(name);
    // With ZIP_FL_OVERWRITE a name added twice replaces the earlier entry instead of failing, so
    // the last one added wins.
    const zip_int64_t index = lz().zip_file_add(zip, copy.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      lz().zip_source_free(source);
      return std::unexpected(from_archive(zip));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    const bool stored = folder;
    if (lz().zip_set_file_compression(zip, at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                      stored ? 0 : static_cast<zip_uint32_t>(options.deflate_level)) != 0 ||
        lz().zip_file_set_mtime(zip, at, time, 0) != 0) {
      return std::unexpected(from_archive(zip));
    }
    // Unix mode in the upper half (libzip's own default lets anyone write the file), the DOS
    // folder bit in the lower.
    const zip_uint32_t attributes = folder ? (static_cast<zip_uint32_t>(S_IFDIR | 0755) << 16) | 0x10
                                           : static_cast<zip_uint32_t>(S_IFREG | 0644) << 16;
    // A file gets 0x81A40000 and a folder 0x41ED0010; `unix_mode` shifts these back to 0100644 and
    // 040755.
    if (lz().zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, attributes) != 0) {
      return std::unexpected(from_archive(zip));
    }
    return {};
  }
};

Writer::Writer(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

std::expected<Writer, ZipError> Writer::create(const fs::path& path, WriterOptions options) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  {
    // Truncating through a link left at the name (a symbolic one, or a second name of another
    // file) would empty someone else's file.
    auto made = tervane_io::Descriptor::replace(path);
    if (!made)
      return std::unexpected(ZipError{fmt::format("{}: {}", display(path), made.error().message()), made.error()});
  }
  int code = 0;
  zip_t* zip = lz().zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return std::unexpected(from_code(code));
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  archive->options = options;
  return Writer(std::move(archive));
}

// Starts from an empty buffer owned by libzip, which grows as the archive is written.
std::expected<Writer, ZipError> Writer::create_in_memory(WriterOptions options) {
  if (auto missing = library_missing()) return std::unexpected(std::move(*missing));
  zip_error_t error;
  lz().zip_error_init(&error);
  zip_source_t* memory = lz().zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = memory == nullptr ? nullptr : lz().zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  if (zip == nullptr) {
    if (memory != nullptr) lz().zip_source_free(memory);
    ZipError failure = from_library(&error);
    lz().zip_error_fini(&error);
    return std::unexpected(std::move(failure));
  }
  lz().zip_error_fini(&error);
  // A second reference, because the archive drops its own when it closes and the buffer would go
  // with it. It is taken only after the open succeeded, so the failure path above has a single
  // reference to free.
  lz().zip_source_keep(memory);
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  archive->options = options;
  archive->memory = memory;
  return Writer(std::move(archive));
}

std::expected<void, ZipError> Writer::add_bytes(std::string_view name, std::string bytes) {
  auto source = std::make_unique<Source>();
  source->bytes = std::move(bytes);
  return archive_->add(name, std::move(source), false);
}

std::expected<void, ZipError> Writer::add_file(std::string_view name, const fs::path& file) {
  auto source = std::make_unique<Source>();
  // Only the path is stored. The file has to exist until `finish`, and one that is missing is
  // reported there, not here.
  source->path = file;
  source->from_file = true;
  return archive_->add(name, std::move(source), false);
}

std::expected<void, ZipError> Writer::add_folder(std::string_view name) {
  // The empty `Source` yields no bytes.
  return archive_->add(name, std::make_unique<Source>(), true);
}

// Sources hold a pointer to this member and not a copy, so a new check also applies to entries
// that are already queued.
void Writer::before_each(std::function<std::optional<ZipError>()> check) { archive_->before = std::move(check); }

// When a source failed, its recorded error is preferred to libzip's general one: a missing file is
// reported with its path and system code. On failure the handle stays open and the destructor
// discards it.
std::expected<void, ZipError> Writer::finish() {
  if (lz().zip_close(archive_->zip) != 0) {
    if (const auto& failure = archive_->first_failure) return std::unexpected(*failure);
    return std::unexpected(from_archive(archive_->zip));
  }
  // A successful close has already freed the handle; without this the destructor would discard it
  // a second time.
  archive_->zip = nullptr;
  return {};
}

// The order matters: the buffer holds the archive only after `finish`, its size comes from the
// stat, and it must be opened before it is read. The buffer itself remains the destructor's to
// free.
std::expected<std::string, ZipError> Writer::finish_bytes() {
  if (archive_->memory == nullptr) return std::unexpected(ZipError{"the archive is not written to memory", {}});
  if (auto done = finish(); !done) return std::unexpected(done.error());
  zip_source_t* memory = archive_->memory;
  zip_stat_t stat;
  lz().zip_stat_init(&stat);
  if (lz().zip_source_stat(memory, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      lz().zip_source_open(memory) != 0) {
    return std::unexpected(ZipError{library_text(lz().zip_source_error(memory)), {}});
  }
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = lz().zip_source_read(memory, bytes.data(), stat.size);
  lz().zip_source_close(memory);
  if (read != static_cast<zip_int64_t>(stat.size))
    return std::unexpected(ZipError{library_text(lz().zip_source_error(memory)), {}});
  return bytes;
}

}  // namespace tervane_archive::zip
