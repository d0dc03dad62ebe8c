/*
 * Tests multipart conditions against a block's properties and produces the text keys and variant
 * lists that model selection works with. A condition tree recurses through its members down to
 * property entries, which are compared as plain text. Nothing here keeps state, but several
 * results borrow from their inputs.
 */
#include "meshwright/resource_pack/blockstate.hpp"

#include <algorithm>
#include <string_view>

namespace meshwright::resource_pack {
namespace {

bool entry_holds(const types::Properties& block, const std::string& name, std::string_view condition) {
  // The leading "!" negates the whole list: with "!north|south", "east" matches neither
  // alternative, so the entry holds.
  bool negated = condition.starts_with('!');
  if (negated) condition.remove_prefix(1);
  auto value = block.find(name);
  bool satisfied = false;
  for (std::size_t start = 0;;) {
    std::size_t bar = condition.find('|', start);
    std::string_view alternative = condition.substr(start, bar == std::string_view::npos ? bar : bar - start);
    if (value != block.end()) {
      satisfied = alternative == value->second;
    } else {
      satisfied = alternative == "none" || alternative == "false" || alternative == "floor" ||
                  alternative == "normal" || alternative == "bottom" || alternative == "0";
    }
    if (satisfied || bar == std::string_view::npos) break;
    // A trailing bar leaves start at the end of the text, which substr accepts, giving an empty
    // alternative.
    start = bar + 1;
  }
  return satisfied != negated;
}

}  // namespace

std::string ModelVariant::model_location() const {
  if (model.find(':') != std::string::npos) return model;
  return "minecraft:" + model;
}

bool MultipartCondition::matches(const types::Properties& block) const {
  switch (kind) {
    // With no members, Any is false and All is true.
    case Kind::Any: return std::ranges::any_of(members, [&](const auto& m) { return m.matches(block); });
    case Kind::All: return std::ranges::all_of(members, [&](const auto& m) { return m.matches(block); });
    case Kind::Properties:
      return std::ranges::all_of(properties, [&](const auto& e) { return entry_holds(block, e.first, e.second); });
  }
  return false;
}

// The pointers refer into this ApplyValue, so it must outlive them and stay unchanged.
std::vector<const ModelVariant*> ApplyValue::variants() const {
  if (const auto* single = std::get_if<ModelVariant>(&value)) return {single};
  std::vector<const ModelVariant*> out;
  for (const auto& variant : std::get<std::vector<ModelVariant>>(value)) out.push_back(&variant);
  return out;
}

std::string build_property_string(const types::Properties& properties) {
  // These views borrow the map's strings, avoiding copies while sorting.
  std::vector<std::pair<std::string_view, std::string_view>> pairs(properties.begin(), properties.end());
  std::ranges::stable_sort(pairs, {}, &std::pair<std::string_view, std::string_view>::first);
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += ',';
    out.append(name).append("=").append(value);
  }
  return out;
}

}  // namespace meshwright::resource_pack
