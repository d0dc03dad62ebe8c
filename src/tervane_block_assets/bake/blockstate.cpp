#include "tervane_block_assets/bake/blockstate.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tervane_block_assets/pack.hpp"

namespace tervane_block_assets::bake {

namespace {

// A number of any kind, truncated toward zero and saturated to 32 bits; 0 for anything else.
std::int32_t rotation_of(std::optional<tervane_json::ValueRef> value) {
  if (!value || value->kind() != tervane_json::Kind::Number) return 0;
  double number = *value->as_double();
  if (std::isnan(number)) return 0;
  if (number >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (number <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

// Decimal text of a JSON number: integers without a fraction, fractions in shortest form.
std::string number_text(tervane_json::ValueRef value) {
  if (auto u = value.as_u64()) return std::to_string(*u);
  if (auto i = value.as_i64()) return std::to_string(*i);
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, *value.as_double()).ptr;
  return std::string(text, end);
}

std::expected<BakedCase, std::string> one_case(tervane_json::ValueRef element) {
  BakedCase result;
  if (auto when = element.find("when")) {
    auto parsed = condition(*when);
    if (!parsed) return std::unexpected(parsed.error());
    result.when = std::move(*parsed);
  }
  auto apply = element.find("apply");
  if (!apply) return std::unexpected("a case without `apply`");
  auto list = variant_list(*apply);
  if (!list) return std::unexpected(list.error());
  result.apply = std::move(*list);
  return result;
}

}  // namespace

std::expected<BakedBlockstate, std::string> bake_blockstate(tervane_json::ValueRef document) {
  auto variants = document.find("variants");
  if (variants && variants->is_object()) {
    VariantMap map;
    for (std::size_t i = 0; i < variants->size(); ++i) {
      auto list = variant_list(variants->at(i));
      if (!list) return std::unexpected(list.error());
      map.insert_or_assign(state_key(variants->key_at(i)), std::move(*list));
    }
    return BakedBlockstate{std::move(map)};
  }
  auto multipart = document.find("multipart");
  if (multipart && multipart->is_array()) {
    std::vector<BakedCase> cases;
    for (std::size_t i = 0; i < multipart->size(); ++i) {
      auto one = one_case(multipart->at(i));
      if (!one) return std::unexpected(one.error());
      cases.push_back(std::move(*one));
    }
    return BakedBlockstate{std::move(cases)};
  }
  return std::unexpected("neither `variants` nor `multipart`");
}

std::expected<std::vector<BakedVariant>, std::string> variant_list(tervane_json::ValueRef value) {
  std::vector<BakedVariant> list;
  if (!value.is_array()) {
    auto one = variant(value);
    if (!one) return std::unexpected(one.error());
    list.push_back(std::move(*one));
    return list;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto one = variant(value.at(i));
    if (!one) return std::unexpected(one.error());
    list.push_back(std::move(*one));
  }
  return list;
}

std::expected<BakedVariant, std::string> variant(tervane_json::ValueRef value) {
  // find() answers nothing for a value that is not an object.
  auto model = value.find("model");
  if (!model || !model->is_string()) return std::unexpected("a variant without `model`");
  BakedVariant result;
  result.model = namespaced(*model->as_string());
  result.x = rotation_of(value.find("x"));
  result.y = rotation_of(value.find("y"));
  if (auto uvlock = value.find("uvlock")) result.uvlock = uvlock->as_bool().value_or(false);
  if (auto weight = value.find("weight")) {
    if (auto n = weight->as_u64()) result.weight = static_cast<std::uint32_t>(*n);
  }
  return result;
}

std::expected<Condition, std::string> condition(tervane_json::ValueRef value) {
  if (!value.is_object()) return std::unexpected("a condition that is not an object");
  if (value.size() == 1 && value.at(0).is_array() && (value.key_at(0) == "OR" || value.key_at(0) == "AND")) {
    tervane_json::ValueRef members = value.at(0);
    std::vector<Condition> list;
    for (std::size_t i = 0; i < members.size(); ++i) {
      auto member = condition(members.at(i));
      if (!member) return std::unexpected(member.error());
      list.push_back(std::move(*member));
    }
    return value.key_at(0) == "OR" ? Condition::Any(std::move(list)) : Condition::All(std::move(list));
  }
  std::map<std::string, std::string> properties;
  for (std::size_t i = 0; i < value.size(); ++i) {
    tervane_json::ValueRef entry = value.at(i);
    std::string text;
    switch (entry.kind()) {
      case tervane_json::Kind::String: text = *entry.as_string(); break;
      case tervane_json::Kind::Bool: text = *entry.as_bool() ? "true" : "false"; break;
      case tervane_json::Kind::Number: text = number_text(entry); break;
      default: return std::unexpected("condition `" + std::string(value.key_at(i)) + "` is not a value");
    }
    properties.insert_or_assign(std::string(value.key_at(i)), std::move(text));
  }
  return Condition::Properties(std::move(properties));
}

std::string state_key(std::string_view key) {
  std::vector<std::string_view> pieces;
  while (true) {
    std::size_t comma = key.find(',');
    if (std::string_view piece = key.substr(0, comma); !piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) break;
    key.remove_prefix(comma + 1);
  }
  auto name = [](std::string_view piece) { return piece.substr(0, piece.find('=')); };
  std::stable_sort(pieces.begin(), pieces.end(), [&](auto a, auto b) { return name(a) < name(b); });
  std::string joined;
  for (std::string_view piece : pieces) {
    if (!joined.empty()) joined += ',';
    joined += piece;
  }
  return joined;
}

}  // namespace tervane_block_assets::bake
