// Baked blockstates: for one block, which models draw which of its states. Either a map from a
// normalised state key ("facing=north,half=top", sorted by property name) to the alternative
// variants of that state, or the multipart cases of the game file in file order, each applying
// its variants when its condition holds.
//
// JSON: {"variants":{key:[variant,...]}} or {"multipart":[case,...]}; a condition is exactly one
// of {"any":[...]}, {"all":[...]} or {"properties":{name:value}}. Values keep the game file's
// text, alternatives joined by "|" included.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_block_assets {

struct BakedVariant {
  std::string model;  // namespaced model name
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool uvlock = false;
  std::uint32_t weight = 1;
  bool operator==(const BakedVariant&) const = default;
};

struct Condition {
  enum class Kind : std::uint8_t { Any, All, Properties };
  Kind kind = Kind::Properties;
  std::vector<Condition> members;                 // Any and All
  std::map<std::string, std::string> properties;  // Properties

  static Condition Any(std::vector<Condition> members) { return {Kind::Any, std::move(members), {}}; }
  static Condition All(std::vector<Condition> members) { return {Kind::All, std::move(members), {}}; }
  static Condition Properties(std::map<std::string, std::string> properties) {
    return {Kind::Properties, {}, std::move(properties)};
  }
  bool operator==(const Condition&) const = default;
};

struct BakedCase {
  std::optional<Condition> when;  // absent: always applies
  std::vector<BakedVariant> apply;
  bool operator==(const BakedCase&) const = default;
};

using VariantMap = std::map<std::string, std::vector<BakedVariant>>;

struct BakedBlockstate {
  std::variant<VariantMap, std::vector<BakedCase>> form;

  const VariantMap* variants() const { return std::get_if<VariantMap>(&form); }
  const std::vector<BakedCase>* multipart() const { return std::get_if<std::vector<BakedCase>>(&form); }
  bool operator==(const BakedBlockstate&) const = default;
};

tervane_json::Record<BakedVariant> json_record(tervane_json::Tag<BakedVariant>);
tervane_json::Record<BakedCase> json_record(tervane_json::Tag<BakedCase>);
void json_read(tervane_json::Tag<Condition>, tervane_json::Reader& in, Condition& out);
void json_write(tervane_json::Writer& out, const Condition& condition);
void json_read(tervane_json::Tag<BakedBlockstate>, tervane_json::Reader& in, BakedBlockstate& out);
void json_write(tervane_json::Writer& out, const BakedBlockstate& blockstate);

}  // namespace tervane_block_assets
