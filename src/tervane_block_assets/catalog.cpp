/*
 * Fills a map from block id to property name to Values by walking each baked blockstate, variant
 * keys by one path and multipart conditions by the other. Both paths reach blocks through entry,
 * which creates a block at its first mention and finds it again later. An open property stays open
 * whatever order the calls come in.
 */
#include "tervane_block_assets/catalog.hpp"

namespace tervane_block_assets {

BlockCatalog BlockCatalog::from_blockstates(const std::map<std::string, BakedBlockstate>& blockstates) {
  BlockCatalog catalog;
  for (const auto& [block, blockstate] : blockstates) {
    // Keeps a block whose blockstate names no property, so has_block still finds it.
    catalog.entry(block);
    if (const auto* variants = blockstate.variants()) {
      for (const auto& [key, list] : *variants) catalog.add_variant(block, key);
    } else {
      for (const auto& one : *blockstate.multipart()) {
        if (one.when) catalog.add_condition(block, *one.when);
      }
    }
  }
  return catalog;
}

const Values* BlockCatalog::property(std::string_view block, std::string_view name) const {
  auto found = blocks_.find(block);
  if (found == blocks_.end()) return nullptr;
  auto value = found->second.find(name);
  return value == found->second.end() ? nullptr : &value->second;
}

BlockCatalog::Properties& BlockCatalog::entry(std::string_view block) {
  auto found = blocks_.find(block);
  if (found == blocks_.end()) found = blocks_.emplace(std::string(block), Properties{}).first;
  return found->second;
}

void BlockCatalog::add_variant(std::string_view block, std::string_view key) {
  Properties& properties = entry(block);
  while (true) {
    std::size_t comma = key.find(',');
    std::string_view piece = key.substr(0, comma);
    std::size_t equals = piece.find('=');
    // Only the first "=" splits: "b=c=d" gives b the value "c=d", and a piece without one is
    // skipped.
    if (!piece.empty() && equals != std::string_view::npos) {
      auto found = properties.find(piece.substr(0, equals));
      if (found == properties.end()) found = properties.emplace(std::string(piece.substr(0, equals)), Values{}).first;
      if (!found->second.open) found->second.known.emplace(piece.substr(equals + 1));
    }
    if (comma == std::string_view::npos) break;
    key.remove_prefix(comma + 1);
  }
}

void BlockCatalog::add_condition(std::string_view block, const Condition& condition) {
  if (condition.kind == Condition::Kind::Properties) {
    for (const auto& [name, value] : condition.properties) add_open_property(block, name);
  } else {
    // Nested groups add up whatever their kind; every property named at any depth becomes open.
    for (const auto& member : condition.members) add_condition(block, member);
  }
}

void BlockCatalog::add_open_property(std::string_view block, std::string_view name) {
  Properties& properties = entry(block);
  auto found = properties.find(name);
  if (found == properties.end()) found = properties.emplace(std::string(name), Values{}).first;
  // Drops values gathered from variant keys, since allows no longer looks at them.
  found->second = Values{.open = true, .known = {}};
}

}  // namespace tervane_block_assets
