// Decoded texture images, their content hashes, baked texture records with their animation, and
// the six face directions of baked models.
//
// Images are stored once per content: a texture names its image by the SHA-256 of the image's
// record (width and height as 4 bytes little-endian each, then the RGBA pixels), so two textures
// with the same pixels share one image and 1x2 and 2x1 images with equal bytes do not.
//
//   Image image{.width = 16, .height = 16, .pixels = rgba};
//   BakedTexture texture{.image = image.hash()};
//   std::string key = texture.image.to_string();              // 64 lower-case hex digits
//   auto back = ContentHash::from_str(key);                   // either case accepted
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_block_assets {

struct ContentHash {
  std::array<std::uint8_t, 32> bytes{};

  // Compares as byte strings, first byte most significant.
  auto operator<=>(const ContentHash&) const = default;
  bool operator==(const ContentHash&) const = default;

  std::string to_string() const;
  // "`{}` is not a content hash" for anything but 64 hexadecimal digits.
  static std::expected<ContentHash, std::string> from_str(std::string_view text);
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // RGBA, rows from the top; exactly width * height * 4 bytes. An animation is a vertical strip.
  std::vector<std::uint8_t> pixels;

  bool operator==(const Image&) const = default;
  ContentHash hash() const;
  // The image record: the 8 header bytes, then the pixels.
  std::vector<std::uint8_t> record() const;
};

struct AnimationFrame {
  std::uint32_t index = 0;
  std::optional<std::uint32_t> time;
  bool operator==(const AnimationFrame&) const = default;
};

struct Animation {
  std::uint32_t frametime = 1;
  bool interpolate = false;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  // Absent: the strip's frames from the top.
  std::optional<std::vector<AnimationFrame>> frames;
  bool operator==(const Animation&) const = default;
};

struct BakedTexture {
  ContentHash image;
  std::optional<Animation> animation;
  bool operator==(const BakedTexture&) const = default;
};

// Ordered down, up, north, south, west, east.
enum class Direction : std::uint8_t { Down, Up, North, South, West, East };

// A direction word of the game's model files: the six names, plus "bottom" and "top".
std::optional<Direction> parse_direction(std::string_view word);
std::string_view direction_name(Direction direction);

tervane_json::Enumeration<Direction> json_enum(tervane_json::Tag<Direction>);
tervane_json::Record<Animation> json_record(tervane_json::Tag<Animation>);
tervane_json::Record<BakedTexture> json_record(tervane_json::Tag<BakedTexture>);
void json_read(tervane_json::Tag<ContentHash>, tervane_json::Reader& in, ContentHash& out);
void json_write(tervane_json::Writer& out, const ContentHash& hash);
// A frame entry is the pair [index, time or null].
void json_read(tervane_json::Tag<AnimationFrame>, tervane_json::Reader& in, AnimationFrame& out);
void json_write(tervane_json::Writer& out, const AnimationFrame& frame);

}  // namespace tervane_block_assets

// Maps keyed by direction (the faces of an element) are objects keyed by the direction names,
// written in direction order.
template <class T>
struct tervane_json::Codec<std::map<tervane_block_assets::Direction, T>> {
  static void read(Reader& in, std::map<tervane_block_assets::Direction, T>& out) {
    out.clear();
    in.begin_object("a map");
    std::string key;
    while (in.next_key(key)) {
      std::optional<tervane_block_assets::Direction> direction;
      for (int d = 0; d < 6; ++d) {
        auto candidate = static_cast<tervane_block_assets::Direction>(d);
        if (tervane_block_assets::direction_name(candidate) == key) direction = candidate;
      }
      if (!direction)
        in.fail("unknown variant `" + key + "`, expected one of `down`, `up`, `north`, `south`, `west`, `east`");
      T element{};
      Codec<T>::read(in, element);
      out.insert_or_assign(*direction, std::move(element));
    }
  }
  static void write(Writer& out, const std::map<tervane_block_assets::Direction, T>& value) {
    out.begin_object();
    for (const auto& [direction, element] : value) {
      out.key(tervane_block_assets::direction_name(direction));
      Codec<T>::write(out, element);
    }
    out.end_object();
  }
};
