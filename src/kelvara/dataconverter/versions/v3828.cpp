// Data version 3828 (1.20.5): a trade whose second price is empty has none; the build registers it.
#include <string>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3828 {

void drop_empty_second_price(types::NbtMap& trade, types::EncodedVersion, types::EncodedVersion) {
  const types::NbtMap* price = trade.get_map("buyB");
  if (!price) return;
  const std::string id = helpers::correct_namespace(price->get_string("id").value_or("minecraft:air"));
  const auto count = price->get_i32("count");
  if (!count || *count <= 0 || id == "minecraft:air") trade.remove("buyB");
}

}  // namespace kelvara::dataconverter::versions::v3828
