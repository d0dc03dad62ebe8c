// Player figures drawn in software: the two-layer player model dressed in a skin picture, with
// a cape or elytra from a cape picture, seen by an orbiting camera. A pure function of its
// inputs, meant for a background thread; the frame comes back as BGRA bytes.
//
//   auto skin = player::Texture::make(64, 64, std::move(rgba));
//   player::Figure figure{.skin = &*skin, .layers = true};
//   player::Frame frame = player::render(figure, {.yaw = 0.4f, .pitch = 0.2f, .zoom = 1}, 160, 240);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tervane_skin_render::player {

// A picture the renderer samples: RGBA texels, rows top to bottom.
struct Texture {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // None when a size is 0 or the bytes are not exactly width × height × 4.
  static std::optional<Texture> make(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
};

// The rendered image: 4 bytes a pixel in the order blue, green, red, alpha; uncovered pixels
// are all zero, covered ones have alpha 255.
struct Frame {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Camera {
  // Radians about the vertical axis, 0 looking at the figure's front: [0, 2π).
  float yaw = 0;
  // Radians, positive looking down from above: [-1.2, 1.2].
  float pitch = 0;
  // The eye distance is divided by it: [0.6, 2.5].
  float zoom = 1;

  // The camera moved into the valid ranges; `render` applies the same limits.
  Camera clamped() const;
};

struct Figure {
  // Without a skin the body is plain grey and has no outer layer. A legacy W × W/2 skin is
  // drawn as the game draws it: brought into the W × W layout first.
  const Texture* skin = nullptr;
  // Without one nothing is worn on the back.
  const Texture* cape = nullptr;
  // Arms 3 units wide instead of 4.
  bool slim = false;
  // The cape picture worn as wings.
  bool elytra = false;
  // The outer layer: hat, jacket, sleeves and trouser legs.
  bool layers = true;
};

// A frame of width × height; empty (no pixels) when either is 0.
Frame render(const Figure& figure, Camera camera, std::uint32_t width, std::uint32_t height);

}  // namespace tervane_skin_render::player
