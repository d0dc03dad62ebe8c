// A small two-region castle for the replace dialog's tests, benchmark and review pictures: oak
// stairs in several states (facing, half) as the most frequent block, stone, wheat with eight
// ages and note blocks with seven notes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace::fixture {

inline constexpr const char* stairs = "minecraft:oak_stairs";

inline kelvara::block_state::BlockState stair(std::string_view facing, std::string_view half) {
  return kelvara::block_state::BlockState(stairs).with_property("facing", facing).with_property("half", half);
}

// Region "keep" (8 × 2 × 2 at the origin) and region "yard" (4 × 2 × 2 from x = 10).
inline kelvara::universal_schematic::UniversalSchematic castle() {
  using kelvara::block_state::BlockState;
  kelvara::universal_schematic::UniversalSchematic schematic("castle");
  auto keep = kelvara::region::Region::try_new("keep", {0, 0, 0}, {8, 2, 2}).value();
  std::vector<BlockState> cells = {stair("north", "top"),    stair("north", "top"), stair("north", "top"),
                                   stair("north", "bottom"), stair("north", "bottom"), stair("east", "top")};
  for (int age = 0; age < 8; ++age) cells.push_back(BlockState("minecraft:wheat").with_property("age", std::to_string(age)));
  for (int note = 0; note < 7; ++note) {
    cells.push_back(BlockState("minecraft:note_block").with_property("note", std::to_string(note)));
  }
  while (cells.size() < 32) cells.emplace_back("minecraft:stone");
  for (int i = 0; i < 32; ++i) keep.set_block(i % 8, (i / 8) % 2, i / 16, cells[static_cast<std::size_t>(i)]);
  schematic.add_region(std::move(keep));
  auto yard = kelvara::region::Region::try_new("yard", {10, 0, 0}, {4, 2, 2}).value();
  for (int i = 0; i < 16; ++i) yard.set_block(10 + i % 4, (i / 4) % 2, i / 8, stair("south", "bottom"));
  schematic.add_region(std::move(yard));
  return schematic;
}

// What the studio hands the dialog for `schematic` saved at `path`.
inline ReplaceSetup setup_for(const kelvara::universal_schematic::UniversalSchematic& schematic,
                              std::string path = "schematics/castle.litematic") {
  ReplaceSetup setup;
  auto bytes = tervane_schematic::document::to_litematic_bytes(schematic).value();
  setup.opened = Opened{std::move(path), FileInfo{"sha", bytes.size(), 1}, std::make_shared<const Bytes>(std::move(bytes))};
  auto stats = tervane_schematic::stats::stats(schematic);
  setup.counts = stats.blocks;
  for (const auto& region : stats.regions) setup.regions.push_back(region.name);
  return setup;
}

}  // namespace tervane_ui::schematic_studio::dialogs::replace::fixture
