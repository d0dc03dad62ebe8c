// Test fixtures for the picture tests: small PNG files written in memory with libpng.
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tervane_image::testing_pictures {

struct PngOptions {
  int colour_type = PNG_COLOR_TYPE_RGBA;
  bool interlaced = false;
  bool exif = false;
};

inline void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// `pixels` holds width × height samples of the colour type's channel count.
inline std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height,
                                            const std::vector<std::uint8_t>& pixels, PngOptions options = {}) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append, nullptr);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, options.colour_type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::uint8_t exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  if (options.exif) png_set_eXIf_1(png, info, sizeof exif, exif);
  png_write_info(png, info);
  const std::size_t stride = pixels.size() / height;
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels.data() + y * stride);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// `png` with the data of its first IDAT chunk reversed (the chunk's checksum made to match),
// so that the header reads well and decoding fails in the middle of the pixels.
inline std::vector<std::uint8_t> scramble_pixels(std::vector<std::uint8_t> png) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length =
        (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) | (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
      std::reverse(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                   png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      const auto crc = png_uint_32(crc32(0, png.data() + at + 4, static_cast<unsigned>(length + 4)));
      for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
      return png;
    }
    at += length + 12;
  }
  return png;
}

}  // namespace tervane_image::testing_pictures
