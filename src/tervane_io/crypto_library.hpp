#pragma once
// OpenSSL's libcrypto, loaded by the first digest, random draw, key or signature rather than when
// the program starts (tervane_runtime/shared_library.hpp says why): the window opens without
// computing a single digest. Every call the program's libraries make into libcrypto goes through
// this table; include it only from the sources that call it, it brings OpenSSL's headers.
//
//   auto crypto = tervane_io::crypto_library();
//   if (!crypto) return std::unexpected(error(crypto.error()));  // "could not load libcrypto (…): …"
//   EVP_MD_CTX* context = (*crypto)->EVP_MD_CTX_new();
//
// OpenSSL's macros over these functions are spelled out at the call: `BIO_get_mem_data` is
// `BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data)`, `EVP_RSA_gen(bits)` is
// `EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{bits})`.

#include <expected>
#include <string>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

// The functions the program calls, each a slot of the table under its own name.
#define TERVANE_CRYPTO_FUNCTIONS(X) \
  X(BIO_ctrl)                       \
  X(BIO_free)                       \
  X(BIO_new)                        \
  X(BIO_new_mem_buf)                \
  X(BIO_s_mem)                      \
  X(ERR_clear_error)                \
  X(ERR_error_string_n)             \
  X(ERR_get_error)                  \
  X(EVP_DigestFinal_ex)             \
  X(EVP_DigestInit_ex)              \
  X(EVP_DigestSign)                 \
  X(EVP_DigestSignInit)             \
  X(EVP_DigestUpdate)               \
  X(EVP_DigestVerify)               \
  X(EVP_DigestVerifyInit)           \
  X(EVP_MD_CTX_free)                \
  X(EVP_MD_CTX_new)                 \
  X(EVP_MD_fetch)                   \
  X(EVP_PKEY_Q_keygen)              \
  X(EVP_PKEY_free)                  \
  X(EVP_PKEY_get_base_id)           \
  X(EVP_PKEY_new_raw_public_key)    \
  X(EVP_md5)                        \
  X(EVP_sha1)                       \
  X(EVP_sha256)                     \
  X(EVP_sha512)                     \
  X(OPENSSL_cleanse)                \
  X(PEM_read_bio_PrivateKey)        \
  X(PEM_write_bio_PUBKEY)           \
  X(PEM_write_bio_PrivateKey)       \
  X(RAND_bytes)

namespace tervane_io {

struct CryptoLibrary {
#define TERVANE_SLOT(name) decltype(&::name) name;
  TERVANE_CRYPTO_FUNCTIONS(TERVANE_SLOT)
#undef TERVANE_SLOT
};

// Loads `file` (a name the dynamic loader searches for, or a path) and resolves every function
// of the table.
[[nodiscard]] std::expected<CryptoLibrary, std::string> load_crypto_library(const char* file);

// Loads the system's libcrypto once, on the first call from any thread, and keeps it for the
// process's life. The error says which library could not be loaded or which function it lacks.
[[nodiscard]] const std::expected<const CryptoLibrary*, std::string>& crypto_library();

// Only after `crypto_library()` succeeded (on a key or context it made).
[[nodiscard]] const CryptoLibrary& loaded_crypto();

}  // namespace tervane_io
