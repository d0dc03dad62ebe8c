#pragma once
// The converter test kit: cases written as text, run through the real registry both ways.
//
// A case file holds records separated by blank lines; '#' starts a comment line:
//
//   case: sign line of plain text          the name (letters, digits, '_' become the test name)
//   type: TileEntity                       the data type the input is converted as
//   from: 99                               the older data version
//   to: 101                                the newer data version
//   input: {id:"Sign",Text1:"hi"}          the data at `from`, in the game's text form
//   upgrade: {id:"Sign",Text1:'{"text":"hi"}'}   the expected data at `to` (optional)
//   down_input: {...}                      the data at `to` to downgrade (default: `upgrade`)
//   downgrade: {id:"Sign",Text1:"hi"}      the expected data back at `from` (optional)
//   loss: fingerprint_collapse 1 101 | Text1 | message text
//                                          one per loss of the downgrade: kind, flag, data
//                                          version, then the path ("-" for none) and the
//                                          exact message
//
// A case with a downgrade and no loss line expects no loss. Values compare with their tag types.
// A value type ("Biome", "GameEventName", ...) as the type converts the value under the key
// `value` of the input: `input: {value:"minecraft:mountains"}`.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/nbt.hpp"
#include "tervane_nbt/snbt.hpp"

namespace kelvara::dataconverter::testing {

struct ExpectedLoss {
  std::string kind;
  bool approximated = false;
  std::int32_t version = 0;
  std::string path;
  std::string message;
  friend bool operator==(const ExpectedLoss&, const ExpectedLoss&) = default;
};

struct ConverterCase {
  std::string name;
  std::string type;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::string input;
  std::optional<std::string> upgrade;
  std::optional<std::string> down_input;
  std::optional<std::string> downgrade;
  std::vector<ExpectedLoss> losses;
  std::string error;  // a malformed record: the test fails with this
};

// Test names in gtest's output instead of the bytes of the record.
inline void PrintTo(const ConverterCase& c, std::ostream* os) { *os << c.name; }

inline std::string_view trim_text(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

inline ExpectedLoss parse_loss(std::string_view text, std::string& error) {
  ExpectedLoss loss;
  auto first = text.find(" | ");
  auto second = first == std::string_view::npos ? first : text.find(" | ", first + 3);
  if (second == std::string_view::npos) {
    error = fmt::format("loss needs 'kind flag version | path | message': {}", text);
    return loss;
  }
  std::string head(text.substr(0, first));
  char kind[64] = {};
  int flag = 0;
  int version = 0;
  if (std::sscanf(head.c_str(), "%63s %d %d", kind, &flag, &version) != 3) error = "bad loss head: " + head;
  loss.kind = kind;
  loss.approximated = flag != 0;
  loss.version = version;
  loss.path = std::string(trim_text(text.substr(first + 3, second - first - 3)));
  if (loss.path == "-") loss.path.clear();
  loss.message = std::string(text.substr(second + 3));
  return loss;
}

inline std::vector<ConverterCase> parse_cases(std::string_view text) {
  std::vector<ConverterCase> cases;
  ConverterCase current;
  bool open = false;
  auto close = [&] {
    if (open) cases.push_back(std::move(current));
    current = ConverterCase{};
    open = false;
  };
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = trim_text(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) {
      close();
      continue;
    }
    if (line.front() == '#') continue;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      current.error = fmt::format("line without a field: {}", line);
      open = true;
      continue;
    }
    open = true;
    std::string_view field = line.substr(0, colon);
    std::string value(trim_text(line.substr(colon + 1)));
    if (field == "case") current.name = value;
    else if (field == "type") current.type = value;
    else if (field == "from") current.from = std::stoi(value);
    else if (field == "to") current.to = std::stoi(value);
    else if (field == "input") current.input = value;
    else if (field == "upgrade") current.upgrade = value;
    else if (field == "down_input") current.down_input = value;
    else if (field == "downgrade") current.downgrade = value;
    else if (field == "loss") current.losses.push_back(parse_loss(value, current.error));
    else current.error = fmt::format("unknown field: {}", field);
  }
  close();
  return cases;
}

inline std::string test_name(const ConverterCase& c) {
  std::string name;
  for (char ch : c.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

inline std::optional<nbt::NbtMap> parse_data(std::string_view text) {
  auto tag = tervane_nbt::parse_snbt_compound(text);
  if (!tag) {
    ADD_FAILURE() << text << ": " << tag.error();
    return std::nullopt;
  }
  return nbt::NbtMap::from_tag_compound(*tag->get_if<tervane_nbt::Tag::Compound>());
}

inline std::string describe(const nbt::NbtMap& map);

// The text form with every tag type spelled out, keys sorted, for failure messages.
inline std::string describe(const nbt::NbtValue& value) {
  using nbt::NbtValue;
  switch (value.kind()) {
    case NbtValue::Kind::Byte: return fmt::format("{}b", *value.get_if<std::int8_t>());
    case NbtValue::Kind::Short: return fmt::format("{}s", *value.get_if<std::int16_t>());
    case NbtValue::Kind::Int: return fmt::format("{}", *value.get_if<std::int32_t>());
    case NbtValue::Kind::Long: return fmt::format("{}L", *value.get_if<std::int64_t>());
    case NbtValue::Kind::Float: return fmt::format("{}f", *value.get_if<float>());
    case NbtValue::Kind::Double: return fmt::format("{}d", *value.get_if<double>());
    case NbtValue::Kind::String: return fmt::format("\"{}\"", *value.get_if<std::string>());
    case NbtValue::Kind::List: {
      std::string out = "[";
      for (const auto& element : *value.get_if<NbtValue::List>()) out += describe(element) + ",";
      if (out.size() > 1) out.pop_back();
      return out + "]";
    }
    case NbtValue::Kind::Compound: return describe(*value.as_map());
    case NbtValue::Kind::ByteArray: return fmt::format("[B;{}]", fmt::join(*value.get_if<NbtValue::ByteArray>(), ","));
    case NbtValue::Kind::IntArray: return fmt::format("[I;{}]", fmt::join(*value.get_if<NbtValue::IntArray>(), ","));
    case NbtValue::Kind::LongArray: return fmt::format("[L;{}]", fmt::join(*value.get_if<NbtValue::LongArray>(), ","));
  }
  return "?";
}

inline std::string describe(const nbt::NbtMap& map) {
  std::string out = "{";
  for (const auto& [key, value] : map.sorted_entries()) out += fmt::format("{}:{},", *key, describe(*value));
  if (out.size() > 1) out.pop_back();
  return out + "}";
}

inline const engine::DataType* data_type(const registry::Registry& r, std::string_view name) {
  for (const engine::DataType* type : {&r.block_state, &r.tile_entity, &r.item_stack, &r.entity, &r.data_components,
                                       &r.villager_trade, &r.structure, &r.spawner, &r.entity_equipment,
                                       &r.text_component, &r.particle})
    if (type->name == name) return type;
  return nullptr;
}

inline const engine::MCValueType* value_type(const registry::Registry& r, std::string_view name) {
  for (const engine::MCValueType* type :
       {&r.block_name, &r.flat_block_state, &r.item_name, &r.entity_name, &r.biome, &r.game_event_name})
    if (type->name == name) return type;
  return nullptr;
}

// Converts `data` as the named data type, or its `value` as the named value type.
inline void convert_as(const registry::Registry& reg, std::string_view name, nbt::NbtMap& data,
                       types::EncodedVersion from, types::EncodedVersion to) {
  if (const auto* type = data_type(reg, name)) {
    if (from < to) registry::convert_forward(reg, *type, data, from, to);
    else registry::convert_reverse_under_session(reg, *type, data, from, to);
  } else if (const auto* values = value_type(reg, name)) {
    if (auto* value = data.get_mut("value")) values->convert(*value, from, to);
  }
}

inline ExpectedLoss as_expected(const loss::LossEntry& entry) {
  return ExpectedLoss{std::string(loss::kind_text(entry.kind)), entry.approximated, entry.data_version, entry.path,
                      entry.message};
}

inline std::string describe(const ExpectedLoss& l) {
  return fmt::format("{} {} {} | {} | {}", l.kind, l.approximated ? 1 : 0, l.version, l.path, l.message);
}

// The losses as described lines, sorted: block entities are visited in no fixed order.
inline std::vector<std::string> sorted_losses(const std::vector<loss::LossEntry>& losses) {
  std::vector<std::string> out;
  for (const auto& l : losses) out.push_back(describe(as_expected(l)));
  std::ranges::sort(out);
  return out;
}

// Runs one case through the process registry, both ways.
inline void run_case(const ConverterCase& c) {
  ASSERT_TRUE(c.error.empty()) << c.error;
  const auto& reg = registry::registry();
  ASSERT_TRUE(data_type(reg, c.type) || value_type(reg, c.type)) << "unknown data type " << c.type;
  if (c.upgrade) {
    auto data = parse_data(c.input);
    auto expected = parse_data(*c.upgrade);
    ASSERT_TRUE(data && expected);
    convert_as(reg, c.type, *data, types::source_point(c.from), types::end_point(c.to));
    EXPECT_EQ(describe(*data), describe(*expected)) << "upgrade";
    EXPECT_TRUE(*data == *expected) << "upgrade differs in tag types:\n" << describe(*data);
  }
  if (c.downgrade) {
    auto source = c.down_input ? c.down_input : c.upgrade;
    ASSERT_TRUE(source) << "a downgrade needs down_input or upgrade";
    auto data = parse_data(*source);
    auto expected = parse_data(*c.downgrade);
    ASSERT_TRUE(data && expected);
    auto losses = loss::run_reverse([&] {
      convert_as(reg, c.type, *data, types::end_point(c.to), types::end_point(c.from));
    });
    EXPECT_EQ(describe(*data), describe(*expected)) << "downgrade";
    EXPECT_TRUE(*data == *expected) << "downgrade differs in tag types:\n" << describe(*data);
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (const auto& entry : losses) got.push_back(describe(as_expected(entry)));
    for (const auto& entry : c.losses) want.push_back(describe(entry));
    EXPECT_EQ(got, want) << "losses";
  }
}

}  // namespace kelvara::dataconverter::testing
