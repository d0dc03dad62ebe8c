// Choosing the bindings-table row that draws one mesher input block, and the variables that row
// reads while it is drawn. An input block is a block with a block entity (its namespaced name and
// state properties) or an entity pseudo-block ("entity:" and the entity id, properties from the
// entity's data). All lookups are safe from any number of threads at once.
//
//   if (known_for(pack.entity_looks, block))              // cheap pattern scan first
//     if (auto bound = find_for(pack.entity_looks, block))
//       auto texture = bound->expand("entity/chest/{variant}");   // "entity/chest/normal"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meshwright/mesher/entity/binding_table.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::entity::bindings {

using Looks = resource_pack::TextMap<tervane_block_assets::entity::EntityLook>;

// One matched row and the variables found while matching.
struct Bound {
  const Binding* binding = nullptr;  // a table row or an interned row: lives for the process
  std::map<std::string, std::string> vars;
  std::map<std::string, std::string> properties;
  bool entity = false;  // the input was an entity pseudo-block

  // Captured and row variables first, then the block's properties, then the row's defaults.
  std::optional<std::string> var(std::string_view name) const;
  // The given extra variables first, then `var`.
  std::optional<std::string> var_in(const std::map<std::string, std::string>& extra, std::string_view name) const;
  // Every condition holds; a variable without a value compares as the empty text.
  bool holds(const Conditions& conditions) const;
  // Every "{name}" replaced by its value; none when a brace is unclosed or a name has no value.
  std::optional<std::string> expand(std::string_view text) const;
  std::optional<std::string> expand_in(const std::map<std::string, std::string>& extra, std::string_view text) const;
};

std::optional<Bound> find_for(const Looks& looks, const types::InputBlock& block);
std::optional<Bound> find_in(const BindingTable& table, const types::InputBlock& block);
bool find_ignoring_conditions(const types::InputBlock& block);
bool known_for(const Looks& looks, const types::InputBlock& block);
// Whether drawing the row gives any geometry.
bool draws(const resource_pack::ResourcePack& pack, const Bound& bound);
bool draws_nothing(const Looks& looks, const types::InputBlock& block);

// Matches a pattern with "{name}" placeholders (each at least one character, shortest first).
std::optional<std::vector<std::pair<std::string, std::string>>> capture(std::string_view pattern,
                                                                        std::string_view text);
// The process-lifetime row with the same rendering (synthesized rows are stored once).
const Binding& made(Binding binding);
// "entity:zombie" gives "minecraft:zombie"; a block name gives none.
std::optional<std::string> entity_key(std::string_view name);
// "minecraft:textures/entity/zombie/zombie.png" gives "entity/zombie/zombie".
std::optional<std::string> texture_id(std::string_view path);
// A block-state text such as "minecraft:furnace[facing=north,lit=false]"; never fails.
types::InputBlock parse_state(std::string_view text);

}  // namespace meshwright::mesher::entity::bindings
