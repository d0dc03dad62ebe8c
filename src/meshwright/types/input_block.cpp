/*
 * Cuts the namespace off a block name, returning a view into `name` that dies with the string.
 */
#include "meshwright/types/input_block.hpp"

namespace meshwright::types {

std::string_view InputBlock::block_id() const {
  std::string_view full = name;
  auto colon = full.find(':');
  if (colon == std::string_view::npos) return full;
  std::string_view rest = full.substr(colon + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace meshwright::types
