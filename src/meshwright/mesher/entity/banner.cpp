/*
 * Turns a "pattern:dye" list into pairs and paints them onto one cloth picture. Every layer, the
 * base included, goes through apply_pattern_mask, which changes the picture in place, so list
 * order matters: a later pattern covers an earlier one.
 */
#include "meshwright/mesher/entity/banner.hpp"

#include "meshwright/mesher/entity/composed_pixels.hpp"
#include "meshwright/mesher/entity/render.hpp"

namespace meshwright::mesher::entity::banner {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

Patterns parse_patterns(std::string_view text) {
  Patterns out;
  if (text.empty()) return out;
  while (true) {
    // Without a comma, npos makes substr take the rest, and the break comes only after that last
    // item is stored. "a:red, b" gives just (a, red).
    auto comma = text.find(',');
    std::string_view item = trim(text.substr(0, comma));
    // The first colon splits, so "a:b:c" gives pattern "a" and dye "b:c".
    if (auto colon = item.find(':'); colon != std::string_view::npos)
      out.emplace_back(std::string(item.substr(0, colon)), std::string(item.substr(colon + 1)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

void apply_pattern_mask(resource_pack::TextureData& picture, const resource_pack::TextureData& mask,
                        std::array<std::uint8_t, 3> dye) {
  composed_pixels::for_each_overlap(picture, mask, [&](std::uint8_t* pixel, const std::uint8_t* cover) {
    const float a = static_cast<float>(cover[3]) / 255;
    // Alpha 2 (0.0078) is skipped, alpha 3 (0.0118) is painted.
    if (a < 0.01f) return;
    const float d = static_cast<float>(pixel[3]) / 255;
    const float out = a + (1 - a) * d;
    if (out <= 0) return;
    const float shade = static_cast<float>(cover[0]) / 255;  // the mask is grey: red is enough
    // Colours are stored unmultiplied by alpha, hence the division by the resulting alpha. With a
    // = 0.5, shade 1 and dye 200 over an opaque 100: (100 + 50) / 1 = 150.
    for (std::size_t i = 0; i < 3; ++i)
      pixel[i] = composed_pixels::to_byte(
          (a * shade * static_cast<float>(dye[i]) + (1 - a) * d * static_cast<float>(pixel[i])) / out);
    pixel[3] = composed_pixels::to_byte(255 * out);
  });
}

std::optional<resource_pack::TextureData> composite_banner_texture(const resource_pack::ResourcePack& pack,
                                                                   std::string_view base_dye,
                                                                   const Patterns& patterns) {
  const auto* cloth = pack.get_texture("entity/banner/banner_base");
  const auto* base = pack.get_texture("entity/banner/base");
  if (!cloth || !base) return std::nullopt;
  resource_pack::TextureData picture = composed_pixels::still(*cloth);
  apply_pattern_mask(picture, base->first_frame(), render::dye_diffuse(base_dye));
  // A pattern without a mask in the pack is skipped and the rest are still painted.
  for (const auto& [pattern, dye] : patterns)
    if (const auto* mask = pack.get_texture("entity/banner/" + pattern))
      apply_pattern_mask(picture, mask->first_frame(), render::dye_diffuse(dye));
  return picture;
}

}  // namespace meshwright::mesher::entity::banner
