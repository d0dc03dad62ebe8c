// Test fixtures for the picture tests: small PNG files written in memory with libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tervane_core::wallpaper::testing_pictures {

struct PngOptions {
  int colour_type = PNG_COLOR_TYPE_RGBA;
  bool interlaced = false;
  bool exif = false;
};

// libpng calls this for each run of finished bytes. The pointer it gets back is the vector that
// `encode_png` gave to `png_set_write_fn`, so the file grows there in writing order.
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
  // Level 1 is zlib's fastest setting; PNG is lossless, so it costs file size but changes no
  // pixel.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, options.colour_type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::uint8_t exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  if (options.exif) png_set_eXIf_1(png, info, sizeof exif, exif);
  // Writes out the header chunks collected in `info`, so they must be set before this call and the
  // rows can only follow it.
  png_write_info(png, info);
  // The stride comes from the data, not from the colour type: 4 x 4 RGBA has 64 samples, so 16 a
  // row. `height` must not be zero.
  const std::size_t stride = pixels.size() / height;
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels.data() + y * stride);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace tervane_core::wallpaper::testing_pictures
