#pragma once
// libzip, loaded by the first zip archive opened or written rather than when the program
// starts (tervane_runtime/shared_library.hpp says why). Entry points call `libzip()` and report
// its error; what runs on a handle they made calls `loaded_libzip()`.
//
//   auto library = libzip();
//   if (!library) return std::unexpected(Error{library.error()});  // "could not load libzip (…): …"
//   (*library)->zip_open(path.c_str(), ZIP_RDONLY, &code);

#include <zip.h>

#include <expected>
#include <string>

// The functions the module and its test writers (testing/) call, each a slot of the table under
// its own name.
#define TERVANE_LIBZIP_FUNCTIONS(X)   \
  X(zip_close)                        \
  X(zip_discard)                      \
  X(zip_error_code_system)            \
  X(zip_error_code_zip)               \
  X(zip_error_fini)                   \
  X(zip_error_init)                   \
  X(zip_error_init_with_code)         \
  X(zip_error_set)                    \
  X(zip_error_strerror)               \
  X(zip_error_system_type)            \
  X(zip_error_to_data)                \
  X(zip_fclose)                       \
  X(zip_file_add)                     \
  X(zip_file_get_error)               \
  X(zip_file_get_external_attributes) \
  X(zip_file_set_external_attributes) \
  X(zip_file_set_encryption)          \
  X(zip_file_set_mtime)               \
  X(zip_file_strerror)                \
  X(zip_fopen_index)                  \
  X(zip_fread)                        \
  X(zip_get_num_entries)              \
  X(zip_name_locate)                  \
  X(zip_open)                         \
  X(zip_open_from_source)             \
  X(zip_set_file_compression)         \
  X(zip_source_buffer_create)         \
  X(zip_source_buffer)                \
  X(zip_source_close)                 \
  X(zip_source_error)                 \
  X(zip_source_free)                  \
  X(zip_source_function_create)       \
  X(zip_source_keep)                  \
  X(zip_source_make_command_bitmap)   \
  X(zip_source_open)                  \
  X(zip_source_read)                  \
  X(zip_source_stat)                  \
  X(zip_stat_index)                   \
  X(zip_stat_init)                    \
  X(zip_strerror)

namespace tervane_archive::detail {

struct Libzip {
#define TERVANE_SLOT(name) decltype(&::name) name;
  TERVANE_LIBZIP_FUNCTIONS(TERVANE_SLOT)
#undef TERVANE_SLOT
};

// Loads `file` and resolves every function of the table.
[[nodiscard]] std::expected<Libzip, std::string> load_libzip(const char* file);

// Loads the system's libzip once, on the first call from any thread, and keeps it for the
// process's life.
[[nodiscard]] const std::expected<const Libzip*, std::string>& libzip();

// Only after `libzip()` succeeded (on a handle it made).
[[nodiscard]] const Libzip& loaded_libzip();

}  // namespace tervane_archive::detail
