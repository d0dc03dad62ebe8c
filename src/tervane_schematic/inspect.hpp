#pragma once
// What a picked block entity holds, for the 3D view's inspector: container items laid out in the
// container's own grid, the custom name, sign lines and a command block's command as plain text,
// and every other key of its data as one line of SNBT each. Pure; nothing fails: data of an
// unexpected shape is shown as SNBT or left out.
//
//   if (auto shown = inspect::block_entity(schematic, {x, y, z})) show(shown->lines, shown->data);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvara/universal_schematic.hpp"

namespace tervane_json {
class ValueRef;
}

namespace tervane_schematic::inspect {

using kelvara::bounding_box::IVec3;
using kelvara::nbt::NbtValue;
using kelvara::universal_schematic::UniversalSchematic;

struct Stack {
  std::string id;
  std::optional<std::int32_t> slot;
  std::uint32_t count = 0;
  friend bool operator==(const Stack&, const Stack&) = default;
};

struct Grid {
  std::uint32_t columns = 0;
  std::uint32_t slots = 0;  // rows are slots / columns
  friend bool operator==(const Grid&, const Grid&) = default;
};

struct Contents {
  std::string id;
  std::vector<std::string> lines;  // sign text, numbered text lines, the command
  std::string data;                // one "key: value" line of SNBT per key shown
  std::optional<std::string> name;
  std::optional<std::vector<Stack>> items;  // sorted by slot; stacks without one last
  std::optional<Grid> grid;                 // present with `items`
  friend bool operator==(const Contents&, const Contents&) = default;
};

// The block entity at the cell, or nothing when no region holds one there.
std::optional<Contents> block_entity(const UniversalSchematic& schematic, IVec3 position);

Grid grid(std::string_view id, const std::vector<Stack>& stacks);
// A compound with a string "id"; nothing otherwise.
std::optional<Stack> stack(const NbtValue& value);
// Plain text of a text component, whether stored as JSON text, a compound or a list.
std::string text(const NbtValue& value);
std::string json_text(tervane_json::ValueRef value);
// One line of SNBT, compound keys in byte order.
std::string snbt(const NbtValue& value);
std::string snbt_key(std::string_view key);
std::string quoted(std::string_view text);

}  // namespace tervane_schematic::inspect
