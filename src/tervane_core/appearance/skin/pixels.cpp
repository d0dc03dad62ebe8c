#include "tervane_core/appearance/skin/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "tervane_image/decode.hpp"
#include "tervane_image/png.hpp"
#include "tervane_skin_render/legacy_skin.hpp"

namespace tervane_core::appearance::skin {
namespace {

std::uint8_t* at(Pixels& p, std::uint32_t x, std::uint32_t y) {
  return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
}
const std::uint8_t* at(const Pixels& p, std::uint32_t x, std::uint32_t y) {
  return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
}

// Copies `source` into the top-left corner of an all-transparent picture.
Pixels placed(const Pixels& source, std::uint32_t width, std::uint32_t height) {
  Pixels out{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0), width, height};
  for (std::uint32_t y = 0; y < source.height && y < height; ++y) {
    std::memcpy(at(out, 0, y), at(source, 0, y), static_cast<std::size_t>(std::min(source.width, width)) * 4);
  }
  return out;
}

}  // namespace

std::string SkinError::message() const {
  switch (kind_) {
    case Kind::Read: return fmt::format("skin file could not be read: {}", detail_);
    case Kind::Picture: return fmt::format("not a usable skin picture: {}", detail_);
    case Kind::Unreachable: return fmt::format("could not reach the skin site: {}", detail_);
    case Kind::Answer: return fmt::format("the skin site answered oddly: {}", detail_);
    case Kind::Address: return fmt::format("not a skin site address: {}", detail_);
  }
  return detail_;
}

std::expected<Pixels, SkinError> decode(std::span<const std::uint8_t> bytes) {
  // Within the pixel budget the RGBA picture stays under 64 MiB.
  auto picture = tervane_image::decode_rgba(bytes, {.pixel_budget = std::uint64_t{side_limit} * side_limit,
                                                    .max_input_bytes = picture_limit,
                                                    .max_width = side_limit,
                                                    .max_height = side_limit});
  if (!picture) {
    const auto& error = picture.error();
    switch (error.kind()) {
      case tervane_image::PictureError::Kind::FileTooLarge:
        return std::unexpected(SkinError::picture("the file is too large"));
      case tervane_image::PictureError::Kind::TooLarge:
        return std::unexpected(SkinError::picture(fmt::format("the picture is {}×{}, over the limit of {}×{} pixels",
                                                              error.width(), error.height(), side_limit, side_limit)));
      default: return std::unexpected(SkinError::picture(error.message()));
    }
  }
  return Pixels{std::move(picture->pixels), picture->width, picture->height};
}

std::expected<Pixels, SkinError> skin_pixels(std::span<const std::uint8_t> bytes) {
  auto picture = decode(bytes);
  if (!picture) return picture;
  const std::uint32_t w = picture->width, h = picture->height;
  if (w == 0 || w % 64 != 0) {
    return std::unexpected(SkinError::picture(fmt::format("a skin is 64 pixels wide or a multiple of it, not {}", w)));
  }
  if (h == w) return picture;
  if (w == 2 * h) return upgrade_legacy(*picture);
  return std::unexpected(SkinError::picture(fmt::format("a skin is 64×64 or 64×32, not {}×{}", w, h)));
}

std::expected<Pixels, SkinError> cape_pixels(std::span<const std::uint8_t> bytes) {
  auto picture = decode(bytes);
  if (!picture) return picture;
  const std::uint32_t w = picture->width, h = picture->height;
  if (w == 22 && h == 17) return placed(*picture, 64, 32);
  if (w != 0 && w % 64 == 0 && w == 2 * h) return picture;
  return std::unexpected(SkinError::picture(fmt::format("a cape is 64×32 or a multiple of it, not {}×{}", w, h)));
}

Pixels upgrade_legacy(const Pixels& legacy) {
  return Pixels{tervane_skin_render::legacy_skin::in_modern_layout(legacy.rgba, legacy.width), legacy.width,
                legacy.width};
}

bool looks_slim(const Pixels& skin) {
  const std::uint32_t s = skin.width / 64;
  if (s == 0 || skin.height != skin.width) return false;
  for (std::uint32_t y = 20 * s; y < 32 * s; ++y) {
    for (std::uint32_t x = 54 * s; x < 56 * s; ++x) {
      if (at(skin, x, y)[3] > 0) return false;
    }
  }
  return true;
}

Pixels face(const Pixels& skin, std::uint32_t size) {
  const std::uint32_t n = std::max<std::uint32_t>(size, 1);
  Pixels out{std::vector<std::uint8_t>(static_cast<std::size_t>(n) * n * 4, 0), n, n};
  if (skin.width < 64 || skin.width % 64 != 0 || skin.height != skin.width) return out;
  const std::uint32_t s = skin.width / 64;
  const auto channel = [](float value) {
    const float rounded = std::round(value);
    return static_cast<std::uint8_t>(rounded <= 0 ? 0 : std::min(rounded, 255.0f));
  };
  for (std::uint32_t oy = 0; oy < n; ++oy) {
    for (std::uint32_t ox = 0; ox < n; ++ox) {
      const std::uint32_t u = static_cast<std::uint32_t>(8ull * ox / n);
      const std::uint32_t v = static_cast<std::uint32_t>(8ull * oy / n);
      const std::uint8_t* f = at(skin, (8 + u) * s, (8 + v) * s);
      const std::uint8_t* t = at(skin, (40 + u) * s, (8 + v) * s);
      const float at_ = static_cast<float>(t[3]) / 255.0f;
      const float af = static_cast<float>(f[3]) / 255.0f;
      const float a = at_ + af * (1.0f - at_);
      if (a <= 0) continue;
      std::uint8_t* o = at(out, ox, oy);
      for (int c = 0; c < 3; ++c) {
        o[c] = channel((at_ * static_cast<float>(t[c]) + (1.0f - at_) * af * static_cast<float>(f[c])) / a);
      }
      o[3] = channel(255.0f * a);
    }
  }
  return out;
}

std::expected<AccountLook, SkinError> AccountLook::from_loaded(const LoadedSkin& loaded) {
  AccountLook look;
  look.model = loaded.model;
  if (loaded.skin) {
    auto skin = skin_pixels(loaded.skin->png);
    if (!skin) return std::unexpected(skin.error());
    look.skin = std::move(*skin);
  }
  if (loaded.cape) {
    auto cape = cape_pixels(loaded.cape->png);
    if (!cape) return std::unexpected(cape.error());
    look.cape = std::move(*cape);
  }
  return look;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Pixels& pixels) {
  auto png = tervane_image::encode_png(pixels.width, pixels.height, pixels.rgba);
  if (!png) return std::unexpected(png.error().message());
  return std::move(*png);
}

}  // namespace tervane_core::appearance::skin
