// What a map frame is made of and what a render gives back.
//
//   frame::Framing framing{.center_x = 0, .center_z = 0, .blocks_per_pixel = 1};
//   frame::Tile tile{.key = "r.0.0", .pixels = image, .x = 0, .z = 0, .span = 256};
//   auto made = scene.render(framing, {&tile, 1}, {}, true, true, 640, 480);   // frame::MapFrame
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tervane_map_render::frame {

using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

// Where the frame looks: the block at the output's centre and the blocks one pixel covers.
// The top-left corner is at (center_x - width x blocks_per_pixel / 2, center_z - height x
// blocks_per_pixel / 2); x grows rightwards, z downwards.
struct Framing {
  double center_x = 0;
  double center_z = 0;
  double blocks_per_pixel = 1;
};

// One map tile: a 256 x 256 RGBA image (262,144 bytes, rows top down) stretched over span x span
// blocks from block (x, z). The key identifies the image: an image is uploaded only when its key
// is not cached.
struct Tile {
  std::string key;
  Pixels pixels;
  double x = 0;
  double z = 0;
  double span = 0;
};

inline constexpr std::uint32_t tile_side = 256;
inline constexpr std::size_t tile_bytes = std::size_t{tile_side} * tile_side * 4;

// One icon: a width x height RGBA image drawn as a size x size square centred on output pixel
// (x, y), with its opacity clamped to 0..1.
struct Sprite {
  std::string key;
  Pixels pixels;
  double x = 0;
  double y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t size = 0;
  float opacity = 1;
};

// A rendered frame: width x height pixels in the byte order blue, green, red, alpha, rows top
// down, no padding; with the time the call spent in each step.
struct MapFrame {
  std::vector<std::uint8_t> pixels;
  std::chrono::nanoseconds total{};
  std::chrono::nanoseconds encode{};
  std::chrono::nanoseconds wait{};
  std::chrono::nanoseconds read_back{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class Error {
 public:
  enum class Kind : std::uint8_t {
    NoGpu,         // no GPU context could be had
    InvalidInput,  // a request broke a limit
    Render,        // the GPU layer failed; text() says how
  };

  static Error no_gpu() { return Error(Kind::NoGpu, {}); }
  static Error invalid_input() { return Error(Kind::InvalidInput, {}); }
  static Error render(std::string text) { return Error(Kind::Render, std::move(text)); }

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  // "NoGpu", "InvalidInput" or Render("the failure") as the map view shows it.
  std::string to_string() const;

 private:
  Error(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace tervane_map_render::frame
