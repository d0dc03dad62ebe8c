/*
 * Fills the table through which GL and EGL calls reach libepoxy. `load` copies what `load_entries`
 * resolves into `entries`, and has to succeed before any such call.
 */
#include "tervane_gpu/gl.hpp"

#include "tervane_runtime/shared_library.hpp"

namespace tervane_gpu::gl {

Entries entries;

std::expected<Entries, std::string> load_entries(const char* file) {
  return tervane_runtime::load_library<Entries>("libepoxy", file, [](auto& resolve, Entries& table) {
#define TERVANE_GL_RESOLVE(name) resolve("epoxy_" #name, table.slot_##name);
    TERVANE_GL_ENTRIES(TERVANE_GL_RESOLVE)
#undef TERVANE_GL_RESOLVE
#define TERVANE_GL_RESOLVE(name) resolve("epoxy_" #name, table.slot_epoxy_##name);
    TERVANE_GL_FUNCTIONS(TERVANE_GL_RESOLVE)
#undef TERVANE_GL_RESOLVE
  });
}

const std::expected<void, std::string>& load() {
  // A local static is initialised once even when threads race; a failure is kept too and not
  // retried.
  static const std::expected<void, std::string> loaded = []() -> std::expected<void, std::string> {
    auto table = load_entries("libepoxy.so.0");
    if (!table) return std::unexpected(std::move(table.error()));
    entries = *table;
    return {};
  }();
  return loaded;
}

}  // namespace tervane_gpu::gl
