#pragma once
// Helpers that walkers are made of: convert the compound under a key, each compound of a list, or
// a value, with the registry's types, over the same span as the container. The helpers that descend
// into compounds push a loss path segment ("Items[2]", "bees[0].entity_data"), so a loss reported
// deep inside names where it happened. Missing keys and entries of another kind are passed over.
//
//   entity.add_walker(705, 0, "minecraft:horse", items({"ArmorItem", "SaddleItem"}));

#include <initializer_list>
#include <string_view>
#include <vector>

#include "kelvara/dataconverter/engine.hpp"

namespace kelvara::dataconverter::walker {

using engine::DataType;
using engine::MCValueType;
using types::EncodedVersion;
using types::NbtMap;
using types::Registry;
using types::Walker;

using Keys = std::vector<std::string_view>;  // static texts

void convert(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key, EncodedVersion from,
             EncodedVersion to);
void convert_list(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key,
                  EncodedVersion from, EncodedVersion to);
void convert_list_path(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key,
                       std::string_view sub_key, EncodedVersion from, EncodedVersion to);
void convert_value(const MCValueType& type, NbtMap& data, std::string_view key, EncodedVersion from, EncodedVersion to);
void convert_value_list(const MCValueType& type, NbtMap& data, std::string_view key, EncodedVersion from,
                        EncodedVersion to);

// Ready-made walkers over fixed keys, run in key order.
Walker item_lists(Keys keys);
Walker items(Keys keys);
Walker tile_entities(Keys keys);
Walker block_names(Keys keys);
Walker item_names(Keys keys);

}  // namespace kelvara::dataconverter::walker
