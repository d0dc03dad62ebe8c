/*
 * Turns encoded picture bytes into ARGB32 frames fitted within a given side. `decode` chooses the
 * route by format: GIF and animated WebP go frame by frame through a sink, other recognised
 * formats are decoded as one picture, and the remainder goes to Qt's image reader or, as the last
 * resort, to the SVG renderer. The single-picture routes meet in `still`, which also catches
 * images without pixels. Failures come back as a `LoadError` with a kind and a text.
 */
#include "tervane_ui/pictures/decode.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstring>

#include "tervane_image/decode.hpp"
#include "tervane_image/gif.hpp"
#include "tervane_image/orientation.hpp"
#include "tervane_image/resize.hpp"
// Qt's `emit` keyword is a macro; the shrinker has a member of that name.
#pragma push_macro("emit")
#undef emit
#include "tervane_image/shrink.hpp"
#pragma pop_macro("emit")
#include "tervane_image/webp.hpp"

namespace tervane_ui::pictures {
namespace {

namespace img = tervane_image;

// RGBA bytes as an ARGB32 image (blue, green, red, alpha in memory), through Qt's own converter.
QImage to_image(const img::RgbaPicture& picture) {
  // Only wraps the picture's bytes, with rows of 4 bytes per pixel and no padding. The conversion
  // below makes its own copy, so the result may outlive `picture`.
  const QImage rgba(picture.pixels.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
                    static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGBA8888);
  return rgba.convertToFormat(QImage::Format_ARGB32);
}

// The picture at `width` x `height`: resized straight into the image when the size changes.
QImage to_image(const img::RgbaPicture& picture, std::uint32_t width, std::uint32_t height) {
  if (width == picture.width && height == picture.height) return to_image(picture);
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  // Null when the image could not be allocated; `still` turns that into an error.
  if (image.isNull()) return image;
  // The row length is passed along because the target's rows are laid out by Qt.
  img::resize_triangle_into(picture, width, height, img::PixelOrder::Argb32,
                            {image.bits(), static_cast<std::size_t>(image.sizeInBytes())},
                            static_cast<std::size_t>(image.bytesPerLine()));
  return image;
}

LoadError error(LoadError::Kind kind, std::string_view text) { return {kind, std::string(text)}; }

std::expected<Picture, LoadError> still(QImage image) {
  if (image.isNull()) return std::unexpected(error(LoadError::Kind::Decoding, "the picture has no pixels"));
  Picture picture;
  picture.frames.push_back({std::move(image), {}});
  return picture;
}

// The same bound goes to both directions, so it holds whichever way the picture is turned
// afterwards.
img::DecodeOptions options_for(std::uint32_t max_side) {
  return {.pixel_budget = pixel_budget, .fit_width = max_side, .fit_height = max_side};
}

// Turned upright by the orientation the file declares and fitted within `max_side`.
QImage upright_and_fitted(img::RgbaPicture&& picture, std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  // Turned before fitting, since a quarter turn swaps width and height. The orientation is read
  // from the file's bytes because the decoded pixels no longer carry it.
  img::RgbaPicture upright = img::orient(std::move(picture), img::declared_orientation(bytes));
  auto [w, h] = img::fit_within(upright.width, upright.height, max_side);
  return to_image(upright, w, h);
}

std::expected<Picture, LoadError> decode_known(std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  auto rgba = img::decode_rgba(bytes, options_for(max_side));
  if (!rgba) return std::unexpected(error(LoadError::Kind::Decoding, rgba.error().message()));
  return still(upright_and_fitted(std::move(*rgba), bytes, max_side));
}

std::expected<Picture, LoadError> decode_webp_still(std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  auto rgba = img::decode_webp_rgba(bytes, options_for(max_side));
  if (!rgba) return std::unexpected(error(LoadError::Kind::Decoding, rgba.error().message()));
  return still(upright_and_fitted(std::move(*rgba), bytes, max_side));
}

// Every frame fitted as it is decoded; once the frames together pass `frame_bytes_limit` only
// the first is kept and nothing more is read, so a long animation shows as a still.
std::expected<Picture, LoadError> decode_animation(std::span<const std::uint8_t> bytes, img::PictureFormat format,
                                                   std::uint64_t frame_bytes_limit, std::uint32_t max_side) {
  Picture picture;
  std::uint64_t total = 0;
  // Counts the fitted frames, not the originals: frames of 200 by 100 take 80,000 bytes each, so
  // under a limit of 200,000 the third brings the total to 240,000 and only the first is kept. A
  // first frame that passes the limit alone is kept too.
  img::FrameSink keep = [&](const img::RgbaPicture& frame, std::chrono::milliseconds delay) {
    auto [w, h] = img::fit_within(frame.width, frame.height, max_side);
    QImage image = to_image(frame, w, h);
    total += static_cast<std::uint64_t>(image.sizeInBytes());
    picture.frames.push_back({std::move(image), delay});
    if (total <= frame_bytes_limit) return true;
    picture.frames.resize(1);
    return false;
  };
  // Frames past a damaged one are lost with it; the ones before still show.
  auto read = format == img::PictureFormat::Gif ? img::decode_gif_frames(bytes, {.pixel_budget = pixel_budget}, keep)
                                                : img::decode_webp_frames(bytes, {.pixel_budget = pixel_budget}, keep);
  if (!read) {
    return std::unexpected(error(LoadError::Kind::General, "no frame of the animation could be decoded"));
  }
  // A lone frame has nothing to change to, so it gets the zero delay that `still` gives.
  if (picture.frames.size() == 1) picture.frames.front().delay = {};
  return picture;
}

// `data` is taken by value because the buffer reads from it and it has to live as long as the
// reader.
std::expected<Picture, LoadError> decode_with_reader(QByteArray data, std::uint32_t max_side) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The reader applies the declared orientation itself, so this route does not call `orient`.
  reader.setAutoTransform(true);
  QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    return std::unexpected(error(LoadError::Kind::Decoding, "the picture does not declare its size"));
  }
  // Checked before `read()` decodes any pixels. The product is 64-bit: 70,000 by 70,000 is 4.9
  // billion, more than 32 bits hold.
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
  // Without a usable default size the view box decides, and without that a square of `max_side`.
  if (natural.isEmpty()) natural = renderer.viewBoxF().size();
  if (natural.isEmpty()) natural = QSizeF(max_side, max_side);
  // A declared size of a million pixels would otherwise allocate gigabytes.
  auto [w, h] = img::fit_within(static_cast<std::uint32_t>(std::clamp(natural.width(), 1.0, 1e9)),
                                static_cast<std::uint32_t>(std::clamp(natural.height(), 1.0, 1e9)), max_side);
  // Painted in the premultiplied format, which QPainter handles well, and converted at the end to
  // the ARGB32 that the other routes yield.
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the drawing need not cover them all.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, w, h));
  // Finishes the painting before the image is read for conversion.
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
  // Converted first, so a picture that already fits is returned without scaling. Scaling may
  // change the format, hence the second conversion below.
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (static_cast<int>(w) == argb.width() && static_cast<int>(h) == argb.height()) return argb;
  return argb.scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

std::expected<Picture, LoadError> decode(std::span<const std::uint8_t> bytes, std::uint64_t frame_bytes_limit,
                                         std::uint32_t max_side) {
  // Refused up front, as no size of at least one pixel fits within 0.
  if (max_side == 0) return std::unexpected(error(LoadError::Kind::General, "no room to draw the picture"));
  auto format = img::recognise(bytes);
  if (format && *format == img::PictureFormat::Png) {
    auto shrunk = img::png_within(bytes, max_side);
    if (!shrunk) return std::unexpected(error(LoadError::Kind::General, shrunk.error().message()));
    // When `png_within` succeeds without giving a picture, the PNG falls through to `decode_known`
    // below.
    if (*shrunk) return still(to_image(**shrunk));
  }
  if (format && *format == img::PictureFormat::Gif) {
    return decode_animation(bytes, *format, frame_bytes_limit, max_side);
  }
  if (format && *format == img::PictureFormat::WebP) {
    if (img::webp_animated(bytes)) return decode_animation(bytes, *format, frame_bytes_limit, max_side);
    return decode_webp_still(bytes, max_side);
  }
  if (format) return decode_known(bytes, max_side);
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  {
    // The probe has its own block, so it is gone before `data` is handed on.
    QBuffer probe(&data);
    probe.open(QIODevice::ReadOnly);
    QByteArray kind = QImageReader::imageFormat(&probe);
    // SVG is kept from the reader even if Qt recognises it, because `decode_svg` can draw it
    // straight at the fitted size. Bytes that Qt does not recognise go there too, so unknown data
    // ends as an SVG error.
    if (!kind.isEmpty() && kind != "svg" && kind != "svgz") return decode_with_reader(data, max_side);
  }
  return decode_svg(data, max_side);
}

}  // namespace tervane_ui::pictures
