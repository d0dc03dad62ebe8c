// Fixtures the tests build for themselves: zip archives (with folder and link entries when
// asked), PNG files of solid colours, and small baked packs.
#pragma once

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
  tervane_testkit::TempDir dir("block-assets-zip");
  std::filesystem::path path = dir.path() / "test.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // libzip reads the buffers when the archive is closed.
  std::vector<std::unique_ptr<std::string>> keep;
  for (const auto& entry : entries) {
    if (entry.name.ends_with('/')) {
      zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    const std::string& copy = *keep.emplace_back(std::make_unique<std::string>(entry.bytes));
    zip_source_t* source = zip_source_buffer(archive, copy.data(), copy.size(), 0);
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (entry.symlink) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  }
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
