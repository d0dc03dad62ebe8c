/*
 * Fills a table of libcrypto function pointers by name and keeps one such table for the whole
 * process.
 */
#include "tervane_io/crypto_library.hpp"

#include "tervane_runtime/shared_library.hpp"

namespace tervane_io {
namespace {

#if defined(__APPLE__)
constexpr const char* system_crypto = "libcrypto.3.dylib";
#else
constexpr const char* system_crypto = "libcrypto.so.3";
#endif

}  // namespace

std::expected<CryptoLibrary, std::string> load_crypto_library(const char* file) {
  return tervane_runtime::load_library<CryptoLibrary>("libcrypto", file, [](auto& resolve, CryptoLibrary& table) {
// Each listed name becomes one call, such as resolve("BIO_ctrl", table.BIO_ctrl).
#define TERVANE_RESOLVE(name) resolve(#name, table.name);
    TERVANE_CRYPTO_FUNCTIONS(TERVANE_RESOLVE)
#undef TERVANE_RESOLVE
  });
}

const std::expected<const CryptoLibrary*, std::string>& crypto_library() {
  static const auto loaded = load_crypto_library(system_crypto);
  // Points into the static above, so the address stays valid. A failure is kept too: later calls
  // return the same error without another attempt.
  static const std::expected<const CryptoLibrary*, std::string> library =
      loaded ? std::expected<const CryptoLibrary*, std::string>(&*loaded) : std::unexpected(loaded.error());
  return library;
}

const CryptoLibrary& loaded_crypto() { return **crypto_library(); }

}  // namespace tervane_io
