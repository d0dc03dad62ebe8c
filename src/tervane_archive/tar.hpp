// Tar archives, plain or gzip-compressed, through libarchive, the one place that calls it:
// reading entries in order, writing them below a folder with libarchive's own checks as a last
// net, and writing an archive.
//
//   auto in = tar::Reader::open(file);
//   auto disk = tar::DiskWriter::create(/*keep_permissions=*/true);
//   while (auto entry = in->next()) {                  // an error, or none at the end
//     if (!*entry) break;
//     if ((*entry)->type == tar::EntryType::File) disk.write_file(*in, root / clean, (*entry)->permissions);
//   }
//
//   auto out = tar::Writer::create(file);             // gzip-compressed pax
//   out->add_file("jdk/bin/java", bytes, 0755);
//   out->finish();
//
// The disk writer never writes through a link already on disk and never to a path holding
// "..": the caller's own checks of names and links come first; these catch what they miss.
// Nothing throws.
#pragma once

#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tervane_archive::tar {

struct TarError {
  std::string text;
  // The system's error when there was one (a file that could not be read or written).
  std::error_code code{};
};

enum class EntryType { File, Folder, SymbolicLink, HardLink, Other };

struct Entry {
  std::string path;
  EntryType type = EntryType::Other;
  // The target of a symbolic or hard link, as stored.
  std::string link;
  std::uint32_t permissions = 0;
  std::uint64_t size = 0;
};

class DiskWriter;

class Reader {
 public:
  static std::expected<Reader, TarError> open(const std::filesystem::path& path);

  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  // The next entry; none at the end of the archive. Its data is read by `DiskWriter::write_file`
  // or skipped by the next call.
  std::expected<std::optional<Entry>, TarError> next();

 private:
  friend class DiskWriter;
  struct Archive;
  explicit Reader(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

class DiskWriter {
 public:
  // With `keep_permissions`, files get the permission bits they are given; without, the usual
  // ones under the process's umask.
  static std::expected<DiskWriter, TarError> create(bool keep_permissions);

  DiskWriter(DiskWriter&&) noexcept;
  DiskWriter& operator=(DiskWriter&&) noexcept;
  ~DiskWriter();

  // The data of the reader's current entry, written to `target`.
  std::expected<void, TarError> write_file(Reader& from, const std::filesystem::path& target,
                                           std::uint32_t permissions);
  // A copy of the file at `source` (already checked by the caller), written to `target`.
  std::expected<void, TarError> copy_file(const std::filesystem::path& source, const std::filesystem::path& target,
                                          std::uint32_t permissions);
  std::expected<void, TarError> write_folder(const std::filesystem::path& target, std::uint32_t permissions);
  std::expected<void, TarError> write_symbolic_link(const std::filesystem::path& target, std::string_view link);

 private:
  struct Archive;
  explicit DiskWriter(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

// Writes a gzip-compressed tar (pax) file; every entry carries the same time.
class Writer {
 public:
  static std::expected<Writer, TarError> create(const std::filesystem::path& path, std::time_t entry_time = 0);

  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;
  // An unfinished writer leaves an incomplete file: callers remove it.
  ~Writer();

  std::expected<void, TarError> add_file(std::string_view name, std::string_view bytes, std::uint32_t permissions);
  std::expected<void, TarError> add_folder(std::string_view name, std::uint32_t permissions);
  std::expected<void, TarError> add_symbolic_link(std::string_view name, std::string_view link);
  // An entry that names an earlier one's path as its data.
  std::expected<void, TarError> add_hard_link(std::string_view name, std::string_view target);
  std::expected<void, TarError> finish();

 private:
  struct Archive;
  explicit Writer(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

}  // namespace tervane_archive::tar
