// Fuzz target of the block-entity inspector: a shared schematic's block entity holds whatever its
// author put there. The first byte chooses the block entity's id (modulo the table below), the rest
// is its data as SNBT. What the inspector shows must keep its own promises: stacks sorted by slot
// with the slot-less last, a grid that holds every stack, no blank lines, valid UTF-8 out of valid
// UTF-8 in, and one line of SNBT per key shown that reads back as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/block_entity/generic.hpp"
#include "kelvara/nbt.hpp"
#include "tervane_nbt/snbt.hpp"
#include "tervane_schematic/inspect.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

namespace inspect_fuzz {

using tervane_schematic::inspect::Contents;

void check(bool held) {
  if (!held) std::abort();
}

void check_items(const Contents& shown) {
  check(shown.items.has_value() == shown.grid.has_value());
  const auto& items = shown.items;
  const auto& grid = shown.grid;
  if (!items || !grid) return;
  check(grid->columns > 0);
  constexpr auto most = std::numeric_limits<std::uint32_t>::max();
  if (grid->slots < most) check(grid->slots % grid->columns == 0);
  check(grid->slots >= items->size() || grid->slots == most);
  bool slotless_seen = false;
  std::int64_t last = std::numeric_limits<std::int64_t>::min();
  for (const auto& stack : *items) {
    if (!stack.slot) {
      slotless_seen = true;
      continue;
    }
    check(!slotless_seen);
    check(*stack.slot >= last);
    last = *stack.slot;
    if (*stack.slot >= 0) check(static_cast<std::uint64_t>(*stack.slot) < grid->slots || grid->slots == most);
  }
}

// Strings are written as the game spells them, a line break included: such a value spans lines.
bool has_line_break(std::string_view key, const tervane_nbt::Tag& value) {
  if (key.find('\n') != std::string_view::npos) return true;
  if (const auto* text = value.get_if<std::string>()) return text->find('\n') != std::string::npos;
  if (const auto* list = value.get_if<tervane_nbt::Tag::List>()) {
    for (const auto& element : *list)
      if (has_line_break({}, element)) return true;
  }
  if (const auto* compound = value.get_if<tervane_nbt::Tag::Compound>()) {
    for (const auto& [inner, element] : *compound)
      if (has_line_break(inner, element)) return true;
  }
  return false;
}

// Lines holding a non-finite number print it as NaN or inf, which no SNBT reader takes back.
bool reads_back(std::string_view line) {
  return line.find("NaN") == std::string_view::npos && line.find("inf") == std::string_view::npos;
}

void check_data(const Contents& shown, const tervane_nbt::Tag::Compound& fields) {
  static constexpr std::string_view placement[] = {"x", "y", "z", "id", "Id", "Pos", "keepPacked"};
  std::vector<const std::pair<const std::string, tervane_nbt::Tag>*> kept;
  for (const auto& field : fields) {
    bool placing = false;
    for (const auto key : placement) placing = placing || field.first == key;
    if (!placing) kept.push_back(&field);
    if (!placing && has_line_break(field.first, field.second)) return;
  }
  std::vector<std::string_view> lines;
  if (!shown.data.empty()) {
    std::string_view rest = shown.data;
    while (true) {
      const auto end = rest.find('\n');
      lines.push_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  check(lines.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& [key, value] = *kept[i];
    const std::string head = tervane_schematic::inspect::snbt_key(key) + ": ";
    check(lines[i].starts_with(head));
    if (!reads_back(lines[i])) continue;
    auto again = tervane_nbt::parse_snbt_compound("{" + std::string(lines[i]) + "}");
    check(again.has_value());
    const auto* compound = again->get_if<tervane_nbt::Tag::Compound>();
    check(compound != nullptr && compound->size() == 1);
    const auto* read = again->get(key);
    check(read != nullptr && *read == value);
  }
}

}  // namespace inspect_fuzz

int block_entity_inspect_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace inspect_fuzz;
  namespace inspect = tervane_schematic::inspect;
  using kelvara::nbt::NbtMap;
  if (size == 0) return 0;
  static constexpr std::string_view ids[] = {
      "minecraft:chest",
      "minecraft:hopper",
      "minecraft:oak_sign",
      "minecraft:command_block",
      "minecraft:furnace",
      "minecraft:decorated_pot",
      "minecraft:chiseled_bookshelf",
      "minecraft:jukebox",
      "minecraft:lectern",
      "Minecraft:Shulker_Box",
      "somemod:crate",
      "",
  };
  const std::string id(ids[data[0] % std::size(ids)]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto tag = tervane_nbt::parse_snbt_compound(text);
  if (!tag) return 0;
  const auto* fields = tag->get_if<tervane_nbt::Tag::Compound>();
  check(fields != nullptr);
  const auto value = kelvara::nbt::NbtValue::from_tag(*tag);
  const NbtMap* map = value.as_map();
  check(map != nullptr);

  kelvara::universal_schematic::UniversalSchematic schematic("s");
  schematic.set_block(1, 2, 3, kelvara::block_state::BlockState("minecraft:chest"));
  schematic.default_region.block_entities.insert(
      {1, 2, 3}, kelvara::block_entity::generic::BlockEntity(id, {1, 2, 3}, std::make_shared<const NbtMap>(*map)));
  check(!inspect::block_entity(schematic, {1, 2, 4}));
  const auto shown = inspect::block_entity(schematic, {1, 2, 3});
  check(shown.has_value());
  if (!shown) return 0;
  check(shown->id == id);
  check_items(*shown);
  for (const auto& line : shown->lines) check(!tervane_text::is_blank(line));
  if (shown->name) check(!shown->name->empty());
  check_data(*shown, *fields);

  if (tervane_text::is_valid_utf8(text)) {
    check(tervane_text::is_valid_utf8(shown->data));
    for (const auto& line : shown->lines) check(tervane_text::is_valid_utf8(line));
    if (shown->name) check(tervane_text::is_valid_utf8(*shown->name));
    if (shown->items)
      for (const auto& stack : *shown->items) check(tervane_text::is_valid_utf8(stack.id));
  }
  return 0;
}

}  // namespace fuzz_targets
