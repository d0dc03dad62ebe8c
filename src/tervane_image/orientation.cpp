/*
 * Finds the EXIF orientation value in JPEG, WebP or bare TIFF bytes and rearranges RGBA pixels to
 * match it. declared_orientation picks a container walker by the leading signature; each walker
 * steps over length-prefixed pieces until it meets the EXIF block and hands that to
 * tiff_orientation. Malformed or absent metadata gives 1, which orient returns untouched. The
 * bounds are checked by the callers of read, which does no checking itself.
 */
#include "tervane_image/orientation.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tervane_image {
namespace {

// Takes the most significant byte first in both orders; little endian just walks the index
// backwards. Bytes 01 02 give 258 big-endian and 513 little-endian.
std::uint32_t read(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size, bool big_endian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t byte = bytes[at + (big_endian ? i : size - 1 - i)];
    value = (value << 8) | byte;
  }
  return value;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

std::uint16_t jpeg_orientation(std::span<const std::uint8_t> file) {
  std::size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xFF) return 1;
    std::uint8_t marker = file[at + 1];
    // These markers carry no length field, so only their two bytes are skipped. A 0xFF here is a
    // fill byte: moving on by one lets it pair with the marker that follows.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xFF) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the pixels begin: no metadata after them counts
    std::size_t length = read(file, at + 2, 2, true);
    // The length counts its own two bytes, so anything under 2 would make length - 2 wrap around.
    if (length < 2 || at + 2 + length > file.size()) return 1;
    auto segment = file.subspan(at + 4, length - 2);
    // APP1 also carries other data, such as XMP, so a segment without this prefix is passed over.
    // The explicit 6 keeps the two zero bytes in the view.
    if (marker == 0xE1 && starts_with(segment, std::string_view("Exif\0\0", 6))) {
      return tiff_orientation(segment.subspan(6));
    }
    at += 2 + length;
  }
  return 1;
}

std::uint16_t webp_orientation(std::span<const std::uint8_t> file) {
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    auto tag = file.subspan(at, 4);
    std::size_t length = read(file, at + 4, 4, false);
    // The loop condition guarantees at + 8 fits, so this subtraction cannot wrap.
    if (length > file.size() - at - 8) return 1;
    if (starts_with(tag, "EXIF")) {
      auto chunk = file.subspan(at + 8, length);
      // Some writers keep the JPEG-style prefix in the chunk.
      if (starts_with(chunk, std::string_view("Exif\0\0", 6))) chunk = chunk.subspan(6);
      return tiff_orientation(chunk);
    }
    // RIFF pads odd payloads to an even size: a length of 5 advances by 14.
    at += 8 + length + (length & 1);
  }
  return 1;
}

}  // namespace

std::uint16_t tiff_orientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool big = starts_with(tiff, "MM");
  if (!big && !starts_with(tiff, "II")) return 1;
  if (read(tiff, 2, 2, big) != 42) return 1;
  std::size_t directory = read(tiff, 4, 4, big);
  // Compares by subtraction after the first test, so a huge offset is refused before anything is
  // read there.
  if (directory > tiff.size() || tiff.size() - directory < 2) return 1;
  std::size_t entries = read(tiff, directory, 2, big);
  for (std::size_t i = 0; i < entries; ++i) {
    std::size_t entry = directory + 2 + i * 12;
    if (entry + 12 > tiff.size()) return 1;
    if (read(tiff, entry, 2, big) != 0x0112) continue;
    if (read(tiff, entry + 2, 2, big) != 3) return 1;  // SHORT
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order.
    auto value = static_cast<std::uint16_t>(read(tiff, entry + 8, 2, big));
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

std::uint16_t declared_orientation(std::span<const std::uint8_t> file) {
  if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) return jpeg_orientation(file);
  if (file.size() >= 12 && starts_with(file, "RIFF") && starts_with(file.subspan(8), "WEBP")) {
    return webp_orientation(file);
  }
  return 1;
}

// Expects pixels to hold width x height x 4 bytes. With a 3 x 2 source and orientation 6, the
// output is 2 x 3 and source pixel (0, 0) lands at (1, 0).
RgbaPicture orient(RgbaPicture picture, std::uint16_t orientation) {
  if (orientation <= 1 || orientation > 8) return picture;
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  const bool swap = orientation >= 5;
  RgbaPicture out{swap ? h : w, swap ? w : h, std::vector<std::uint8_t>(picture.pixels.size())};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Where the source pixel (x, y) lands in the upright picture.
      std::uint32_t tx = x;
      std::uint32_t ty = y;
      switch (orientation) {
        case 2: tx = w - 1 - x; break;
        case 3:
          tx = w - 1 - x;
          ty = h - 1 - y;
          break;
        case 4: ty = h - 1 - y; break;
        case 5:
          tx = y;
          ty = x;
          break;
        case 6:
          tx = h - 1 - y;
          ty = x;
          break;
        case 7:
          tx = h - 1 - y;
          ty = w - 1 - x;
          break;
        case 8:
          tx = y;
          ty = w - 1 - x;
          break;
        default: break;
      }
      std::memcpy(&out.pixels[(std::size_t{ty} * out.width + tx) * 4], &picture.pixels[(std::size_t{y} * w + x) * 4],
                  4);
    }
  }
  return out;
}

}  // namespace tervane_image
