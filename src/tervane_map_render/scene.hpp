// The map scene: two GL programs, one sampler and a texture cache, owned by one thread, drawing
// frames off-screen and reading them back.
//
//   auto scene = scene::Scene::create();            // frame::Error NoGpu without a GPU context
//   auto made = scene->render(framing, tiles, sprites, /*chunks=*/true, /*regions=*/true, 800, 600);
//
// The scene uses the GL context of the thread that created it: render on that thread and drop
// the scene there. Images are uploaded once per key and kept across frames; after each frame
// the cache is trimmed to 1,024 entries, least recently used first.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tervane_map_render/frame.hpp"

namespace tervane_map_render::scene {

// The 32-bit floats in order, each as 4 little-endian bytes.
std::vector<std::uint8_t> bytes(std::span<const float> floats);

// Scales an RGBA image to size x size: boxes are averaged with colours weighted by alpha and
// alpha averaged plainly; enlarging repeats pixels. Pixels a short source lacks count as
// transparent; nothing past the source is read.
std::vector<std::uint8_t> scale_to(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t size);

// Every cached image counts as a tile's bytes, whatever its size: 1,024 entries.
inline constexpr std::uint64_t cache_budget = 268'435'456;
inline constexpr std::uint64_t entry_cost = 262'144;
inline constexpr std::uint32_t largest_output = 4096;
inline constexpr std::uint32_t largest_sprite_image = 1024;
inline constexpr std::uint32_t largest_sprite = 512;

// The cache key of a sprite drawn at `size`: one icon at two sizes has two entries.
std::string sprite_key(const frame::Sprite& sprite);

class Scene {
 public:
  static std::expected<Scene, frame::Error> create();

  Scene(Scene&&) noexcept;
  Scene& operator=(Scene&&) noexcept;
  ~Scene();

  std::expected<frame::MapFrame, frame::Error> render(const frame::Framing& framing, std::span<const frame::Tile> tiles,
                                                      std::span<const frame::Sprite> sprites, bool chunks,
                                                      bool regions, std::uint32_t width, std::uint32_t height);

  // The renderer's name followed by " (OpenGL)".
  const std::string& adapter() const noexcept { return adapter_; }
  std::uint64_t frame_number() const noexcept { return frame_number_; }
  // Cached keys with the frame that last used each, in byte order of the keys.
  std::map<std::string, std::uint64_t> cached() const;

 private:
  struct Gpu;
  Scene(std::string adapter, std::unique_ptr<Gpu> gpu);

  std::string adapter_;
  std::unique_ptr<Gpu> gpu_;
  std::uint64_t frame_number_ = 0;
};

}  // namespace tervane_map_render::scene
