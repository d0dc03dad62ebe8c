// Golden pictures for the renderers' tests. With `write` the drawn picture replaces the stored
// PNG; otherwise it must match it within 2 per channel on all but 0.5 % of its pixels, as GPU
// drivers round a little differently.
//
//   expect_golden(folder / "sky.png", width, height, rgba, std::getenv("TERVANE_WRITE_GOLDEN"));
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_image/png.hpp"

namespace tervane_image::golden {

inline void expect_golden(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                          const std::vector<std::uint8_t>& rgba, bool write) {
  if (write) {
    const auto png = encode_png(width, height, rgba);
    ASSERT_TRUE(png);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto picture = decode_png_rgba(bytes);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->pixels.size(), rgba.size());
  std::size_t off = 0;
  for (std::size_t pixel = 0; pixel < rgba.size() / 4; ++pixel) {
    for (std::size_t c = 0; c < 4; ++c) {
      if (std::abs(int{rgba[pixel * 4 + c]} - int{picture->pixels[pixel * 4 + c]}) > 2) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off * 1000, std::size_t{width} * height * 5) << off << " pixels differ by more than 2";
}

}  // namespace tervane_image::golden
