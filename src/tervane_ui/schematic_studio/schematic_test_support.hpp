// Small schematics made in memory for the studio's tests.
#pragma once

#include <string>
#include <utility>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio::test_schematics {

// A two-block schematic named `name`; equal `block`s give equal fingerprints.
inline Bytes schematic_bytes(const std::string& name, const std::string& block) {
  kelvara::universal_schematic::UniversalSchematic schematic(name);
  auto region = kelvara::region::Region::try_new(name, {0, 0, 0}, {2, 1, 1}).value();
  region.set_block(0, 0, 0, kelvara::block_state::BlockState(block));
  region.set_block(1, 0, 0, kelvara::block_state::BlockState("minecraft:stone"));
  schematic.add_region(std::move(region));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

}  // namespace tervane_ui::schematic_studio::test_schematics
