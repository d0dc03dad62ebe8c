// Sources and bases the schematic-asset tests bake with: resource-pack folders and archives
// written to disk, a small base pack, and a bundle store holding it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::worlds::schematic_assets::testing {

namespace ba = tervane_block_assets;

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void write_zip(const std::filesystem::path& path, const std::vector<ba::testing::ZipEntry>& entries) {
  auto bytes = ba::testing::make_zip(entries);
  write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A block "<name>" with its model and a 16 x 16 texture of `shade`, as a pack lays them out.
inline tervane_testkit::FileTree block_files(const std::string& name, std::uint8_t shade) {
  using ba::testing::png;
  using ba::testing::solid;
  return {
      {"pack.mcmeta", R"({"pack":{"pack_format":34,"description":"test"}})"},
      {"assets/minecraft/blockstates/" + name + ".json",
       R"({"variants":{"":{"model":"block/)" + name + R"("}}})"},
      {"assets/minecraft/models/block/" + name + ".json",
       R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"up":{"texture":"#all"}}}],"textures":{"all":"block/)" +
           name + R"("}})"},
      {"assets/minecraft/textures/block/" + name + ".png", png(solid(16, 16, shade))},
  };
}

inline std::vector<ba::testing::ZipEntry> zip_entries(const tervane_testkit::FileTree& files) {
  std::vector<ba::testing::ZipEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back({name, bytes});
  return entries;
}

// The base: stone, baked from a client archive held in memory.
inline ba::BakedPack stone_base() {
  std::vector<ba::testing::ZipEntry> jar = zip_entries(block_files("stone", 1));
  jar.push_back({"version.json", R"({"id":"1.21.4","world_version":4189})"});
  std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_bytes(ba::testing::make_zip(jar))};
  return ba::bake::bake_over(nullptr, sources).value();
}

// A bundle file holding the base as pack "1.21.4", stored where `store` looks for it.
inline BundleFile store_base(const BundleStore& store, const ba::BakedPack& base) {
  std::vector<std::pair<std::string, const ba::BakedPack*>> packs{{"1.21.4", &base}};
  auto bytes = ba::write_bundle(packs).value();
  BundleFile file{.file = "all.tbk", .sha256 = sha256_hex(bytes), .size = bytes.size()};
  write_file(store.path_of(file), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return file;
}

// Sets a file's modification time, to tell files apart by age or to touch one.
inline void set_mtime(const std::filesystem::path& path, std::int64_t seconds, long nanos = 0) {
  const std::array<struct timespec, 2> times{
      {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = seconds, .tv_nsec = nanos}}};
  ::utimensat(AT_FDCWD, path.c_str(), times.data(), 0);
}

inline ino_t inode_of(const std::filesystem::path& path) {
  struct stat held{};
  ::stat(path.c_str(), &held);
  return held.st_ino;
}

}  // namespace tervane_core::worlds::schematic_assets::testing
