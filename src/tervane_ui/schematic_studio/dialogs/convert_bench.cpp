// The convert dialog's check of a large schematic against loading and converting it directly:
// the dialog should add little beyond that work and the suggestions (target: at most 1.2 times),
// and the UI thread should never stall for a frame meanwhile (counter `max_ui_stall_ms`, target
// under 16).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>

#include <benchmark/benchmark.h>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"
#include "tervane_ui/test_app.hpp"

namespace convert_bench {

using namespace tervane_ui::schematic_studio;
using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;

constexpr int kConvertSide = 128;
constexpr std::int32_t kFrom = 3465;
constexpr std::int32_t kTo = 3337;

// 128 × 64 × 128, every cell a block: a million blocks of twelve kinds, four of them unknown to
// the older version.
const Bytes& million_blocks() {
  static const Bytes bytes = [] {
    constexpr std::array<const char*, 12> kinds = {
        "minecraft:stone",       "minecraft:dirt",          "minecraft:oak_planks",  "minecraft:cobblestone",
        "minecraft:bricks",      "minecraft:glass",         "minecraft:sand",        "minecraft:oak_log",
        "minecraft:cherry_log",  "minecraft:cherry_planks", "minecraft:bamboo_block", "minecraft:decorated_pot"};
    UniversalSchematic schematic("million");
    schematic.metadata.data_version = kFrom;
    Region region = Region::try_new("million", {0, 0, 0}, {kConvertSide, 64, kConvertSide}).value();
    std::vector<BlockState> states;
    states.reserve(kinds.size());
    for (const char* kind : kinds) states.emplace_back(kind);
    for (int y = 0; y < 64; ++y) {
      for (int z = 0; z < kConvertSide; ++z) {
        for (int x = 0; x < kConvertSide; ++x) {
          const std::uint32_t mix = static_cast<std::uint32_t>(x) * 73856093u ^
                                    static_cast<std::uint32_t>(y) * 19349663u ^
                                    static_cast<std::uint32_t>(z) * 83492791u;
          region.set_block(x, y, z, states[mix % states.size()]);
        }
      }
    }
    schematic.add_region(std::move(region));
    return tervane_schematic::document::to_litematic_bytes(schematic).value();
  }();
  return bytes;
}

CatalogPair older_catalogue() {
  auto target = std::make_shared<tervane_block_assets::BlockCatalog>();
  for (const char* block : {"minecraft:stone", "minecraft:dirt", "minecraft:oak_planks", "minecraft:cobblestone",
                            "minecraft:bricks", "minecraft:glass", "minecraft:sand", "minecraft:oak_log"}) {
    target->add_variant(block, "");
  }
  return {std::move(target), nullptr};
}

void convert_directly(benchmark::State& state) {
  const Bytes& bytes = million_blocks();
  const CatalogPair catalogs = older_catalogue();
  for (auto _ : state) {
    auto schematic = tervane_schematic::document::load_litematic(bytes).value();
    benchmark::DoNotOptimize(tervane_schematic::convert::to_bytes_for_data_version(
        schematic, kTo, tervane_schematic::convert::Catalogs{nullptr, *catalogs.first}));
  }
}
BENCHMARK(convert_directly)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the choice of the older version to the report shown; the UI thread turns meanwhile.
void convert_check_in_the_dialog(benchmark::State& state) {
  tervane_ui::testing::test_app();
  auto bytes = std::make_shared<const Bytes>(million_blocks());
  const CatalogPair catalogs = older_catalogue();
  double max_stall_ms = 0;
  for (auto _ : state) {
    ConvertSetup setup;
    setup.opened = Opened{"million.litematic", {}, bytes};
    setup.source_data_version = kFrom;
    dialogs::convert::ConvertDialog dialog(std::move(setup));
    dialog.set_versions(Loaded<VersionList>{VersionList{{"1.20.1", kFrom}, {"1.19.4", kTo}}});
    dialog.choose("1.19.4");
    dialog.convert("1.19.4", kTo, catalogs, std::nullopt);
    QElapsedTimer turn;
    while (!std::holds_alternative<dialogs::convert::Ready>(dialog.planned()) &&
           !std::holds_alternative<dialogs::convert::Failed>(dialog.planned())) {
      turn.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      max_stall_ms = std::max(max_stall_ms, static_cast<double>(turn.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["max_ui_stall_ms"] = max_stall_ms;
}
BENCHMARK(convert_check_in_the_dialog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace convert_bench
