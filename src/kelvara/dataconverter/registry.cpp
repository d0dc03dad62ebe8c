/*
 * Builds the converter registry and runs data through it. `build` walks the version list in
 * ascending order, and for each version installs the namespace hooks, then runs either the build's
 * own registrations or the module's; after the last one it finalises the types and puts the
 * breakpoints in order. The two convert functions then cut a version range at those breakpoints
 * and convert the same data piece by piece, upwards or downwards.
 */
#include "kelvara/dataconverter/registry.hpp"

#include <algorithm>

#include "kelvara/dataconverter/helpers.hpp"

namespace kelvara::dataconverter::registry {

namespace {

using types::encode;
using types::kBreakStep;

// From these versions on, identifiers of items, blocks and block entities carry a namespace; the
// hooks of entities (705) and biomes (1125) come with those versions' own rows.
void install_namespace_hooks(Registry& registry, std::int32_t version) {
  // Item stacks and block entities carry their name in an "id" field, while block and item names
  // are bare values, so they take different hooks. Block entities join only at 704.
  if (version == 99) {
    registry.item_stack.add_structure_hook(99, 0, types::Hook{helpers::enforce_namespaced_id_hook("id"), nullptr});
    registry.block_name.add_structure_hook(99, 0, types::ValueHook{helpers::enforce_namespaced_value_hook(), nullptr});
    registry.item_name.add_structure_hook(99, 0, types::ValueHook{helpers::enforce_namespaced_value_hook(), nullptr});
  } else if (version == 704) {
    registry.tile_entity.add_structure_hook(704, 0, types::Hook{helpers::enforce_namespaced_id_hook("id"), nullptr});
  }
}

}  // namespace

// The order of this list is the order of registration, so a new version goes in at its ascending
// place. An entry with `true` relies on a case in `register_by_build`, one with `false` on the
// modules.
const std::vector<BuildVersion>& build_versions() {
  // A version listed with `true` is registered by the build itself; the others by their module.
  static const std::vector<BuildVersion> versions = {
      {99, false},   {100, false},  {101, true},   {102, false},  {105, true},   {106, false},  {107, false},
      {108, false},  {109, false},  {110, true},   {111, true},   {113, true},   {135, false},  {143, true},
      {147, true},   {165, true},   {502, true},   {700, true},   {701, true},   {702, false},  {703, false},
      {704, false},  {705, true},   {804, true},   {806, false},  {808, false},  {813, false},  {820, true},
      {1125, true},  {1450, false}, {1451, false}, {1456, true},  {1458, false}, {1460, true},  {1470, false},
      {1474, true},  {1475, false}, {1480, true},  {1483, true},  {1484, true},  {1486, true},  {1487, true},
      {1488, false}, {1490, true},  {1494, false}, {1500, true},  {1510, false}, {1515, true},  {1800, true},
      {1802, true},  {1803, false}, {1904, true},  {1906, false}, {1909, true},  {1914, true},  {1917, true},
      {1918, true},  {1920, true},  {1928, true},  {1929, false}, {1948, true},  {1953, true},  {1955, true},
      {1963, true},  {2100, true},  {2209, true},  {2501, false}, {2503, false}, {2505, false}, {2508, true},
      {2509, true},  {2511, false}, {2514, false}, {2516, true},  {2518, false}, {2523, false}, {2528, true},
      {2529, true},  {2531, false}, {2533, true},  {2535, true},  {2552, true},  {2553, true},  {2679, true},
      {2680, true},  {2684, true},  {2688, true},  {2690, true},  {2691, true},  {2696, true},  {2700, true},
      {2702, true},  {2717, true},  {2831, false}, {2838, false}, {2843, false}, {3078, true},  {3081, true},
      {3082, true},  {3083, false}, {3084, false}, {3086, true},  {3087, true},  {3090, true},  {3093, true},
      {3094, true},  {3097, true},  {3204, true},  {3209, false}, {3322, false}, {3325, true},  {3327, false},
      {3438, false}, {3439, false}, {3447, true},  {3448, false}, {3564, true},  {3568, false}, {3682, false},
      {3683, false}, {3685, false}, {3689, true},  {3692, true},  {3800, true},  {3803, false}, {3807, true},
      {3808, false}, {3809, false}, {3812, true},  {3813, false}, {3814, false}, {3818, false}, {3820, false},
      {3825, false}, {3828, true},  {3833, true},  {3938, false}, {3945, false}, {4054, true},  {4055, false},
      {4059, false}, {4061, true},  {4064, false}, {4067, false}, {4068, false}, {4070, true},  {4081, true},
      {4173, false}, {4175, false}, {4176, false}, {4181, true},  {4187, false}, {4290, true},  {4291, false},
      {4292, false}, {4293, false}, {4294, false}, {4296, true},  {4299, false}, {4300, false}, {4301, false},
      {4302, false}, {4303, false}, {4305, false}, {4306, false}, {4307, false}, {4314, false}, {4420, false},
      {4424, false}, {4439, false}, {4533, true},  {4535, true},  {4541, true},  {4649, false}, {4763, true},
  };
  return versions;
}

// The modules are only read. The result depends on nothing but them and the tables of the build,
// so a test can build a small registry beside the process-wide one.
Registry build(const VersionModules& modules) {
  Registry registry;
  // Each entry is a version and a step within it, so one version can have two: 1451 breaks at step
  // 0 and again at kBreakStep.
  registry.breakpoints = {
      encode(1451, 0),          encode(1451, kBreakStep), encode(2730, kBreakStep), encode(2975, kBreakStep),
      encode(3337, kBreakStep), encode(3818, 5),          encode(3818, kBreakStep), encode(3839, kBreakStep),
      encode(4290, 1),          encode(4671, kBreakStep),
  };
  for (const auto& [version, by_build] : build_versions()) {
    // Comes before the version's own registrations, also for versions whose module is absent.
    install_namespace_hooks(registry, version);
    if (by_build) {
      register_by_build(registry, version, modules);
    } else if (version == 3938) {
      // One callback serves both arrow ids, so this version cannot go through the `registers` map,
      // whose functions take only the registry.
      if (modules.register_arrow_3938) {
        modules.register_arrow_3938(registry, "minecraft:spectral_arrow");
        modules.register_arrow_3938(registry, "minecraft:arrow");
      }
    } else if (auto it = modules.registers.find(version); it != modules.registers.end() && it->second) {
      it->second(registry);
    }
  }
  // Finalising must wait until all versions have registered. These two lists name every type
  // member of Registry, so a type added there must be added here too.
  for (DataType* type : {&registry.block_state, &registry.tile_entity, &registry.item_stack, &registry.entity,
                         &registry.data_components, &registry.villager_trade, &registry.structure, &registry.spawner,
                         &registry.entity_equipment, &registry.text_component, &registry.particle})
    type->finalize();
  for (MCValueType* type : {&registry.block_name, &registry.flat_block_state, &registry.item_name,
                            &registry.entity_name, &registry.biome, &registry.game_event_name})
    type->finalize();
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::ranges::sort(registry.breakpoints);
  registry.breakpoints.erase(std::unique(registry.breakpoints.begin(), registry.breakpoints.end()),
                             registry.breakpoints.end());
  return registry;
}

const Registry& registry() {
  // A function-local static: built once, and every other thread waits for it.
  static const Registry built = build(installed_modules());
  return built;
}

void convert_reverse_under_session(const Registry& registry, const DataType& type, types::NbtMap& data,
                                   EncodedVersion from, EncodedVersion to) {
  // The upper end comes first in each piece, the mirror image of the forward driver below.
  engine::walk_with_breakpoints_reverse(
      registry.breakpoints, from, to,
      [&](EncodedVersion upper, EncodedVersion lower) { type.convert(registry, data, upper, lower); });
}

void convert_forward(const Registry& registry, const DataType& type, types::NbtMap& data, EncodedVersion from,
                     EncodedVersion to) {
  engine::walk_with_breakpoints(registry.breakpoints, from, to, [&](EncodedVersion lower, EncodedVersion upper) {
    type.convert(registry, data, lower, upper);
  });
}

}  // namespace kelvara::dataconverter::registry
