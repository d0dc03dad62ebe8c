/*
 * Checks the loader's two error messages, then that the system's library is loaded into one
 * shared, fully filled table. The second test needs a libcrypto installed.
 */
#include "tervane_io/crypto_library.hpp"

#include <gtest/gtest.h>

#include "tervane_io/digest.hpp"

namespace tervane_io {
namespace {

TEST(CryptoLibrary, says_which_library_could_not_be_loaded_or_what_it_lacks) {
  auto missing = load_crypto_library("libtervane-no-such-crypto.so.3");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("could not load libcrypto (libtervane-no-such-crypto.so.3): "))
      << missing.error();

  // A library that loads but is not libcrypto.
  auto other = load_crypto_library("libz.so.1");
  ASSERT_FALSE(other);
  // BIO_ctrl is the first name in the function list, so it is the one reported missing.
  EXPECT_EQ(other.error(), "the libcrypto found (libz.so.1) is too old or not libcrypto: it lacks BIO_ctrl");
}

TEST(CryptoLibrary, loads_the_system_library_once_for_every_caller) {
  const auto& first = crypto_library();
  ASSERT_TRUE(first) << first.error();
  // Comparing addresses shows that callers share one object, not equal copies.
  EXPECT_EQ(&crypto_library(), &first);
  EXPECT_EQ(&loaded_crypto(), *first);

  const CryptoLibrary& crypto = **first;
#define TERVANE_FILLED(name) EXPECT_NE(crypto.name, nullptr) << #name;
  TERVANE_CRYPTO_FUNCTIONS(TERVANE_FILLED)
#undef TERVANE_FILLED
  unsigned char bytes[16] = {};
  // 1 is OpenSSL's success value; the call shows that a resolved pointer really works.
  EXPECT_EQ(crypto.RAND_bytes(bytes, sizeof bytes), 1);
}

}  // namespace
}  // namespace tervane_io
