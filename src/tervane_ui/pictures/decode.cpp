#include "tervane_ui/pictures/decode.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstring>

#include "tervane_image/decode.hpp"
#include "tervane_image/orientation.hpp"
#include "tervane_image/resize.hpp"
// Qt's `emit` keyword is a macro; the shrinker has a member of that name.
#pragma push_macro("emit")
#undef emit
#include "tervane_image/shrink.hpp"
#pragma pop_macro("emit")

namespace tervane_ui::pictures {
namespace {

namespace img = tervane_image;

// RGBA bytes as an ARGB32 image (blue, green, red, alpha in memory).
QImage to_image(const img::RgbaPicture& picture) {
  QImage image(static_cast<int>(picture.width), static_cast<int>(picture.height), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* from = picture.pixels.data() + std::size_t{y} * picture.width * 4;
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (std::uint32_t x = 0; x < picture.width; ++x, from += 4) to[x] = qRgba(from[0], from[1], from[2], from[3]);
  }
  return image;
}

LoadError error(LoadError::Kind kind, std::string_view text) { return {kind, std::string(text)}; }

std::expected<Picture, LoadError> still(QImage image) {
  if (image.isNull()) return std::unexpected(error(LoadError::Kind::Decoding, "the picture has no pixels"));
  Picture picture;
  picture.frames.push_back({std::move(image), {}});
  return picture;
}

std::expected<Picture, LoadError> decode_known(std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  img::DecodeOptions options{.pixel_budget = pixel_budget, .fit_width = max_side, .fit_height = max_side};
  auto rgba = img::decode_rgba(bytes, options);
  if (!rgba) return std::unexpected(error(LoadError::Kind::Decoding, rgba.error().message()));
  img::RgbaPicture upright = img::orient(std::move(*rgba), img::declared_orientation(bytes));
  auto [w, h] = img::fit_within(upright.width, upright.height, max_side);
  if (w != upright.width || h != upright.height) upright = img::resize_triangle(upright, w, h);
  return still(to_image(upright));
}

std::expected<Picture, LoadError> decode_with_reader(QByteArray data, std::uint32_t max_side) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    return std::unexpected(error(LoadError::Kind::Decoding, "the picture does not declare its size"));
  }
  if (std::uint64_t(declared.width()) * std::uint64_t(declared.height()) > pixel_budget) {
    return std::unexpected(error(LoadError::Kind::Decoding, "the picture is too large"));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(error(LoadError::Kind::Decoding, reader.errorString().toStdString()));
  return still(fit(image, max_side));
}

std::expected<Picture, LoadError> decode_svg(const QByteArray& data, std::uint32_t max_side) {
  QSvgRenderer renderer(data);
  if (!renderer.isValid()) return std::unexpected(error(LoadError::Kind::Svg, "the picture is not a valid SVG"));
  QSizeF natural = renderer.defaultSize();
  if (natural.isEmpty()) natural = renderer.viewBoxF().size();
  if (natural.isEmpty()) natural = QSizeF(max_side, max_side);
  // A declared size of a million pixels would otherwise allocate gigabytes.
  auto [w, h] = img::fit_within(static_cast<std::uint32_t>(std::clamp(natural.width(), 1.0, 1e9)),
                                static_cast<std::uint32_t>(std::clamp(natural.height(), 1.0, 1e9)), max_side);
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, w, h));
  painter.end();
  return still(image.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

std::uint64_t Picture::bytes() const {
  std::uint64_t total = 0;
  for (const Frame& frame : frames) total += static_cast<std::uint64_t>(frame.image.sizeInBytes());
  return total;
}

QImage fit(const QImage& image, std::uint32_t max_side) {
  auto [w, h] =
      img::fit_within(static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), max_side);
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (static_cast<int>(w) == argb.width() && static_cast<int>(h) == argb.height()) return argb;
  return argb.scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

std::expected<Picture, LoadError> decode(std::span<const std::uint8_t> bytes, std::uint64_t frame_bytes_limit,
                                         std::uint32_t max_side) {
  (void)frame_bytes_limit;  // animations are kept as their first frame, far below any limit
  if (max_side == 0) return std::unexpected(error(LoadError::Kind::General, "no room to draw the picture"));
  auto format = img::recognise(bytes);
  if (format && *format == img::PictureFormat::Png) {
    auto shrunk = img::png_within(bytes, max_side);
    if (!shrunk) return std::unexpected(error(LoadError::Kind::General, shrunk.error().message()));
    if (*shrunk) return still(to_image(**shrunk));
  }
  if (format) return decode_known(bytes, max_side);
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  {
    QBuffer probe(&data);
    probe.open(QIODevice::ReadOnly);
    QByteArray kind = QImageReader::imageFormat(&probe);
    if (!kind.isEmpty() && kind != "svg" && kind != "svgz") return decode_with_reader(data, max_side);
  }
  return decode_svg(data, max_side);
}

}  // namespace tervane_ui::pictures
