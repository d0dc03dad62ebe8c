// The mesher's blockstate records: a map from state key ("facing=north,half=top") to model
// variants, or multipart cases in file order whose conditions pick variants by property.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "meshwright/types/input_block.hpp"

namespace meshwright::resource_pack {

struct ModelVariant {
  std::string model{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool uvlock = false;
  std::uint32_t weight = 1;

  // The model name with "minecraft:" added when it holds no colon.
  std::string model_location() const;
  bool operator==(const ModelVariant&) const = default;
};

struct MultipartCondition {
  enum class Kind : std::uint8_t { Any, All, Properties };
  Kind kind = Kind::Properties;
  std::vector<MultipartCondition> members{};  // Any and All
  // Property name to "value", "a|b" or "!a|b".
  std::unordered_map<std::string, std::string> properties{};

  // A property the block lacks counts as each of "none", "false", "floor", "normal", "bottom"
  // and "0".
  bool matches(const types::Properties& block) const;
};

struct ApplyValue {
  std::variant<ModelVariant, std::vector<ModelVariant>> value;

  std::vector<const ModelVariant*> variants() const;
};

struct MultipartCase {
  std::optional<MultipartCondition> when{};  // absent: always applies
  ApplyValue apply{};
};

struct BlockstateDefinition {
  using Variants = std::unordered_map<std::string, std::vector<ModelVariant>>;
  using Multipart = std::vector<MultipartCase>;
  std::variant<Variants, Multipart> form;

  const Variants* variants() const { return std::get_if<Variants>(&form); }
  const Multipart* multipart() const { return std::get_if<Multipart>(&form); }
};

// "name=value" pairs sorted by name and joined by commas; empty for no properties.
std::string build_property_string(const types::Properties& properties);

}  // namespace meshwright::resource_pack
