#pragma once
// A C library loaded on its first use instead of when the program starts: the functions a module
// calls sit in a table resolved by name. Every shared library the program names is mapped and
// bound before `main`; curl, the archive libraries and libcrypto (with the libraries they bring)
// are needed only once a request is made, an archive opened or a digest computed.
//
//   auto table = load_library<Libzip>("libzip", "libzip.so.4", [](Resolver& resolve, Libzip& zip) {
//     resolve("zip_open", zip.zip_open);
//   });                                          // "could not load libzip (libzip.so.4): …"

#include <dlfcn.h>

#include <expected>
#include <string>
#include <string_view>

namespace tervane_runtime {

// Fills a table's slots from the loaded library and keeps the first name it lacks.
struct Resolver {
  void* library = nullptr;
  std::string missing;

  template <typename Function>
  void operator()(const char* name, Function& slot) {
    void* found = dlsym(library, name);
    if (found == nullptr) {
      if (missing.empty()) missing = name;
      return;
    }
    slot = reinterpret_cast<Function>(found);
  }
};

// Loads `file` (a name the dynamic loader searches for, or a path) and resolves the table
// through `fill`; the library stays loaded for the process's life. `what` names the library in
// the error a person reads.
template <typename Table, typename Fill>
std::expected<Table, std::string> load_library(std::string_view what, const char* file, Fill fill) {
  // Local: the library's symbols stay out of the namespace the rest of the process resolves in.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::unexpected("could not load " + std::string(what) + " (" + file + "): " + (why ? why : "not found"));
  }
  Table table{};
  Resolver resolve{.library = library, .missing = {}};
  fill(resolve, table);
  if (!resolve.missing.empty()) {
    dlclose(library);
    return std::unexpected("the " + std::string(what) + " found (" + file + ") is too old or not " + std::string(what) +
                           ": it lacks " + resolve.missing);
  }
  return table;
}

}  // namespace tervane_runtime
