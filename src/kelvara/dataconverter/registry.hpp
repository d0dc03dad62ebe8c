#pragma once
// The process-wide converter registry: every data type, value type and version breakpoint of the
// engine. `registry()` builds it on first use (other threads wait) by running the registration of
// every data version from 99 to 4763 in ascending order, then finalises the types; afterwards it is
// read-only and shared by every thread without locks.
//
// The per-version converter modules reach the build through `VersionModules`: the registration
// operation of each version that has a module of its own, and the callbacks that the build
// registers itself for the other versions. `installed_modules()` lists what this program carries;
// tests build registries of their own with small modules.
//
//   const Registry& reg = registry();
//   walk_with_breakpoints(reg.breakpoints, from, to, [&](auto a, auto b) { reg.entity.convert(reg, data, a, b); });

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/dataconverter/engine.hpp"

namespace kelvara::dataconverter::registry {

using engine::DataType;
using engine::MCValueType;
using types::EncodedVersion;

struct Registry {
  DataType block_state{"BlockState"};
  DataType tile_entity{"TileEntity"};
  DataType item_stack{"ItemStack"};
  DataType entity{"Entity"};
  DataType data_components{"DataComponents"};
  DataType villager_trade{"VillagerTrade"};
  DataType structure{"Structure"};
  DataType spawner{"Spawner"};
  DataType entity_equipment{"EntityEquipment"};
  DataType text_component{"TextComponent"};
  DataType particle{"Particle"};
  MCValueType block_name{"BlockName"};
  MCValueType flat_block_state{"FlatBlockState"};
  MCValueType item_name{"ItemName"};
  MCValueType entity_name{"EntityName"};
  MCValueType biome{"Biome"};
  MCValueType game_event_name{"GameEventName"};
  std::vector<EncodedVersion> breakpoints;
};

// Where a module callback is registered: (data version, type name such as "Entity", id). The id is
// empty for unfiltered converters and structure walkers, and names the "Name" a block-state
// converter filters on.
struct CallbackKey {
  std::int32_t version = 0;
  std::string type;
  std::string id;
  friend auto operator<=>(const CallbackKey&, const CallbackKey&) = default;
};

struct VersionModules {
  using RegisterFn = std::function<void(Registry&)>;
  // The registration operation of each data version that has a module of its own.
  std::map<std::int32_t, RegisterFn> registers;
  // Data version 3938 registers per arrow id; the build calls it once for each arrow.
  std::function<void(Registry&, std::string_view)> register_arrow_3938;
  // Callbacks of the versions the build registers itself.
  std::map<CallbackKey, types::ConverterFn> forward;
  std::map<CallbackKey, types::ConverterFn> reverse;
  std::map<CallbackKey, types::WalkerFn> walkers;
  // Data version 143 turns "TippedArrow" into "Arrow"; the renamer comes from its module.
  types::RenameFn entity_rename_143;
};

// The modules this program carries (installed_modules.cpp).
const VersionModules& installed_modules();

// The data versions the build walks, ascending, and whether the build registers each itself.
struct BuildVersion {
  std::int32_t version;
  bool by_build;
};
const std::vector<BuildVersion>& build_versions();

Registry build(const VersionModules& modules);
// The process-wide registry, built from `installed_modules()` on the first call.
const Registry& registry();

// The reverse driver over the registry's breakpoints, converting `data` with `type` piece by piece
// from the upper end `from` down to `to`. Runs inside a reverse loss session (`loss::run_reverse`),
// which gives the direction and collects the losses.
void convert_reverse_under_session(const Registry& registry, const DataType& type, types::NbtMap& data,
                                   EncodedVersion from, EncodedVersion to);
// The forward counterpart.
void convert_forward(const Registry& registry, const DataType& type, types::NbtMap& data, EncodedVersion from,
                     EncodedVersion to);

// The registrations the build makes itself for data version `version` (registry_build.cpp).
void register_by_build(Registry& registry, std::int32_t version, const VersionModules& modules);

}  // namespace kelvara::dataconverter::registry
