/*
 * Adds palette entries, keeping each tag or key list in step with its names, and finds chunks by
 * position.
 */
#include "xaero_core/model/region.hpp"

namespace xaero_core::model {

std::uint32_t Palettes::push_state(std::vector<std::uint8_t> tag, std::string name) {
  const auto index = static_cast<std::uint32_t>(state_tags.size());
  state_tags.push_back(std::move(tag));
  state_names.push_back(std::move(name));
  return index;
}

std::uint32_t Palettes::push_biome(std::vector<std::uint8_t> key, std::string name) {
  const auto index = static_cast<std::uint32_t>(biome_keys.size());
  biome_keys.push_back(std::move(key));
  biome_names.push_back(std::move(name));
  return index;
}

const TileChunk* Region::chunk(unsigned x, unsigned z) const {
  // Keep x and z within 0 to 7: (1, 2) gives 0x12, but the cast would make (17, 2) the same key.
  const auto key = static_cast<std::uint8_t>(x * 16 + z);
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    if (it->first == key) {
      return &it->second;
    }
  }
  return nullptr;
}

}  // namespace xaero_core::model
