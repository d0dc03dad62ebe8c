// Zip archives through libzip, the one place that calls it: reading entries by index with their
// declared sizes, and writing Deflate entries with fixed times, optionally in ZIP64 form.
//
//   auto archive = zip::Reader::open(path);                     // ZipError on a non-zip
//   for (std::uint64_t i = 0; i < archive->count(); ++i) {
//     auto entry = archive->entry(i);                           // name, declared size, flags
//     if (auto clean = zip::enclosed_name(entry->name)) archive->extract(i, target / *clean);
//   }
//
//   auto out = zip::Writer::create(temporary, {.force_zip64 = true});
//   out->add_file("game/options.txt", game / "options.txt");   // read when `finish` runs
//   out->finish();                                              // the whole archive is written here
//
// An entry's bytes are never trusted beyond its declared size: a read that yields more is an
// error, so the callers' limits, checked on the declared sizes before anything is written,
// hold for what is written. Nothing throws.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tervane_archive::zip {

// A failure of the zip library, or of the file under it, with the text the user reads.
struct ZipError {
  std::string text;
  // Set when the failure was the file system's (opening or reading the archive or a source
  // file, writing the target).
  std::error_code code{};
};

// A failed extraction: of the archive (a damaged or lying entry) or of the file written.
struct ExtractError {
  bool archive = false;
  std::string text;
  std::error_code code{};
};

// The text of an encrypted entry's refusal.
inline constexpr std::string_view encrypted_text = "Password required to decrypt file";

// The system that wrote an entry, which says how its external attributes read.
enum class HostSystem { Dos, Unix, Other };

struct EntryInfo {
  // As stored, read as UTF-8 when valid and as CP437 otherwise.
  std::string name;
  std::uint64_t size = 0;
  bool encrypted = false;
  HostSystem host = HostSystem::Dos;
  // Unix entries keep their mode in the upper 16 bits; DOS ones their attribute bits below.
  std::uint32_t external_attributes = 0;
};

// The Unix mode of an entry (file type and permission bits): a Unix entry's own, a DOS entry's
// made from its folder and read-only bits; none when the entry has no attributes or comes from
// another system.
std::optional<std::uint32_t> unix_mode(const EntryInfo& entry) noexcept;

// An open entry's data, read in pieces. Reads past the entry's declared size are the caller's
// to refuse (see `Reader::extract`).
class EntryReader {
 public:
  EntryReader(EntryReader&&) noexcept;
  EntryReader& operator=(EntryReader&&) noexcept;
  ~EntryReader();

  // Bytes read into `buffer`; 0 at the end of the data.
  std::expected<std::size_t, ZipError> read(std::span<std::uint8_t> buffer);

 private:
  friend class Reader;
  struct File;
  explicit EntryReader(std::unique_ptr<File> file);
  std::unique_ptr<File> file_;
};

// The cleaned relative form of a stored entry name: slash and backslash separate parts, a
// leading root or drive is dropped, "." parts vanish, ".." removes the part before it; parts are
// joined with "/". No value when the name holds NUL, climbs above its root, has a drive after
// its first part, or leaves nothing.
std::optional<std::string> enclosed_name(std::string_view stored);

// `enclosed_name` of a name that is relative: none for a name that starts at a root or names a
// drive or other prefix in its first part.
std::optional<std::string> relative_name(std::string_view stored);

// True when a stored name ends in a slash or a backslash: a folder entry.
bool is_folder_name(std::string_view stored) noexcept;

class Reader {
 public:
  // Opening the file, then reading it as a zip; `code` is set when the file could not be
  // opened at all.
  static std::expected<Reader, ZipError> open(const std::filesystem::path& path);
  // An archive held in memory; `bytes` must outlive the reader.
  static std::expected<Reader, ZipError> open_bytes(std::span<const std::uint8_t> bytes);
  static std::expected<Reader, ZipError> open_bytes(std::string_view bytes);

  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  std::uint64_t count() const noexcept;
  std::expected<EntryInfo, ZipError> entry(std::uint64_t index) const;
  // The index of the entry of exactly this name.
  std::optional<std::uint64_t> find(std::string_view name) const;
  // Opens the entry's data and closes it again: an encrypted entry, an unknown compression
  // method or a damaged local header fails here.
  std::expected<void, ZipError> check(std::uint64_t index) const;
  // The entry's data to read in pieces; an encrypted entry fails with `encrypted_text`.
  std::expected<EntryReader, ZipError> open_entry(std::uint64_t index) const;
  // At most `cap` bytes of the entry.
  std::expected<std::string, ZipError> read_prefix(std::uint64_t index, std::size_t cap) const;
  // Streams the entry into `target` (created or truncated; its parent must exist).
  std::expected<std::uint64_t, ExtractError> extract(std::uint64_t index, const std::filesystem::path& target) const;

 private:
  struct Archive;
  explicit Reader(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

// Entries above this size take the ZIP64 extension when asked for large entries only: room for
// Deflate's growth on incompressible data below 4 GiB.
inline constexpr std::uint64_t large_entry_size = 0xFF00'0000ull;

struct WriterOptions {
  // Every entry carries the ZIP64 extension (version needed 4.5), so entries of 4 GiB and
  // more fit; without it a file of 4 GiB or more fails the archive.
  bool force_zip64 = false;
  int deflate_level = 6;
  // Only entries larger than this carry the ZIP64 extension; the others stay plain.
  std::optional<std::uint64_t> zip64_above = std::nullopt;
};

// File entries carry the Unix mode 0644 and folders 0755.
// Entries are queued and read while `finish` writes the archive; `before_each` runs before
// each queued file is opened, and a failure it returns ends the archive with that error.
class Writer {
 public:
  // Creates the file at once so that a path that cannot be written fails here; whatever had the
  // name (a link among them) is replaced, never written through.
  static std::expected<Writer, ZipError> create(const std::filesystem::path& path, WriterOptions options);
  // An archive built in memory, whose bytes `finish_bytes` gives.
  static std::expected<Writer, ZipError> create_in_memory(WriterOptions options);

  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;
  // An unfinished writer leaves the file as it was created (empty): callers remove it.
  ~Writer();

  std::expected<void, ZipError> add_bytes(std::string_view name, std::string bytes);
  std::expected<void, ZipError> add_file(std::string_view name, const std::filesystem::path& source);
  // A folder entry; `name` ends in "/".
  std::expected<void, ZipError> add_folder(std::string_view name);
  // Checked before each file's bytes are read; an error ends `finish` with it.
  void before_each(std::function<std::optional<ZipError>()> check);
  // Writes the archive; the first source failure is returned as it was (with its code).
  std::expected<void, ZipError> finish();
  // `finish` for a writer made by `create_in_memory`: the archive's bytes.
  std::expected<std::string, ZipError> finish_bytes();

 private:
  struct Archive;
  explicit Writer(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

}  // namespace tervane_archive::zip
