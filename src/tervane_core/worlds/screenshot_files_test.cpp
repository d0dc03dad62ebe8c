/*
 * Checks the screenshot functions against real files in a temporary folder. The fixture writes
 * pictures into a game's "screenshots" folder with chosen modification times, the tests call the
 * functions on that folder, and thumbnails are decoded again to compare their dimensions. Fixed
 * times matter because both the list order and the thumbnail's cache key depend on them. Refusals
 * are checked by kind or by message, often together with a look at the files that had to stay
 * untouched.
 */
#include "tervane_core/worlds/screenshot_files.hpp"

#include <chrono>
#include <future>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_image/jpeg.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::screenshot_files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A one-colour RGBA picture, 4 bytes per pixel, encoded as PNG.
std::string png(std::uint32_t width, std::uint32_t height) {
  const auto bytes = *detail::encode_png({width, height, Bytes(std::size_t{width} * height * 4, 0x7F)});
  return std::string(bytes.begin(), bytes.end());
}

// A one-colour RGB picture, 3 bytes per pixel, encoded as JPEG with quality 90.
std::string jpeg(std::uint32_t width, std::uint32_t height) {
  const auto bytes = *tervane_image::encode_jpeg({width, height, Bytes(std::size_t{width} * height * 3, 0x30)}, 90);
  return std::string(bytes.begin(), bytes.end());
}

// Decodes the whole file and expects it to be valid; the result is dereferenced without a check.
detail::RgbaPicture decoded(const fs::path& file) {
  const auto bytes = tervane_archive::testing::read_bytes(file);
  return *detail::decode_rgba(Bytes(bytes.begin(), bytes.end()), {});
}

// Holds one temporary folder with the game and the thumbnail folder side by side. Neither exists
// until something is written, so a test can also start from a missing folder. `dir` is declared
// first because the two paths are built from it.
class ScreenshotFiles : public ::testing::Test {
 protected:
  // The time is set after writing, since writing the file would replace it with the current time.
  fs::path shot(const std::string& name, const std::string& content, std::int64_t ms = 1000) {
    const auto path = dir.write(fs::path("game/screenshots") / name, content);
    touch(path, ms);
    return path;
  }
  static void touch(const fs::path& path, std::int64_t ms) {
    const auto at = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(at));
  }
  // Lists the file names in the thumbnail folder, leftover temporaries included. The folder is
  // created only when a thumbnail is about to be written, so a missing one counts as empty.
  std::vector<fs::path> thumbnails() {
    std::vector<fs::path> out;
    if (!fs::exists(thumbs)) return out;
    for (const auto& entry : fs::directory_iterator(thumbs)) out.push_back(entry.path().filename());
    return out;
  }

  tervane_testkit::TempDir dir;
  fs::path game = dir.path() / "game";
  fs::path thumbs = dir.path() / "thumbnails";
};

TEST_F(ScreenshotFiles, lists_pictures_newest_first) {
  // The folder does not exist yet: an empty list, not an error.
  EXPECT_TRUE(scan(game)->empty());
  shot("b.png", "bb", 1000);
  shot("a.png", "a", 2000);
  shot("c.PNG", "ccc", 2000);
  shot(".shot.png", "hidden", 3000);
  shot("notes.txt", "text", 3000);
  // A folder and a link, both with picture names, must be missing from the list, and so must the
  // hidden file and the text file, although those two are the newest.
  fs::create_directories(game / "screenshots" / "x.png");
  fs::create_symlink(game / "screenshots" / "a.png", game / "screenshots" / "y.png");
  const auto listed = scan(game);
  ASSERT_TRUE(listed.has_value());
  std::vector<std::pair<std::string, std::uint64_t>> got;
  for (const auto& info : *listed) got.emplace_back(info.name, info.size);
  // "c.PNG" and "a.png" share the time 2000, so the name in descending order decides between them;
  // "b.png" is older and comes last.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{{"c.PNG", 3}, {"a.png", 1}, {"b.png", 2}}));
  EXPECT_EQ(listed->front().modified_ms, 2000);
  EXPECT_EQ(listed->front().path, game / "screenshots" / "c.PNG");
}

TEST_F(ScreenshotFiles, names_never_leave_the_folder) {
  shot("a.png", "a");
  dir.write("secret.png", "outside");
  fs::create_symlink(game / "screenshots" / "a.png", game / "screenshots" / "l.png");
  // In turn: a step to the parent folder, a path into a subfolder, an empty name, an extension
  // that is no picture, and a link. The link is refused although it leads to a picture in the same
  // folder.
  for (const char* bad : {"../secret.png", "x/a.png", "", "a.txt", "l.png"}) {
    EXPECT_EQ(read(game, bad).error().message(), fmt::format("unsafe screenshot name {}", tervane_core::quoted(bad)))
        << bad;
  }
  // A well-formed name without a file has its own message.
  EXPECT_EQ(read(game, "gone.png").error().message(), "no screenshot \"gone.png\"");
  EXPECT_EQ(remove(game, "../secret.png").error().kind(), ScreenshotError::Kind::UnsafeName);
  EXPECT_TRUE(fs::exists(dir.path() / "secret.png"));
  ASSERT_TRUE(remove(game, "a.png").has_value());
  EXPECT_FALSE(fs::exists(game / "screenshots" / "a.png"));
}

TEST_F(ScreenshotFiles, reads_files_up_to_64_mebibytes) {
  // Reading does not decode, so plain filler bytes will do. Exactly the limit is accepted and one
  // byte more is refused.
  shot("big.png", std::string(read_limit, 'x'));
  EXPECT_EQ(read(game, "big.png")->size(), read_limit);
  shot("bigger.png", std::string(read_limit + 1, 'x'));
  EXPECT_EQ(read(game, "bigger.png").error().message(), "cannot read the picture: the file is too large");
}

TEST_F(ScreenshotFiles, a_linked_folder_is_refused_everywhere) {
  tervane_testkit::TempDir elsewhere;
  // The linked folder holds a real picture, so only the link can be the reason for the refusals.
  elsewhere.write("a.png", png(2, 2));
  fs::create_directories(game);
  fs::create_directory_symlink(elsewhere.path(), game / "screenshots");
  const std::string text = "screenshots is a link; it could lead outside the instance";
  EXPECT_EQ(scan(game).error().message(), text);
  EXPECT_EQ(read(game, "a.png").error().message(), text);
  EXPECT_EQ(remove(game, "a.png").error().message(), text);
  EXPECT_EQ(thumbnail(game, thumbs, "a.png").error().message(), text);
  EXPECT_TRUE(fs::exists(elsewhere.path() / "a.png"));
}

TEST_F(ScreenshotFiles, thumbnails_fit_480_pixels) {
  shot("wide.png", png(1920, 1080));
  shot("small.jpg", jpeg(200, 100));
  auto wide = thumbnail(game, thumbs, "wide.png");
  ASSERT_TRUE(wide.has_value()) << wide.error().message();
  EXPECT_EQ(wide->parent_path(), thumbs);
  // 40 hexadecimal digits of the SHA-1 digest and the 4 characters of ".png".
  EXPECT_EQ(wide->filename().string().size(), 44u);
  const auto w = decoded(*wide);
  // 1920x1080 shrinks by a factor of 4 through the PNG path.
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(480u, 270u));
  auto small = thumbnail(game, thumbs, "small.jpg");
  ASSERT_TRUE(small.has_value()) << small.error().message();
  const auto s = decoded(*small);
  // 200x100 is enlarged by 2.4 through the path for other formats.
  EXPECT_EQ(std::pair(s.width, s.height), std::pair(480u, 240u));
}

TEST_F(ScreenshotFiles, a_thumbnail_is_made_once_per_version_of_the_screenshot) {
  const auto path = shot("a.png", png(600, 300), 5000);
  auto first = thumbnail(game, thumbs, "a.png");
  ASSERT_TRUE(first.has_value());
  // Same name, size and time: the cached thumbnail is returned without decoding the file.
  const auto size = fs::file_size(path);
  // The new bytes have the old length but are no picture, so decoding them would fail; success
  // proves that the cached file was used.
  dir.write("game/screenshots/a.png", std::string(size, 'x'));
  touch(path, 5000);
  EXPECT_EQ(thumbnail(game, thumbs, "a.png").value_or(fs::path()), *first);
  // Touched: a new key, and the old thumbnail stays.
  dir.write("game/screenshots/a.png", png(600, 300));
  touch(path, 6000);
  auto second = thumbnail(game, thumbs, "a.png");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *first);
  // Nothing deletes the thumbnail of the earlier version.
  EXPECT_EQ(thumbnails().size(), 2u);
}

// Six calls start without a thumbnail and may each decode the picture, but they share one target
// and one temporary name. Each must return a complete picture, 960x540 halved to 480x270,
// whichever call published it.
TEST_F(ScreenshotFiles, calls_at_once_for_one_screenshot_put_one_whole_thumbnail_in_place) {
  shot("a.jpg", jpeg(960, 540));
  std::vector<std::future<std::expected<fs::path, ScreenshotError>>> calls;
  for (int i = 0; i < 6; ++i) {
    calls.push_back(std::async(std::launch::async, [&] { return thumbnail(game, thumbs, "a.jpg"); }));
  }
  for (auto& call : calls) {
    auto made = call.get();
    ASSERT_TRUE(made.has_value()) << made.error().message();
    const auto picture = decoded(*made);
    EXPECT_EQ(std::pair(picture.width, picture.height), std::pair(480u, 270u));
  }
  // One file in total also means that no temporary was left behind.
  EXPECT_EQ(thumbnails().size(), 1u);
}

TEST_F(ScreenshotFiles, an_unreadable_picture_leaves_no_thumbnail) {
  // The content matches no picture format, so the extension sends it to the PNG decoder. That
  // fails before the thumbnail folder is created.
  shot("fake.png", "this is text");
  auto made = thumbnail(game, thumbs, "fake.png");
  ASSERT_FALSE(made.has_value());
  EXPECT_TRUE(made.error().message().starts_with("cannot read the picture: ")) << made.error().message();
  EXPECT_TRUE(thumbnails().empty());
}

// The temporary's name is fixed: a link left there, of either kind, is replaced and the file
// it leads to keeps its bytes.
TEST_F(ScreenshotFiles, a_link_left_at_the_temporary_name_is_replaced_not_written_through) {
  shot("a.png", png(960, 540));
  const auto outside = dir.write("outside.txt", "keep");
  auto first = thumbnail(game, thumbs, "a.png");
  ASSERT_TRUE(first.has_value()) << first.error().message();
  fs::path temporary = *first;
  temporary += ".tmp";
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    // Without this the cached thumbnail would be returned and the temporary name never opened.
    fs::remove(*first);
    if (symbolic) {
      fs::create_symlink(outside, temporary);
    } else {
      // A hard link looks like a regular file, so a test for symbolic links would not notice it;
      // opening it for writing would change the outside file's own bytes.
      fs::create_hard_link(outside, temporary);
    }
    auto made = thumbnail(game, thumbs, "a.png");
    ASSERT_TRUE(made.has_value()) << made.error().message();
    EXPECT_TRUE(tervane_testkit::file_contents(outside) == "keep") << "the file the link leads to was written";
    // The published thumbnail must be a file of its own, not the link moved into place.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(*made)));
    const auto picture = decoded(*made);
    EXPECT_EQ(std::pair(picture.width, picture.height), std::pair(480u, 270u));
    // `symlink_status` would also notice a leftover link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  }
}

}  // namespace
}  // namespace tervane_core::worlds::screenshot_files
