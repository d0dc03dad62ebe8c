/*
 * Checks the loader's two failures, a library that cannot be opened and one that opens but lacks
 * curl's functions, then the single table shared by all callers.
 */
#include "tervane_transfer/detail/curl_library.hpp"

#include <gtest/gtest.h>

namespace tervane_transfer::detail {
namespace {

TEST(CurlLibrary, SaysWhichLibraryCouldNotBeLoadedOrWhatItLacks) {
  auto missing = load_curl_library("libtervane-no-such-curl.so.4");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("could not load libcurl (libtervane-no-such-curl.so.4): ")) << missing.error();

  // A library that loads but is not curl.
  auto other = load_curl_library("libz.so.1");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "the libcurl found (libz.so.1) is too old or not libcurl: it lacks curl_global_init");
}

TEST(CurlLibrary, LoadsTheSystemLibraryOnceForEveryCaller) {
  const auto& first = curl_library();
  ASSERT_TRUE(first) << first.error();
  // Compares addresses, not contents: a second load returning an equal table would still fail
  // here.
  EXPECT_EQ(&curl_library(), &first);
  EXPECT_EQ(&loaded_curl(), *first);
  EXPECT_STREQ((*first)->easy_strerror(CURLE_OK), "No error");
}

}  // namespace
}  // namespace tervane_transfer::detail
