#include "tervane_transfer/detail/curl_library.hpp"

#include "tervane_runtime/shared_library.hpp"

namespace tervane_transfer::detail {
namespace {

#if defined(__APPLE__)
constexpr const char* system_curl = "libcurl.4.dylib";
#else
constexpr const char* system_curl = "libcurl.so.4";
#endif

}  // namespace

std::expected<CurlLibrary, std::string> load_curl_library(const char* file) {
  return tervane_runtime::load_library<CurlLibrary>("libcurl", file, [](auto& resolve, CurlLibrary& curl) {
    resolve("curl_global_init", curl.global_init);
    resolve("curl_global_init_mem", curl.global_init_mem);
    resolve("curl_free", curl.free);
    resolve("curl_easy_init", curl.easy_init);
    resolve("curl_easy_cleanup", curl.easy_cleanup);
    resolve("curl_easy_reset", curl.easy_reset);
    resolve("curl_easy_setopt", curl.easy_setopt);
    resolve("curl_easy_getinfo", curl.easy_getinfo);
    resolve("curl_easy_pause", curl.easy_pause);
    resolve("curl_easy_strerror", curl.easy_strerror);
    resolve("curl_multi_init", curl.multi_init);
    resolve("curl_multi_cleanup", curl.multi_cleanup);
    resolve("curl_multi_setopt", curl.multi_setopt);
    resolve("curl_multi_add_handle", curl.multi_add_handle);
    resolve("curl_multi_remove_handle", curl.multi_remove_handle);
    resolve("curl_multi_perform", curl.multi_perform);
    resolve("curl_multi_poll", curl.multi_poll);
    resolve("curl_multi_wakeup", curl.multi_wakeup);
    resolve("curl_multi_info_read", curl.multi_info_read);
    resolve("curl_share_init", curl.share_init);
    resolve("curl_share_cleanup", curl.share_cleanup);
    resolve("curl_share_setopt", curl.share_setopt);
    resolve("curl_slist_append", curl.slist_append);
    resolve("curl_slist_free_all", curl.slist_free_all);
    resolve("curl_url", curl.url);
    resolve("curl_url_cleanup", curl.url_cleanup);
    resolve("curl_url_get", curl.url_get);
    resolve("curl_url_set", curl.url_set);
    resolve("curl_url_strerror", curl.url_strerror);
  });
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
