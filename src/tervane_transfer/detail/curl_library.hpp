#pragma once
// libcurl, loaded when the first request or URL needs it rather than when the program starts:
// the launcher's window opens before anything is downloaded, and curl's own libraries (TLS,
// Kerberos, LDAP, SSH, IDN…) cost a start more than all the rest of the program's do.
//
//   auto curl = curl_library();
//   if (!curl) return std::unexpected((curl.error()));   // "could not load libcurl: …"
//   CURLU* url = (*curl)->url();

#include <expected>
#include <string>

#include <curl/curl.h>

namespace tervane_transfer::detail {

// The curl functions the transfer library calls, resolved from the loaded library.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_init_mem) global_init_mem;
  decltype(&::curl_free) free;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_cleanup) share_cleanup;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_strerror) url_strerror;
};

// Loads `file` (a library name the dynamic loader searches for, or a path) and resolves every
// function of the table; the library stays loaded for the process's life.
[[nodiscard]] std::expected<CurlLibrary, std::string> load_curl_library(const char* file);

// Loads the system's libcurl once, on the first call from any thread, and keeps it for the process's
// life. The error says which library could not be loaded or which function it lacks.
[[nodiscard]] const std::expected<const CurlLibrary*, std::string>& curl_library();

// The library a caller already holds (a transport's, a handle's): only after `curl_library()`
// succeeded.
[[nodiscard]] const CurlLibrary& loaded_curl();

}  // namespace tervane_transfer::detail
