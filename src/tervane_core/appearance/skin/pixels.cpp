#include "tervane_core/appearance/skin/pixels.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <fmt/format.h>

#include "tervane_core/wallpaper/codecs.hpp"

namespace tervane_core::appearance::skin {
namespace {

constexpr std::uint8_t png_signature[] = {137, 80, 78, 71, 13, 10, 26, 10};

std::expected<Pixels, SkinError> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(SkinError::picture(image.message));
  }
  if (image.width > side_limit || image.height > side_limit) {
    png_image_free(&image);
    return std::unexpected(SkinError::picture(fmt::format("the picture is {}×{}, over the limit of {}×{} pixels",
                                                          image.width, image.height, side_limit, side_limit)));
  }
  image.format = PNG_FORMAT_RGBA;
  Pixels out{std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), image.width, image.height};
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(SkinError::picture(std::move(message)));
  }
  return out;
}

std::expected<Pixels, SkinError> decode_other(std::span<const std::uint8_t> bytes) {
  // The other decoders give RGB; within the pixel budget the decoded picture stays under the
  // 64 MiB the RGBA form may take.
  auto rgb = wallpaper::decode_rgb(bytes, {.pixel_budget = std::uint64_t{side_limit} * side_limit});
  if (!rgb) return std::unexpected(SkinError::picture(rgb.error()));
  if (rgb->width > side_limit || rgb->height > side_limit) {
    return std::unexpected(SkinError::picture(fmt::format("the picture is {}×{}, over the limit of {}×{} pixels",
                                                          rgb->width, rgb->height, side_limit, side_limit)));
  }
  Pixels out{{}, rgb->width, rgb->height};
  out.rgba.reserve(static_cast<std::size_t>(rgb->width) * rgb->height * 4);
  for (std::size_t i = 0; i + 2 < rgb->pixels.size(); i += 3) {
    out.rgba.insert(out.rgba.end(), {rgb->pixels[i], rgb->pixels[i + 1], rgb->pixels[i + 2], 255});
  }
  return out;
}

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

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void encoder_failed(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  png_longjmp(png, 1);
}

void encoder_warning(png_structp, png_const_charp) {}

// libpng leaves a failure by jumping here; nothing with a destructor lives in this frame.
[[gnu::noinline]] bool write_png(png_structp png, png_infop info, const Pixels& pixels, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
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
  if (bytes.size() > picture_limit) return std::unexpected(SkinError::picture("the file is too large"));
  if (bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0) {
    return decode_png(bytes);
  }
  return decode_other(bytes);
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
  const std::uint32_t w = legacy.width;
  const std::uint32_t s = w / 64;
  Pixels out = placed(legacy, w, w);
  struct Mirror {
    std::uint32_t sx, sy, w, h, dx, dy;
  };
  static constexpr Mirror mirrors[] = {
      {4, 16, 4, 4, 20, 48},   {8, 16, 4, 4, 24, 48},   {0, 20, 4, 12, 24, 52},  {4, 20, 4, 12, 20, 52},
      {8, 20, 4, 12, 16, 52},  {12, 20, 4, 12, 28, 52}, {44, 16, 4, 4, 36, 48},  {48, 16, 4, 4, 40, 48},
      {40, 20, 4, 12, 40, 52}, {44, 20, 4, 12, 36, 52}, {48, 20, 4, 12, 32, 52}, {52, 20, 4, 12, 44, 52},
  };
  for (const Mirror& m : mirrors) {
    for (std::uint32_t j = 0; j < m.h * s; ++j) {
      for (std::uint32_t k = 0; k < m.w * s; ++k) {
        std::memcpy(at(out, m.dx * s + m.w * s - 1 - k, m.dy * s + j), at(legacy, m.sx * s + k, m.sy * s + j), 4);
      }
    }
  }
  // Old skins often filled the hat area with an opaque colour the old game never drew.
  bool opaque = true;
  for (std::uint32_t y = 0; y < 16 * s && opaque; ++y) {
    for (std::uint32_t x = 32 * s; x < 64 * s; ++x) {
      if (at(out, x, y)[3] != 255) {
        opaque = false;
        break;
      }
    }
  }
  if (opaque) {
    for (std::uint32_t y = 0; y < 16 * s; ++y) std::memset(at(out, 32 * s, y), 0, static_cast<std::size_t>(32) * s * 4);
  }
  return out;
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
  if (pixels.width == 0 || pixels.height == 0 ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return std::unexpected(std::string("the picture has no pixels or the wrong number of them"));
  }
  std::string failure;
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, encoder_failed, encoder_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(std::string("out of memory"));
  }
  png_set_write_fn(png, &out, append_bytes, nullptr);
  std::vector<png_bytep> rows(pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    rows[y] = const_cast<png_bytep>(at(pixels, 0, y));  // libpng's row type is not const
  }
  const bool written = write_png(png, info, pixels, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) return std::unexpected(failure.empty() ? std::string("the PNG encoder failed") : failure);
  return out;
}

}  // namespace tervane_core::appearance::skin
