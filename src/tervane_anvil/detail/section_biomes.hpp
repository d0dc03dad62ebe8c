#pragma once
// Section biomes decoded from either kind of node (see tag_fields.hpp); `SectionBiomes::from_nbt`
// is the tree's way in, the chunk decoder calls this for both.

#include <expected>
#include <optional>

#include "tervane_anvil/biome.hpp"
#include "tervane_anvil/detail/tag_fields.hpp"
#include "tervane_anvil/error.hpp"

namespace tervane_anvil::detail {

template <class Node>
std::expected<std::optional<SectionBiomes>, Error> section_biomes(const Node& biomes);

extern template std::expected<std::optional<SectionBiomes>, Error> section_biomes(const TagRef&);
extern template std::expected<std::optional<SectionBiomes>, Error> section_biomes(const TagView&);

}  // namespace tervane_anvil::detail
