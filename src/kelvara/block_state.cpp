/*
 * Edits, prints, stores and hashes one block's name and property pairs. set_property leaves the
 * list order alone, while with_properties sorts it; from_nbt ends in with_properties, so a state
 * read back from NBT has its pairs in key order even when the one written did not. Repeated keys
 * can enter only as a whole list or by direct access to the field, since set_property overwrites
 * the first match.
 */
#include "kelvara/block_state.hpp"

#include <algorithm>
#include <functional>

#include "kelvara/nbt.hpp"

namespace kelvara::block_state {

BlockState BlockState::with_property(std::string_view key, std::string_view value) && {
  set_property(key, value);
  return std::move(*this);
}

void BlockState::set_property(std::string_view key, std::string_view value) {
  for (auto& [k, v] : properties) {
    if (k == key) {
      v = value;
      return;
    }
  }
  properties.emplace_back(key, value);
}

// The view points into this state's own string, so it must not outlive the state or a change to
// that property.
std::optional<std::string_view> BlockState::get_property(std::string_view key) const {
  for (const auto& [k, v] : properties) {
    if (k == key) return std::string_view(v);
  }
  return std::nullopt;
}

BlockState BlockState::with_properties(Properties pairs) && {
  // Stability decides which repeat get_property sees: b=1, a=2, b=3 becomes a=2, b=1, b=3, and "b"
  // answers 1.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  properties = std::move(pairs);
  return std::move(*this);
}

std::string BlockState::text() const {
  std::string out = name;
  if (!properties.empty()) {
    out += '[';
    for (std::size_t i = 0; i < properties.size(); ++i) {
      if (i > 0) out += ',';
      out += properties[i].first;
      out += '=';
      out += properties[i].second;
    }
    out += ']';
  }
  return out;
}

tervane_nbt::Tag BlockState::to_nbt() const {
  tervane_nbt::Tag::Compound compound;
  compound.emplace("Name", name);
  if (!properties.empty()) {
    tervane_nbt::Tag::Compound props;
    // A compound holds each key once, so the last repeat wins here: b=1, b=3 is stored as b=3.
    for (const auto& [k, v] : properties) props.insert_or_assign(k, tervane_nbt::Tag(v));
    compound.emplace("Properties", std::move(props));
  }
  return tervane_nbt::Tag(std::move(compound));
}

std::expected<BlockState, std::string> BlockState::from_nbt(const tervane_nbt::Tag& compound) {
  auto name = nbt::lookup<std::string>(compound, "Name");
  if (!name) return std::unexpected("Failed to get Name: " + name.error());
  Properties pairs;
  // A "Properties" tag that is absent or not a compound yields a state without properties, not an
  // error.
  if (const tervane_nbt::Tag* props = compound.get("Properties")) {
    if (const auto* entries = props->get_if<tervane_nbt::Tag::Compound>()) {
      for (const auto& [k, v] : *entries) {
        if (const auto* text = v.get_if<std::string>()) pairs.emplace_back(k, *text);
      }
    }
  }
  return BlockState(**name).with_properties(std::move(pairs));
}

std::size_t BlockStateHash::operator()(const BlockState& state) const {
  std::size_t h = std::hash<std::string>{}(state.name);
  // Each step mixes in the hash so far, so pair order changes the result, in line with operator==.
  auto combine = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  for (const auto& [k, v] : state.properties) {
    combine(std::hash<std::string>{}(k));
    combine(std::hash<std::string>{}(v));
  }
  return h;
}

}  // namespace kelvara::block_state
