#pragma once
// Test fixtures in the game's text form: `snbt("id:\"minecraft:stone\",Count:3b")` is the compound
// of those fields (written without the outer braces).

#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/nbt.hpp"
#include "kelvara/utils/enhanced_nbt_parser.hpp"

namespace kelvara::dataconverter::testing {

inline nbt::NbtMap snbt(std::string_view fields) {
  auto parsed = utils::enhanced_nbt_parser::parse_generic_nbt(fields);
  EXPECT_TRUE(parsed.has_value()) << fields << ": " << (parsed ? "" : parsed.error());
  return parsed.value_or(nbt::NbtMap{});
}

}  // namespace kelvara::dataconverter::testing
