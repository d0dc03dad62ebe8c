/*
 * Reads which sherd each pot side carries and paints a sherd's pattern over the plain side.
 * patterns() cuts the property into items and sherd_of() reduces each to a bare name such as
 * "angler"; composite_side() takes that name and builds the texture path from it. The picture is
 * composed on a copy, so the pack's textures stay as they are.
 */
#include "meshwright/mesher/entity/decorated_pot.hpp"

#include "meshwright/mesher/entity/composed_pixels.hpp"

namespace meshwright::mesher::entity::decorated_pot {
namespace {

// Returns a view into the given text, so it lives no longer than that text. Text made of blanks
// alone gives an empty view.
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "minecraft:angler_pottery_sherd" loses 10 characters in front and 14 at the end, leaving
// "angler". The brick test comes after the stripping so that "minecraft:brick" counts as plain
// too.
std::optional<std::string> sherd_of(std::string_view item) {
  item = trim(item);
  if (item.size() > 9 && item.starts_with("minecraft:")) item.remove_prefix(10);
  if (item.size() >= 14 && item.ends_with("_pottery_sherd")) item.remove_suffix(14);
  if (item.empty() || item == "brick") return std::nullopt;
  return std::string(item);
}

}  // namespace

// Slots keep their position: a plain item leaves its slot empty instead of moving later sherds
// forward. Missing items leave the remaining slots empty, and items past the fourth are ignored.
std::array<std::optional<std::string>, 4> patterns(const types::InputBlock& block) {
  std::array<std::optional<std::string>, 4> out;
  auto found = block.properties.find("sherds");
  if (found == block.properties.end()) return out;
  std::string_view text = found->second;
  for (auto& slot : out) {
    auto comma = text.find(',');
    slot = sherd_of(text.substr(0, comma));
    // Must come before the cut below: npos + 1 wraps to 0, which would remove nothing and repeat
    // the last item in every remaining slot.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// A missing plain side ends in no picture, while a missing pattern still gives the plain side.
std::optional<resource_pack::TextureData> composite_side(const resource_pack::ResourcePack& pack,
                                                         std::string_view sherd) {
  const auto* side = pack.get_texture(plain_side);
  if (!side) return std::nullopt;
  std::optional<resource_pack::TextureData> picture = composed_pixels::still(*side);
  const auto* pattern = pack.get_texture("entity/decorated_pot/" + std::string(sherd) + "_pottery_pattern");
  if (!pattern) return picture;  // the plain side
  composed_pixels::for_each_overlap(
      *picture, pattern->first_frame(), [](std::uint8_t* pixel, const std::uint8_t* over) {
        // Pattern alpha from 0 to 1; values up to 2 of 255 fall under the threshold and leave the
        // pixel alone. White at alpha 128 over grey 100 gives 128 + 49.8, stored as 177.
        const float a = static_cast<float>(over[3]) / 255;
        if (a < 0.01f) return;
        for (std::size_t i = 0; i < 3; ++i)
          pixel[i] = composed_pixels::to_byte(a * static_cast<float>(over[i]) + (1 - a) * static_cast<float>(pixel[i]));
        // A pixel the pattern touches becomes opaque, whatever alpha the side had.
        pixel[3] = 255;
      });
  return picture;
}

}  // namespace meshwright::mesher::entity::decorated_pot
