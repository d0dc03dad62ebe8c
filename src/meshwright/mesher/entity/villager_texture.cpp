/*
 * Builds one villager picture by blending up to two layers onto a copy of the base texture. The
 * biome's clothes go on first and the profession's last, so the profession covers the clothes
 * where both have pixels.
 */
#include "meshwright/mesher/entity/villager_texture.hpp"

#include <string>

#include "meshwright/mesher/entity/composed_pixels.hpp"

namespace meshwright::mesher::entity::villager_texture {

// Colours are weighted by their alpha and divided by the combined alpha. A layer value of 200 at
// alpha 128 over an opaque 100 gives about 0.502 * 200 + 0.498 * 100 = 150.
void alpha_over(resource_pack::TextureData& picture, const resource_pack::TextureData& layer) {
  composed_pixels::for_each_overlap(picture, layer, [](std::uint8_t* pixel, const std::uint8_t* over) {
    const float a = static_cast<float>(over[3]) / 255;
    // Alpha 0 to 2 leaves the pixel as it was.
    if (a < 0.01f) return;
    const float d = static_cast<float>(pixel[3]) / 255;
    const float out = a + (1 - a) * d;
    if (out <= 0) return;
    for (std::size_t i = 0; i < 3; ++i)
      pixel[i] = composed_pixels::to_byte(
          (a * static_cast<float>(over[i]) + (1 - a) * d * static_cast<float>(pixel[i])) / out);
    pixel[3] = composed_pixels::to_byte(255 * out);
  });
}

std::optional<resource_pack::TextureData> composite_villager_texture(const resource_pack::ResourcePack& pack,
                                                                     std::string_view type,
                                                                     std::string_view profession) {
  const auto* base = pack.get_texture("entity/villager/villager");
  if (!base) return std::nullopt;
  resource_pack::TextureData picture = composed_pixels::still(*base);
  if (const auto* clothes = pack.get_texture("entity/villager/type/" + std::string(type)))
    alpha_over(picture, clothes->first_frame());
  // An empty profession and "none" both mean no third layer.
  if (!profession.empty() && profession != "none")
    if (const auto* uniform = pack.get_texture("entity/villager/profession/" + std::string(profession)))
      alpha_over(picture, uniform->first_frame());
  return picture;
}

}  // namespace meshwright::mesher::entity::villager_texture
