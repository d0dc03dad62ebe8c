// Fixtures the tests build for themselves: zip archives (with folder and link entries when
// asked), PNG files of solid colours, and small baked packs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_block_assets/detail/png.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_block_assets::testing {

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool symlink = false;
};

inline std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries) {
  namespace hostile = tervane_archive::testing;
  tervane_testkit::TempDir dir("block-assets-zip");
  std::vector<hostile::ZipEntry> crafted;
  for (const auto& entry : entries) {
    crafted.push_back({.name = entry.name,
                       .content = entry.bytes,
                       .encrypted = false,
                       .attributes = entry.symlink ? hostile::Attributes::Unix : hostile::Attributes::Default,
                       .unix_mode = entry.symlink ? 0120777u : 0u});
  }
  return hostile::zip_bytes(dir.path() / "test.zip", crafted);
}

inline Image solid(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t alpha = 255) {
  Image image{width, height, {}};
  for (std::uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {red, 0, 0, alpha});
  return image;
}

inline std::string png(const Image& image) {
  auto bytes = detail::encode_png(image).value();
  return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace tervane_block_assets::testing
