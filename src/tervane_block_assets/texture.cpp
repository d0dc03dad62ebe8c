#include "tervane_block_assets/texture.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "tervane_block_assets/detail/zstd.hpp"
#include "tervane_block_assets/json_arrays.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"

namespace tervane_block_assets {

namespace detail {
double widen_shortest(float value) {
  if (!std::isfinite(value)) return value;
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // from_chars, not strtod: strtod reads the decimal mark of the user's locale, and with a
  // decimal comma "0.1" would read as 0.
  double wide = 0;
  std::from_chars(text, end, wide);
  return wide;
}
}  // namespace detail

namespace {

constexpr std::array<std::string_view, 6> direction_names = {"down", "up", "north", "south", "west", "east"};

// The UTF-8 decoder's complaint about a two-byte pair that is not text on its own, if any.
std::optional<std::string> utf8_fault(std::string_view pair) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(pair[i]); };
  auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < pair.size(); ++i) {
    unsigned char c = byte(i);
    if (c < 0x80) continue;
    std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0) return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    if (i + 1 < pair.size() && !continuation(byte(i + 1)))
      return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    if (i + length > pair.size()) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    i += length - 1;
  }
  return std::nullopt;
}

}  // namespace

std::string ContentHash::to_string() const { return tervane_io::encode_lower_hex(bytes); }

std::expected<ContentHash, std::string> ContentHash::from_str(std::string_view text) {
  auto refuse = [&] { return std::unexpected("`" + std::string(text) + "` is not a content hash"); };
  if (text.size() != 64) return refuse();
  ContentHash hash;
  for (std::size_t i = 0; i < 32; ++i) {
    std::string_view pair = text.substr(i * 2, 2);
    if (auto fault = utf8_fault(pair)) return std::unexpected(*fault);
    int high = tervane_io::hex_digit_value(pair[0]);
    int low = tervane_io::hex_digit_value(pair[1]);
    if (high < 0 || low < 0) return refuse();
    hash.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return hash;
}

std::vector<std::uint8_t> Image::record() const {
  std::vector<std::uint8_t> out;
  out.reserve(8 + pixels.size());
  detail::put_u32_le(out, width);
  detail::put_u32_le(out, height);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

ContentHash Image::hash() const {
  std::vector<std::uint8_t> header;
  detail::put_u32_le(header, width);
  detail::put_u32_le(header, height);
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(header);
  hasher.update(pixels);
  auto digest = std::move(hasher).finish();
  ContentHash hash;
  std::copy(digest.begin(), digest.end(), hash.bytes.begin());
  return hash;
}

std::optional<Direction> parse_direction(std::string_view word) {
  if (word == "bottom") return Direction::Down;
  if (word == "top") return Direction::Up;
  for (std::size_t i = 0; i < direction_names.size(); ++i) {
    if (direction_names[i] == word) return static_cast<Direction>(i);
  }
  return std::nullopt;
}

std::string_view direction_name(Direction direction) { return direction_names[static_cast<std::size_t>(direction)]; }

tervane_json::Enumeration<Direction> json_enum(tervane_json::Tag<Direction>) {
  return {"enum Direction",
          {{Direction::Down, "down"},
           {Direction::Up, "up"},
           {Direction::North, "north"},
           {Direction::South, "south"},
           {Direction::West, "west"},
           {Direction::East, "east"}}};
}

tervane_json::Record<Animation> json_record(tervane_json::Tag<Animation>) {
  using namespace tervane_json;
  return Record<Animation>("struct Animation")
      .field("frametime", &Animation::frametime)
      .field("interpolate", &Animation::interpolate, Default | SkipDefault)
      .field("width", &Animation::width)
      .field("height", &Animation::height)
      .field("frames", &Animation::frames);
}

tervane_json::Record<BakedTexture> json_record(tervane_json::Tag<BakedTexture>) {
  using namespace tervane_json;
  return Record<BakedTexture>("struct BakedTexture")
      .field("image", &BakedTexture::image)
      .field("animation", &BakedTexture::animation);
}

void json_read(tervane_json::Tag<ContentHash>, tervane_json::Reader& in, ContentHash& out) {
  auto hash = ContentHash::from_str(in.read_string("a content hash"));
  if (!hash) in.fail(hash.error());
  out = *hash;
}

void json_write(tervane_json::Writer& out, const ContentHash& hash) { out.string(hash.to_string()); }

void json_read(tervane_json::Tag<AnimationFrame>, tervane_json::Reader& in, AnimationFrame& out) {
  in.begin_array("a frame entry");
  if (!in.next_element()) in.fail("invalid length 0, expected a frame entry with 2 elements");
  tervane_json::Codec<std::uint32_t>::read(in, out.index);
  if (!in.next_element()) in.fail("invalid length 1, expected a frame entry with 2 elements");
  tervane_json::Codec<std::optional<std::uint32_t>>::read(in, out.time);
  in.end_array_exact();
}

void json_write(tervane_json::Writer& out, const AnimationFrame& frame) {
  out.begin_array();
  out.unsigned_integer(frame.index);
  if (frame.time)
    out.unsigned_integer(*frame.time);
  else
    out.null();
  out.end_array();
}

}  // namespace tervane_block_assets
