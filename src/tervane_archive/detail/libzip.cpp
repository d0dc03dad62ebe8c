/*
 * Does for libzip what the libarchive loader does: one lookup per listed function, with the result
 * kept for the process.
 */
#include "tervane_archive/detail/libzip.hpp"

#include "tervane_runtime/shared_library.hpp"

namespace tervane_archive::detail {

std::expected<Libzip, std::string> load_libzip(const char* file) {
  return tervane_runtime::load_library<Libzip>("libzip", file, [](auto& resolve, Libzip& table) {
#define TERVANE_RESOLVE(name) resolve(#name, table.name);
    TERVANE_LIBZIP_FUNCTIONS(TERVANE_RESOLVE)
#undef TERVANE_RESOLVE
  });
}

const std::expected<const Libzip*, std::string>& libzip() {
  static const auto loaded = load_libzip("libzip.so.4");
  // The first static owns the table and this one points into it, so their order matters. An error
  // is kept as well and is not retried.
  static const std::expected<const Libzip*, std::string> library =
      loaded ? std::expected<const Libzip*, std::string>(&*loaded) : std::unexpected(loaded.error());
  return library;
}

const Libzip& loaded_libzip() { return **libzip(); }

}  // namespace tervane_archive::detail
