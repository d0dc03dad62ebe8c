// Fuzz target of the decoders of outside bytes. The input goes through format sniffing to RGB
// (with a box, so JPEGs take the DCT-scaled path), to RGBA and through the shrinking PNG reader,
// through the frame readers of animated GIF and WebP and the RGBA WebP reader, and its EXIF
// orientation is read, all under limits small enough that no input can claim much memory. A
// picture that decodes must hold exactly its pixels, and an RGBA one must survive a PNG round
// trip unchanged; every frame handed over is a whole canvas of one size.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tervane_image/decode.hpp"
#include "tervane_image/gif.hpp"
#include "tervane_image/orientation.hpp"
#include "tervane_image/png.hpp"
#include "tervane_image/shrink.hpp"
#include "tervane_image/webp.hpp"

namespace {

constexpr tervane_image::DecodeOptions limits{
    .pixel_budget = 1u << 22, .jpeg_memory = 64u << 20, .max_input_bytes = 4u << 20, .max_bytes = 64u << 20};

template <class Picture>
void check(const Picture& picture, std::size_t channels) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != std::size_t{picture.width} * picture.height * channels) {
    std::abort();
  }
}

}  // namespace

namespace fuzz_targets {

int decode_fuzz(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  auto options = limits;
  options.fit_width = 64;
  options.fit_height = 48;
  if (auto rgb = tervane_image::decode_rgb(input, options)) check(*rgb, 3);
  if (auto turn = tervane_image::declared_orientation(input); turn < 1 || turn > 8) std::abort();
  if (auto rgba = tervane_image::decode_rgba(input, limits)) {
    check(*rgba, 4);
    check(tervane_image::orient(*rgba, 6), 4);
    auto png = tervane_image::encode_png(*rgba);
    if (!png) std::abort();
    auto back = tervane_image::decode_png_rgba(*png, limits);
    if (!back || !(*back == *rgba)) std::abort();
  }
  if (auto small = tervane_image::png_within(input, 16); small && *small) check(**small, 4);
  if (auto still = tervane_image::decode_webp_rgba(input, limits)) check(*still, 4);
  std::size_t frames = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  auto frame = [&](const tervane_image::RgbaPicture& canvas, std::chrono::milliseconds delay) {
    check(canvas, 4);
    if (delay.count() < 0 || (frames > 0 && (canvas.width != width || canvas.height != height))) std::abort();
    width = canvas.width;
    height = canvas.height;
    return ++frames < 64;
  };
  auto count = tervane_image::decode_gif_frames(input, limits, frame);
  if (count && *count != frames) std::abort();
  frames = 0;
  count = tervane_image::decode_webp_frames(input, limits, frame);
  if (count && *count != frames) std::abort();
  return 0;
}

}  // namespace fuzz_targets
