#pragma once
// libarchive, loaded by the first tar archive opened or written rather than when the program
// starts (tervane_runtime/shared_library.hpp says why). Entry points call `libarchive()` and report
// its error; what runs on a handle they made calls `loaded_libarchive()`.
//
//   auto library = libarchive();
//   if (!library) return std::unexpected(Error{library.error()});  // "could not load libarchive (…): …"
//   (*library)->archive_read_new();

#include <archive.h>
#include <archive_entry.h>

#include <expected>
#include <string>

// The functions the module calls, each a slot of the table under its own name.
#define TERVANE_LIBARCHIVE_FUNCTIONS(X) \
  X(archive_entry_filetype)             \
  X(archive_entry_free)                 \
  X(archive_entry_hardlink)             \
  X(archive_entry_new)                  \
  X(archive_entry_pathname)             \
  X(archive_entry_perm)                 \
  X(archive_entry_set_filetype)         \
  X(archive_entry_set_hardlink)         \
  X(archive_entry_set_mtime)            \
  X(archive_entry_set_pathname)         \
  X(archive_entry_set_perm)             \
  X(archive_entry_set_size)             \
  X(archive_entry_set_symlink)          \
  X(archive_entry_size)                 \
  X(archive_entry_size_is_set)          \
  X(archive_entry_symlink)              \
  X(archive_errno)                      \
  X(archive_error_string)               \
  X(archive_free)                       \
  X(archive_read_data_block)            \
  X(archive_read_new)                   \
  X(archive_read_next_header)           \
  X(archive_read_open_filename)         \
  X(archive_read_support_filter_gzip)   \
  X(archive_read_support_format_tar)    \
  X(archive_write_add_filter_gzip)      \
  X(archive_write_close)                \
  X(archive_write_data)                 \
  X(archive_write_data_block)           \
  X(archive_write_disk_new)             \
  X(archive_write_disk_set_options)     \
  X(archive_write_finish_entry)         \
  X(archive_write_header)               \
  X(archive_write_new)                  \
  X(archive_write_open_filename)        \
  X(archive_write_set_format_pax_restricted)

namespace tervane_archive::detail {

struct Libarchive {
#define TERVANE_SLOT(name) decltype(&::name) name;
  TERVANE_LIBARCHIVE_FUNCTIONS(TERVANE_SLOT)
#undef TERVANE_SLOT
};

// Loads `file` and resolves every function of the table.
[[nodiscard]] std::expected<Libarchive, std::string> load_libarchive(const char* file);

// Loads the system's libarchive once, on the first call from any thread, and keeps it for the
// process's life.
[[nodiscard]] const std::expected<const Libarchive*, std::string>& libarchive();

// Only after `libarchive()` succeeded (on a handle it made).
[[nodiscard]] const Libarchive& loaded_libarchive();

}  // namespace tervane_archive::detail
