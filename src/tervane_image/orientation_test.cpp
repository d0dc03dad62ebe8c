/*
 * Checks orientation reading and turning on files built byte by byte in memory. The tiff helper
 * makes a minimal metadata block, which jpeg_with and webp_with wrap in just enough container for
 * the walkers to reach it. The turning tests use two pixels of different colours, so a wrong
 * direction shows in the byte order.
 */
#include "tervane_image/orientation.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_image {
namespace {

// Yields 26 bytes: an 8-byte header, a 2-byte entry count, one 12-byte entry and a 4-byte offset
// of the next directory.
std::vector<std::uint8_t> tiff(std::uint16_t orientation, bool big_endian) {
  auto put16 = [&](std::vector<std::uint8_t>& out, std::uint16_t v) {
    if (big_endian) {
      out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    } else {
      out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
  };
  std::vector<std::uint8_t> out = big_endian ? std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8}
                                             : std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0};
  put16(out, 1);       // one entry
  put16(out, 0x0112);  // orientation
  put16(out, 3);       // SHORT
  if (big_endian) {
    out.insert(out.end(), {0, 0, 0, 1});
  } else {
    out.insert(out.end(), {1, 0, 0, 0});
  }
  put16(out, orientation);
  // Two bytes fill up the value field; the other four are a zero offset, meaning no further
  // directory.
  out.insert(out.end(), {0, 0, 0, 0, 0, 0});
  return out;
}

std::vector<std::uint8_t> jpeg_with(const std::vector<std::uint8_t>& block) {
  std::vector<std::uint8_t> out{0xFF, 0xD8, 0xFF, 0xE1};
  // The segment length covers its own two bytes and the six-byte prefix, so a 26-byte block gives
  // 34.
  std::size_t length = block.size() + 8;
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  for (char c : std::string("Exif\0\0", 6)) out.push_back(static_cast<std::uint8_t>(c));
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), {0xFF, 0xDA, 0, 2, 0xFF, 0xD9});
  return out;
}

// The reader must step over the VP8X chunk first: from 12, its 8-byte header and 10-byte payload
// lead to EXIF at 30. The RIFF size stays zero because the walker does not read it.
std::vector<std::uint8_t> webp_with(const std::vector<std::uint8_t>& block) {
  std::vector<std::uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0};
  out.insert(out.end(), 10, 0);
  out.insert(out.end(), {'E', 'X', 'I', 'F'});
  std::uint32_t n = static_cast<std::uint32_t>(block.size());
  // Only the low 16 bits of the size are written, so the block must stay under 65536 bytes.
  out.insert(out.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0});
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

TEST(Orientation, ReadFromJpegWebPAndBothByteOrders) {
  EXPECT_EQ(tiff_orientation(tiff(6, true)), 6);
  EXPECT_EQ(tiff_orientation(tiff(8, false)), 8);
  EXPECT_EQ(tiff_orientation(tiff(9, true)), 1);
  EXPECT_EQ(declared_orientation(jpeg_with(tiff(6, false))), 6);
  EXPECT_EQ(declared_orientation(webp_with(tiff(6, true))), 6);
  auto cut = jpeg_with(tiff(6, false));
  // The segment claims to end at byte 38, past the 20 kept, so the walker gives up before reading
  // the block.
  cut.resize(20);
  EXPECT_EQ(declared_orientation(cut), 1);
  EXPECT_EQ(declared_orientation(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}), 1);
}

TEST(Orientation, QuarterTurnExchangesTheSides) {
  // 2 × 1: red then green.
  RgbaPicture wide{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
  RgbaPicture turned = orient(wide, 6);  // a quarter turn clockwise
  EXPECT_EQ(turned.width, 1u);
  EXPECT_EQ(turned.height, 2u);
  EXPECT_EQ(turned.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
  // The opposite turn puts green on top, since source pixel (0, 0) moves to (0, 1).
  RgbaPicture back = orient(wide, 8);
  EXPECT_EQ(back.pixels, (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 0, 0, 255}));
  EXPECT_EQ(orient(wide, 3).pixels, (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 0, 0, 255}));
  EXPECT_EQ(orient(wide, 1), wide);
}

}  // namespace
}  // namespace tervane_image
