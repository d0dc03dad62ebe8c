/*
 * Loads zlib through `load_library` with a table of two function slots, once successfully and then
 * along both failure paths: a file the loader cannot find, and a library that lacks a requested
 * name.
 */
#include "tervane_runtime/shared_library.hpp"

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

struct Zlib {
  const char* (*zlibVersion)() = nullptr;
  unsigned long (*adler32)(unsigned long, const unsigned char*, unsigned int) = nullptr;
};

TEST(SharedLibrary, ResolvesATableByNameOrSaysWhatIsMissing) {
  const struct {
    const char* file;
    const char* second;  // the name the second slot is resolved by
    std::string error;   // a prefix of it; empty when the table loads
  } cases[] = {
      {"libz.so.1", "adler32", ""},
      {"libtervane-no-such-library.so.1", "adler32", "could not load zlib (libtervane-no-such-library.so.1): "},
      {"libz.so.1", "tervane_no_such_function",
       "the zlib found (libz.so.1) is too old or not zlib: it lacks tervane_no_such_function"},
  };
  for (const auto& c : cases) {
    auto table = load_library<Zlib>("zlib", c.file, [&](Resolver& resolve, Zlib& zlib) {
      resolve("zlibVersion", zlib.zlibVersion);
      // The third case passes a name zlib lacks, so the resolver records it and the load fails
      // although `zlibVersion` was found.
      resolve(c.second, zlib.adler32);
    });
    if (c.error.empty()) {
      ASSERT_TRUE(table) << table.error();
      EXPECT_EQ(table->zlibVersion()[0], '1');
      // zlib's `adler32` returns its starting value, 1, when given a null buffer, so the call
      // needs no data.
      EXPECT_EQ(table->adler32(1, nullptr, 0), 1u);
    } else {
      ASSERT_FALSE(table) << c.second;
      EXPECT_TRUE(table.error().starts_with(c.error)) << table.error();
    }
  }
}

}  // namespace
}  // namespace tervane_runtime
