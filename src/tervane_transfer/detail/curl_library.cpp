#include "tervane_transfer/detail/curl_library.hpp"

#include <dlfcn.h>

namespace tervane_transfer::detail {
namespace {

#if defined(__APPLE__)
constexpr const char* system_curl = "libcurl.4.dylib";
#else
constexpr const char* system_curl = "libcurl.so.4";
#endif

template <typename Function>
bool resolve(void* library, const char* name, Function& slot, std::string& missing) {
  void* found = dlsym(library, name);
  if (found == nullptr) {
    if (missing.empty()) missing = name;
    return false;
  }
  slot = reinterpret_cast<Function>(found);
  return true;
}

}  // namespace

std::expected<CurlLibrary, std::string> load_curl_library(const char* file) {
  // Local: curl's symbols stay out of the global namespace the rest of the process resolves in.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::unexpected(std::string("could not load libcurl (") + file + "): " + (why ? why : "not found"));
  }
  CurlLibrary curl{};
  std::string missing;
  resolve(library, "curl_global_init", curl.global_init, missing);
  resolve(library, "curl_global_init_mem", curl.global_init_mem, missing);
  resolve(library, "curl_free", curl.free, missing);
  resolve(library, "curl_easy_init", curl.easy_init, missing);
  resolve(library, "curl_easy_cleanup", curl.easy_cleanup, missing);
  resolve(library, "curl_easy_reset", curl.easy_reset, missing);
  resolve(library, "curl_easy_setopt", curl.easy_setopt, missing);
  resolve(library, "curl_easy_getinfo", curl.easy_getinfo, missing);
  resolve(library, "curl_easy_pause", curl.easy_pause, missing);
  resolve(library, "curl_easy_strerror", curl.easy_strerror, missing);
  resolve(library, "curl_multi_init", curl.multi_init, missing);
  resolve(library, "curl_multi_cleanup", curl.multi_cleanup, missing);
  resolve(library, "curl_multi_setopt", curl.multi_setopt, missing);
  resolve(library, "curl_multi_add_handle", curl.multi_add_handle, missing);
  resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle, missing);
  resolve(library, "curl_multi_perform", curl.multi_perform, missing);
  resolve(library, "curl_multi_poll", curl.multi_poll, missing);
  resolve(library, "curl_multi_wakeup", curl.multi_wakeup, missing);
  resolve(library, "curl_multi_info_read", curl.multi_info_read, missing);
  resolve(library, "curl_share_init", curl.share_init, missing);
  resolve(library, "curl_share_cleanup", curl.share_cleanup, missing);
  resolve(library, "curl_share_setopt", curl.share_setopt, missing);
  resolve(library, "curl_slist_append", curl.slist_append, missing);
  resolve(library, "curl_slist_free_all", curl.slist_free_all, missing);
  resolve(library, "curl_url", curl.url, missing);
  resolve(library, "curl_url_cleanup", curl.url_cleanup, missing);
  resolve(library, "curl_url_get", curl.url_get, missing);
  resolve(library, "curl_url_set", curl.url_set, missing);
  resolve(library, "curl_url_strerror", curl.url_strerror, missing);
  if (!missing.empty()) {
    dlclose(library);
    return std::unexpected(std::string("the libcurl found (") + file + ") is too old or not libcurl: it lacks " +
                           missing);
  }
  return curl;
}

const std::expected<const CurlLibrary*, std::string>& curl_library() {
  static const auto loaded = load_curl_library(system_curl);
  static const std::expected<const CurlLibrary*, std::string> library =
      loaded ? std::expected<const CurlLibrary*, std::string>(&*loaded)
             : std::unexpected(loaded.error());
  return library;
}

const CurlLibrary& loaded_curl() { return **curl_library(); }

}  // namespace tervane_transfer::detail
