// The worlds facade's changes to the studio's resource-source choices of a game: added packs,
// switches per folder of schematics and the drawing order. Each checks the game, then does its
// file work as one job on the blocking pool; no lease (the choice files have their own lock).
#include <algorithm>

#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/added.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_core/worlds/schematic_assets/instance.hpp"
#include "tervane_core/worlds/schematic_assets/local.hpp"
#include "tervane_core/worlds/schematic_assets/order.hpp"
#include "tervane_core/worlds/schematic_assets/switches.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
namespace sa = schematic_assets;

namespace {

// The job's own failure first, then the file work's.
Result<void> settled(Result<Result<void>> ran) {
  if (!ran) return std::unexpected(std::move(ran.error()));
  return std::move(*ran);
}

bool holds(const sa::Paths& list, const fs::path& path) {
  return std::ranges::any_of(list, [&](const fs::path& entry) { return sa::detail::same_path(entry, path); });
}

}  // namespace

Result<void> Worlds::schematic_pack_add(std::string_view id, const fs::path& pack, std::string_view folder) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path packs = parts_.layout.schematic_packs(record->id);
  const fs::path order_file = parts_.layout.schematic_order(record->id);
  const fs::path switches = parts_.layout.schematic_sources(record->id);
  return settled(on_blocking_pool([&]() -> Result<void> {
    if (auto added = sa::added::add(packs, pack); !added) return std::unexpected(std::move(added.error()));
    // A stored order names every source the user placed: the new pack goes on top. Without one
    // the sources keep their natural order and nothing is written.
    auto order = sa::read_order(order_file);
    if (!order.empty() && !holds(order, pack)) {
      order.push_back(pack);
      if (auto written = sa::write_order(order_file, order); !written) return written;
    }
    return sa::switches::switch_source(switches, std::string(folder), pack, true);
  }));
}

Result<void> Worlds::schematic_pack_remove(std::string_view id, const fs::path& pack) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path packs = parts_.layout.schematic_packs(record->id);
  const fs::path order_file = parts_.layout.schematic_order(record->id);
  const fs::path switches = parts_.layout.schematic_sources(record->id);
  const fs::path cache = parts_.layout.model_cache();
  return settled(on_blocking_pool([&]() -> Result<void> {
    // Every step runs; the first failure is the answer.
    Result<void> first;
    auto keep_first = [&](Result<void> step) {
      if (!step && first) first = std::move(step);
    };
    if (auto removed = sa::added::remove(packs, pack); !removed) keep_first(std::unexpected(std::move(removed.error())));
    keep_first(sa::switches::forget(switches, pack));
    auto order = sa::read_order(order_file);
    if (holds(order, pack)) {
      std::erase_if(order, [&](const fs::path& entry) { return sa::detail::same_path(entry, pack); });
      keep_first(sa::write_order(order_file, order));
    }
    sa::LocalCache(cache).forget(pack);
    return first;
  }));
}

Result<void> Worlds::schematic_source_set(std::string_view id, std::string_view folder, const fs::path& source,
                                          bool on) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path switches = parts_.layout.schematic_sources(record->id);
  return settled(on_blocking_pool(
      [&]() -> Result<void> { return sa::switches::switch_source(switches, std::string(folder), source, on); }));
}

Result<bool> Worlds::schematic_source_move(std::string_view id, const fs::path& a, const fs::path& b) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path order_file = parts_.layout.schematic_order(record->id);
  auto ran = on_blocking_pool([&]() -> Result<bool> {
    const sa::InstanceAssets assets = sa::instance_assets(parts_.layout, *record);
    auto moved = sa::swapped(assets.arranged, a, b);
    if (!moved) return false;
    // The whole list is stored, so every current source keeps its place from now on.
    if (auto written = sa::write_order(order_file, *moved); !written) return std::unexpected(std::move(written.error()));
    return true;
  });
  if (!ran) return std::unexpected(std::move(ran.error()));
  return std::move(*ran);
}

}  // namespace tervane_core::worlds
