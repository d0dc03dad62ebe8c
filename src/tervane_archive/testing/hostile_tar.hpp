#pragma once
// Gzip-compressed tar files for tests, written exactly as given: any path, any entry type
// (devices and pipes included), links that lead anywhere. Written with libarchive directly, as
// `tar::Writer` makes only ordinary entries; a test program that includes this links libarchive.

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tervane_archive::testing {

struct TarEntry {
  std::string path;
  int type = AE_IFREG;
  std::string content{};
  std::optional<std::string> link{};  // symbolic link target
  std::optional<std::string> hardlink{};
  int mode = 0644;
};

// False when libarchive refused any part.
inline bool write_tgz(const std::filesystem::path& file, const std::vector<TarEntry>& entries) {
  ::archive* out = archive_write_new();
  bool ok = archive_write_add_filter_gzip(out) == ARCHIVE_OK &&
            archive_write_set_format_pax_restricted(out) == ARCHIVE_OK &&
            archive_write_open_filename(out, file.c_str()) == ARCHIVE_OK;
  for (const auto& e : entries) {
    if (!ok) break;
    ::archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_filetype(entry, static_cast<unsigned>(e.type));
    archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    if (e.link) archive_entry_set_symlink(entry, e.link->c_str());
    if (e.hardlink) {
      archive_entry_set_hardlink(entry, e.hardlink->c_str());
      archive_entry_set_size(entry, 0);
    }
    ok = archive_write_header(out, entry) == ARCHIVE_OK;
    if (ok && !e.content.empty() && !e.hardlink)
      ok = archive_write_data(out, e.content.data(), e.content.size()) == static_cast<la_ssize_t>(e.content.size());
    archive_entry_free(entry);
  }
  ok = archive_write_close(out) == ARCHIVE_OK && ok;
  archive_write_free(out);
  return ok;
}

}  // namespace tervane_archive::testing
