/*
 * Checks how the libarchive and libzip loaders fail and that each system library is loaded once
 * and shared. The failure tests call the loaders directly with other file names, so the kept
 * results stay untouched. The second test needs both system libraries installed.
 */
#include <gtest/gtest.h>

#include "tervane_archive/detail/libarchive.hpp"
#include "tervane_archive/detail/libzip.hpp"

namespace tervane_archive::detail {
namespace {

TEST(ArchiveLibraries, SayWhichLibraryCouldNotBeLoadedOrWhatItLacks) {
  auto missing_archive = load_libarchive("libtervane-no-such-archive.so.13");
  ASSERT_FALSE(missing_archive);
  // Only the start is compared, because the rest of the message is the reason for the failure.
  EXPECT_TRUE(missing_archive.error().starts_with("could not load libarchive (libtervane-no-such-archive.so.13): "))
      << missing_archive.error();
  auto missing_zip = load_libzip("libtervane-no-such-zip.so.4");
  ASSERT_FALSE(missing_zip);
  EXPECT_TRUE(missing_zip.error().starts_with("could not load libzip (libtervane-no-such-zip.so.4): "))
      << missing_zip.error();

  // Libraries that load but are something else.
  auto other_archive = load_libarchive("libz.so.1");
  ASSERT_FALSE(other_archive);
  // The function named is the first in the table's list, so reordering that list changes this
  // message.
  EXPECT_EQ(other_archive.error(),
            "the libarchive found (libz.so.1) is too old or not libarchive: it lacks archive_entry_filetype");
  auto other_zip = load_libzip("libz.so.1");
  ASSERT_FALSE(other_zip);
  EXPECT_EQ(other_zip.error(), "the libzip found (libz.so.1) is too old or not libzip: it lacks zip_close");
}

TEST(ArchiveLibraries, LoadTheSystemLibrariesOnceForEveryCaller) {
  const auto& archive = libarchive();
  ASSERT_TRUE(archive) << archive.error();
  // Comparing addresses shows that a second call returns the same kept object, not an equal copy.
  EXPECT_EQ(&libarchive(), &archive);
  EXPECT_EQ(&loaded_libarchive(), *archive);
  EXPECT_NE((*archive)->archive_read_new, nullptr);

  const auto& zip = libzip();
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_EQ(&libzip(), &zip);
  EXPECT_EQ(&loaded_libzip(), *zip);
  EXPECT_NE((*zip)->zip_open, nullptr);
}

}  // namespace
}  // namespace tervane_archive::detail
