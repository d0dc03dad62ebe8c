/*
 * Runs the import on real files in a temporary folder and checks what it leaves on disk. Sources
 * are built in memory, written out, imported, and the stored JPEG is read back and decoded to
 * check its size and colours. The other tests cover refusals, the order of the disk steps and the
 * removal of old files. Folder listings are compared whole, so a leftover partial file or a
 * wrongly removed neighbour fails the test as well.
 */
#include "tervane_core/wallpaper/wallpaper.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_image/decode.hpp"
#include "tervane_image/jpeg.hpp"
#include "tervane_image/test_pictures.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::wallpaper {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using tervane_image::decode_rgb;
using tervane_image::encode_jpeg;
using tervane_image::RgbPicture;
using tervane_image::testing_pictures::encode_png;

// The stream closes when the function returns, so the file is complete before the import opens it.
void write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty vector, not an error, so callers check the size or let decoding
// fail.
Bytes read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Directory order is unspecified; sorting makes the lists comparable.
std::vector<std::string> wallpapers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Left half red, right half blue, fully transparent in the lower half (alpha is dropped).
Bytes halves(std::uint32_t width, std::uint32_t height) {
  Bytes pixels;
  pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      bool left = x < width / 2;
      // Four samples per pixel in RGBA order, row by row from the top. In a picture 4 wide,
      // columns 0 and 1 are red, 2 and 3 blue.
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(left ? 255 : 0), 0, static_cast<std::uint8_t>(left ? 0 : 255),
                     static_cast<std::uint8_t>(y < height / 2 ? 255 : 0)});
    }
  }
  return pixels;
}

// `themes` is built from `dir`, so it must stay declared after it. The folder itself is not
// created here: tests that need earlier files create it, the others leave that to the import.
class WallpaperTest : public testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  fs::path themes = dir.path() / "themes";
};

TEST_F(WallpaperTest, stores_a_large_png_as_a_fitted_baseline_jpeg_once) {
  auto source = dir.path() / "wide.png";
  // Twice the allowed width but only half the allowed height, so the width alone sets the scale of
  // 0.5.
  write(source, encode_png(5120, 800, halves(5120, 800)));
  fs::create_directories(themes);
  write(themes / "wallpaper-old.jpg", Bytes{1});
  // Stands for a partial file left by an interrupted import. It has the prefix and must go, while
  // `other.txt` must stay.
  write(themes / "wallpaper-0.jpg.partial", Bytes{1});
  write(themes / "other.txt", Bytes{1});

  auto name = import_wallpaper(source, themes);
  ASSERT_TRUE(name) << name.error().message();
  // Ten characters of prefix, eight hex digits and four of ".jpg" make 22.
  EXPECT_TRUE(name->starts_with("wallpaper-") && name->ends_with(".jpg") && name->size() == 22) << *name;
  EXPECT_EQ(wallpapers(themes), (std::vector<std::string>{"other.txt", *name}));

  auto stored = read(themes / *name);
  ASSERT_GE(stored.size(), 4u);
  // A JPEG file opens with the start-of-image marker, FF D8.
  EXPECT_EQ(stored[0], 0xFF);
  EXPECT_EQ(stored[1], 0xD8);
  // Baseline: a start-of-frame 0 marker, no progressive one.
  bool baseline = false;
  // Searching the raw bytes is enough: within compressed JPEG data an FF is followed by 00 or a
  // restart marker, so image data cannot look like a frame marker.
  for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
    ASSERT_FALSE(stored[i] == 0xFF && stored[i + 1] == 0xC2) << "progressive JPEG";
    if (stored[i] == 0xFF && stored[i + 1] == 0xC0) baseline = true;
  }
  EXPECT_TRUE(baseline);
  auto decoded = decode_rgb(stored);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 2560u);
  EXPECT_EQ(decoded->height, 400u);
  // Deep inside the red half, and inside the transparent part: colour kept, alpha dropped.
  const auto* pixel = decoded->pixels.data() + (300 * 2560 + 100) * 3;
  // The pixel is at row 300 of 400 and column 100 of 2560, so below the middle and left of it.
  // JPEG is lossy, hence bounds instead of exact values.
  EXPECT_GT(pixel[0], 240);
  EXPECT_LT(pixel[2], 15);

  // The second import finds its own result in the folder: the name must come out the same and the
  // file must survive the clean-up.
  auto again = import_wallpaper(source, themes);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *name);
  EXPECT_EQ(wallpapers(themes), (std::vector<std::string>{"other.txt", *name}));
}

// A JPEG is decoded at a reduced DCT scale; the stored picture is still fitted exactly.
TEST_F(WallpaperTest, stores_a_large_jpeg_at_the_fitted_size) {
  RgbPicture large{5200, 800, std::vector<std::uint8_t>(std::size_t{5200} * 800 * 3, 60)};
  auto jpeg = encode_jpeg(large, 90);
  ASSERT_TRUE(jpeg);
  auto source = dir.path() / "large.jpg";
  write(source, *jpeg);
  auto name = import_wallpaper(source, dir.path() / "themes");
  ASSERT_TRUE(name) << name.error().message();
  auto decoded = decode_rgb(read(dir.path() / "themes" / *name));
  ASSERT_TRUE(decoded) << decoded.error();
  // The scale is 2560 / 5200, about 0.4923, and 800 times that is 393.8, which rounds to 394.
  EXPECT_EQ(decoded->width, 2560u);
  EXPECT_EQ(decoded->height, 394u);
}

TEST_F(WallpaperTest, limits_the_source_file_size) {
  auto source = dir.path() / "padded.png";
  auto png = encode_png(4, 4, halves(4, 4));
  // Exactly at the limit, which still passes because only a larger size is refused.
  png.resize(max_source_bytes, 0);  // bytes after the end chunk are never read
  write(source, png);
  EXPECT_TRUE(import_wallpaper(source, themes));

  // One byte more turns the same file away on its size alone, before it is read.
  fs::resize_file(source, max_source_bytes + 1);
  auto refused = import_wallpaper(source, themes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), WallpaperError::Kind::TooLarge);
  EXPECT_EQ(refused.error().message(), "the picture is 67108865 bytes, over the limit");
}

TEST_F(WallpaperTest, refuses_a_huge_picture_before_decoding_it) {
  // A 50,000 x 50,000 PNG header over a few bytes: 2.5 gigapixels claimed.
  auto png = encode_png(1, 1, Bytes{0, 0, 0, 255});
  // 50,000 as a big-endian 32-bit number, the byte order PNG uses.
  const std::uint8_t huge[] = {0, 0, 0xC3, 0x50};
  // After the 8-byte signature come the header chunk's length and type, 4 bytes each, so the width
  // starts at 16 and the height at 20.
  std::memcpy(png.data() + 16, huge, 4);
  std::memcpy(png.data() + 20, huge, 4);
  // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored
  // right behind them at 29. It has to match again, or the header could be refused as damaged and
  // the size limit would go untested.
  std::uint32_t crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  auto source = dir.path() / "bomb.png";
  write(source, png);
  auto refused = import_wallpaper(source, themes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), WallpaperError::Kind::Decode);
  EXPECT_EQ(refused.error().message(),
            "cannot read the picture: the picture is 50000 x 50000 pixels, more than the 100 megapixels allowed");
}

// Three imports fail at different steps: decoding, looking up the source and writing the result.
// The earlier wallpaper must outlive them all.
TEST_F(WallpaperTest, reports_unreadable_pictures_and_keeps_earlier_wallpapers) {
  fs::create_directories(themes);
  write(themes / "wallpaper-kept.jpg", Bytes{1});
  auto text = dir.path() / "note.txt";
  write(text, Bytes{'h', 'i'});
  auto refused = import_wallpaper(text, themes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), WallpaperError::Kind::Decode);

  // The size lookup fails first here, so the error is a storage one and not a decoding one.
  auto missing = import_wallpaper(dir.path() / "missing.png", themes);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with("wallpaper storage failed: ")) << missing.error().message();

  // A folder in the way of the partial file: the write fails with the system's own reason.
  auto source = dir.path() / "small.png";
  write(source, encode_png(4, 4, halves(4, 4)));
  // The name depends on the encoded bytes, so a first import into another folder finds it out
  // without touching `themes`.
  auto name = import_wallpaper(source, dir.path() / "elsewhere");
  ASSERT_TRUE(name) << name.error().message();
  fs::create_directories(themes / (*name + ".partial"));
  auto blocked = import_wallpaper(source, themes);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind(), WallpaperError::Kind::Storage);
  EXPECT_EQ(blocked.error().message(),
            "wallpaper storage failed: " + std::make_error_code(std::errc::is_a_directory).message());
  // Takes the obstacle away, so that the listing shows just what the failed imports left.
  fs::remove(themes / (*name + ".partial"));
  EXPECT_EQ(wallpapers(themes), std::vector<std::string>{"wallpaper-kept.jpg"});
}

// The earlier wallpapers are removed once the new one is in place: its bytes and its name must
// be on disk by then, or a power cut leaves the player with an empty picture and none of the old.
TEST_F(WallpaperTest, a_new_wallpaper_is_on_disk_before_the_old_ones_go) {
  fs::create_directories(themes);
  write(themes / "wallpaper-old.jpg", Bytes{1});
  auto source = dir.path() / "small.png";
  write(source, encode_png(4, 4, halves(4, 4)));
  // Set up right before the import, so the list compared below holds that import's steps and
  // nothing from the preparation.
  tervane_io::FlushLog log;
  auto name = import_wallpaper(source, themes);
  ASSERT_TRUE(name) << name.error().message();
  // The data is flushed under the partial name first, so the final name never points at unwritten
  // bytes. The folder is flushed after the rename to make the new name itself last.
  EXPECT_EQ(log.steps(),
            (std::vector<tervane_io::FlushStep>{{tervane_io::FlushStep::Data, themes / (*name + ".partial")},
                                                {tervane_io::FlushStep::Rename, themes / *name},
                                                {tervane_io::FlushStep::Folder, themes}}));
  EXPECT_EQ(wallpapers(themes), std::vector<std::string>{*name});
}

TEST_F(WallpaperTest, removes_every_wallpaper_but_the_kept_one) {
  fs::create_directories(themes);
  // "wallpaper" lacks the hyphen of the prefix and "theme.json" has nothing of it, so both must
  // stay through either call.
  for (const char* name : {"wallpaper-a.jpg", "wallpaper-b.jpg", "wallpaper", "theme.json"})
    write(themes / name, Bytes{1});
  remove_wallpapers(themes, std::string("wallpaper-b.jpg"));
  EXPECT_EQ(wallpapers(themes), (std::vector<std::string>{"theme.json", "wallpaper", "wallpaper-b.jpg"}));
  remove_wallpapers(themes, std::nullopt);
  EXPECT_EQ(wallpapers(themes), (std::vector<std::string>{"theme.json", "wallpaper"}));
  // A missing folder must be passed over quietly; the test only needs the call to return.
  remove_wallpapers(dir.path() / "missing", std::nullopt);
}

}  // namespace
}  // namespace tervane_core::wallpaper
