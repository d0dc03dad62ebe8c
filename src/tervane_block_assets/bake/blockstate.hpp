// Blockstate baking: one game blockstate document, parsed with its members in file order, into
// a `BakedBlockstate`. Strict where a consumer cannot go on (a variant without a model, a case
// without "apply", a condition that is not an object); lenient elsewhere (a rotation, weight or
// uvlock of the wrong kind takes its default). Failures are the texts the driver records.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/blockstate_record.hpp"
#include "tervane_json/value.hpp"

namespace tervane_block_assets::bake {

std::expected<BakedBlockstate, std::string> bake_blockstate(tervane_json::ValueRef document);
std::expected<std::vector<BakedVariant>, std::string> variant_list(tervane_json::ValueRef value);
std::expected<BakedVariant, std::string> variant(tervane_json::ValueRef value);
std::expected<Condition, std::string> condition(tervane_json::ValueRef value);
// Pieces split at commas, empty ones dropped, stably sorted by property name, joined again.
std::string state_key(std::string_view key);

}  // namespace tervane_block_assets::bake
