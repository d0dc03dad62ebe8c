// Turning the bytes of a picture into frames the UI draws: PNG, JPEG, WebP and GIF through
// tervane_image (a large PNG shrinks while its rows are read, a JPEG decodes at the DCT scale
// that covers the fitted size, every frame of an animated GIF or WebP is fitted as it is read,
// and an animation whose frames pass `frame_bytes_limit` together shows its first frame only),
// other raster formats through QImageReader once their declared size is within the budget,
// anything else as SVG, rasterised within `max_side` too. Every frame fits a square of
// `max_side` pixels, a still is turned upright by its EXIF orientation, and each is a
// `QImage::Format_ARGB32` (bytes blue, green, red, alpha in memory, not premultiplied).
//
//   auto picture = decode(bytes, 32 << 20, 2048);        // Picture, or a LoadError
//
// Any thread: shares nothing.
#pragma once

#include <QImage>
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tervane_ui::pictures {

struct Frame {
  QImage image;
  std::chrono::milliseconds delay{0};  // 0 for a still picture
};

struct Picture {
  std::vector<Frame> frames;
  // Bytes of all frames' pixels (4 a pixel).
  std::uint64_t bytes() const;
};

struct LoadError {
  enum class Kind : std::uint8_t { Io, Decoding, Svg, BadStatus, Asset, General };
  Kind kind = Kind::General;
  std::string text;
  bool operator==(const LoadError&) const = default;
};

// The most pixels a declared size may have before anything is decoded.
inline constexpr std::uint64_t pixel_budget = 100'000'000;

[[nodiscard]] std::expected<Picture, LoadError> decode(std::span<const std::uint8_t> bytes,
                                                       std::uint64_t frame_bytes_limit, std::uint32_t max_side);

// The image fitted so its longer side is at most `max_side` (linear filter), as ARGB32.
[[nodiscard]] QImage fit(const QImage& image, std::uint32_t max_side);

}  // namespace tervane_ui::pictures
