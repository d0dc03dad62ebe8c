/*
 * Fills the table of libarchive functions from a shared library and keeps one copy for the whole
 * process.
 */
#include "tervane_archive/detail/libarchive.hpp"

#include "tervane_runtime/shared_library.hpp"

namespace tervane_archive::detail {

std::expected<Libarchive, std::string> load_libarchive(const char* file) {
  return tervane_runtime::load_library<Libarchive>("libarchive", file, [](auto& resolve, Libarchive& table) {
// Expands the list to one lookup per function, so the symbol name and the slot cannot differ.
#define TERVANE_RESOLVE(name) resolve(#name, table.name);
    TERVANE_LIBARCHIVE_FUNCTIONS(TERVANE_RESOLVE)
#undef TERVANE_RESOLVE
  });
}

const std::expected<const Libarchive*, std::string>& libarchive() {
  static const auto loaded = load_libarchive("libarchive.so.13");
  // Points into the static above. A failure is kept too: later calls return the same error without
  // trying again.
  static const std::expected<const Libarchive*, std::string> library =
      loaded ? std::expected<const Libarchive*, std::string>(&*loaded) : std::unexpected(loaded.error());
  return library;
}

const Libarchive& loaded_libarchive() { return **libarchive(); }

}  // namespace tervane_archive::detail
