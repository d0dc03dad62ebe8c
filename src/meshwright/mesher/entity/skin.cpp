/*
 * Chooses and decodes player skins. One path maps a block's "uuid" to a default skin texture, and
 * player_model derives the arm model from that same choice, so the two agree unless "slim" forces
 * the slim model. The other path, skin_of, turns text carried by the block into bytes and the
 * bytes into a texture, giving none on failure so that a caller can fall back to the default.
 */
#include "meshwright/mesher/entity/skin.hpp"

#include <algorithm>
#include <array>

#include "tervane_image/decode.hpp"
#include "tervane_skin_render/default_skin.hpp"
#include "tervane_skin_render/legacy_skin.hpp"

namespace meshwright::mesher::entity::skin {
namespace {

constexpr std::string_view kSteve = "entity/player/wide/steve";
constexpr std::string_view kAlex = "entity/player/slim/alex";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts the standard and the URL alphabet, even mixed in one text, since "+" and "-" share a
// value, as do "/" and "_".
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool skipped_in_base64(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '='; }

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The pointer refers into the block's own properties and is good only while they stay unchanged;
// null means the property is absent.
const std::string* property(const types::InputBlock& block, std::string_view name) {
  auto found = block.properties.find(std::string(name));
  return found == block.properties.end() ? nullptr : &found->second;
}

}  // namespace

std::string player_skin_fallback_path(const types::InputBlock& block, const resource_pack::ResourcePack& pack) {
  const std::string* uuid = property(block, "uuid");
  if (!uuid) return std::string(kSteve);
  std::string digits;
  // The hash is taken from the bare digits, so the UUID reads the same with or without dashes.
  std::ranges::copy_if(*uuid, std::back_inserter(digits), [](char c) { return c != '-'; });
  if (auto hash = tervane_skin_render::default_skin_hash(digits)) {
    // Packs from before the nine characters hold only alex and steve.
    if (!pack.get_texture("entity/player/slim/ari")) return std::string((*hash & 1) != 0 ? kAlex : kSteve);
    auto skin = tervane_skin_render::default_skin(*hash);
    return std::string("entity/player/") + (skin.slim ? "slim/" : "wide/") + std::string(skin.character);
  }
  // Reached when the UUID gives no hash. The first hex digit found decides by parity: "xb2" stops
  // at b, 11, which is odd and picks alex.
  for (char c : *uuid) {
    int value = hex_value(c);
    if (value >= 0) return std::string(value % 2 == 1 ? kAlex : kSteve);
  }
  return std::string(kSteve);
}

std::string player_model(const types::InputBlock& block, const resource_pack::ResourcePack& pack) {
  const std::string* slim = property(block, "slim");
  if (slim && *slim == "true") return "player_slim";
  // Only the value "true" is decisive; with "false" or no "slim" at all, the folder of the default
  // skin still settles the model.
  return player_skin_fallback_path(block, pack).find("/slim/") != std::string::npos ? "player_slim" : "player";
}

std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (skipped_in_base64(c)) continue;
    int value = base64_value(c);
    if (value < 0) return std::nullopt;
    // Six bits are added per character and a byte is taken once eight are held. "TWE=" starts with
    // 19 and 22, together 1238; 1238 >> 4 is 77, and the 4 bits left, 6, join the next value, 4,
    // to give 97.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> held));
      // Clears the bits already written out, leaving just those still owed to the next byte.
      bits &= (1u << held) - 1;
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_hex_lenient(std::string_view text) {
  text = trim(text);
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Only the first place of a pair may be "+": "+7" reads as 7, while "7+" refuses the whole
    // text, as a blank between digits does.
    int high = text[i] == '+' ? 0 : hex_value(text[i]);
    int low = hex_value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return out;
}

std::optional<resource_pack::TextureData> decode_skin_picture(std::span<const std::uint8_t> bytes) {
  // A schematic may declare any size; the decoder refuses a large one from its header.
  const tervane_image::DecodeOptions limits{.max_width = max_skin_side, .max_height = max_skin_side};
  auto picture = tervane_image::decode_rgba(bytes, limits);
  if (!picture || picture->width == 0 || picture->height == 0) return std::nullopt;
  // The player model's coordinates are the square layout's; an old half-height skin is brought
  // into it as the game does, or the model would read the wrong rows.
  if (tervane_skin_render::legacy_skin::is_legacy(picture->width, picture->height)) {
    // The converted skin is as high as it is wide, which is why the width is passed for both sides
    // below.
    auto square = tervane_skin_render::legacy_skin::in_modern_layout(picture->pixels, picture->width);
    return resource_pack::TextureData::make(picture->width, picture->width, std::move(square));
  }
  return resource_pack::TextureData::make(picture->width, picture->height, std::move(picture->pixels));
}

std::optional<resource_pack::TextureData> skin_of(const types::InputBlock& block) {
  // A "skin_base64" that fails, as text or as a picture, falls through to "skin"; whatever "skin"
  // then decodes to is final.
  if (const std::string* text = property(block, "skin_base64"))
    if (auto bytes = decode_base64_lenient(*text))
      if (auto picture = decode_skin_picture(*bytes)) return picture;
  if (const std::string* text = property(block, "skin"))
    if (auto bytes = decode_hex_lenient(*text)) return decode_skin_picture(*bytes);
  return std::nullopt;
}

}  // namespace meshwright::mesher::entity::skin
