// Opening a large schematic through the studio view against doing its work directly: the view
// should add little beyond loading, fingerprinting and counting (target: at most 1.2 times),
// and the UI thread should never stall for a frame (counter `max_ui_stall_ms`, target under 16).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <thread>

#include <benchmark/benchmark.h>

#include "tervane_schematic/document.hpp"
#include "tervane_schematic/fingerprint.hpp"
#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/test_app.hpp"

namespace studio_view_bench {

using namespace tervane_ui::schematic_studio;
using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;

constexpr const char* kFile = "/g/schematics/big.litematic";
constexpr int kSide = 256;

// 256 × 64 × 256: solid layers below, scattered blocks above, sixteen kinds in all.
const Bytes& big_schematic() {
  static const Bytes bytes = [] {
    constexpr std::array<const char*, 16> kinds = {
        "minecraft:stone",       "minecraft:dirt",       "minecraft:grass_block", "minecraft:oak_planks",
        "minecraft:cobblestone", "minecraft:bricks",     "minecraft:glass",       "minecraft:sand",
        "minecraft:gravel",      "minecraft:oak_log",    "minecraft:iron_block",  "minecraft:gold_block",
        "minecraft:water",       "minecraft:white_wool", "minecraft:red_wool",    "minecraft:andesite"};
    UniversalSchematic schematic("big");
    Region region = Region::try_new("big", {0, 0, 0}, {kSide, 64, kSide}).value();
    // The far corner first: the box then holds every cell and never grows cell by cell.
    region.set_block(kSide - 1, 63, kSide - 1, BlockState("minecraft:air"));
    region.set_block(0, 0, 0, BlockState("minecraft:air"));
    std::vector<BlockState> states;
    for (const char* kind : kinds) states.emplace_back(kind);
    for (int y = 0; y < 64; ++y) {
      for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
          // Unsigned: the products wrap, as a hash should.
          const std::uint32_t mix = static_cast<std::uint32_t>(x) * 73856093u ^
                                    static_cast<std::uint32_t>(y) * 19349663u ^
                                    static_cast<std::uint32_t>(z) * 83492791u;
          if (y >= 32 && mix % 7 != 0) continue;  // air above, mostly
          region.set_block(x, y, z, states[y < 16 ? static_cast<std::size_t>(y / 4) : mix % states.size()]);
        }
      }
    }
    schematic.add_region(std::move(region));
    return tervane_schematic::document::to_litematic_bytes(schematic).value();
  }();
  return bytes;
}

void open_directly(benchmark::State& state) {
  const Bytes& bytes = big_schematic();
  for (auto _ : state) {
    auto schematic = tervane_schematic::document::load_litematic(bytes).value();
    benchmark::DoNotOptimize(tervane_schematic::fingerprint::fingerprint(schematic));
    benchmark::DoNotOptimize(tervane_schematic::metadata::read(schematic));
    benchmark::DoNotOptimize(tervane_schematic::stats::stats(schematic));
  }
}
BENCHMARK(open_directly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The back end answers on its own thread, as the real one does; the clock runs from the click to
// the analysis shown.
void open_through_the_view(benchmark::State& state) {
  tervane_ui::testing::test_app();
  const Bytes& bytes = big_schematic();
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  double max_stall_ms = 0;
  for (auto _ : state) {
    StudioView view(worker, "game", "/g/schematics", false, StudioHooks{});
    auto [connection, ends] = make_connection();
    std::thread back_end([commands = ends.commands, events = ends.events, &bytes] {
      while (auto command = commands->recv()) {
        // No listing: a scan would read the file a second time.
        if (const auto* read = std::get_if<command::Read>(&*command); read && read->file == kFile) {
          events.send(event::Read{kFile, FileRead{bytes, FileInfo{"00", bytes.size(), 1}}});
        }
      }
    });
    view.connect(std::move(connection));
    view.open_file(kFile);
    QElapsedTimer turn;
    while (view.inspection().ready() == nullptr && view.inspection().failed() == nullptr) {
      turn.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      max_stall_ms = std::max(max_stall_ms, static_cast<double>(turn.nsecsElapsed()) / 1e6);
    }
    state.PauseTiming();
    ends.commands->close();
    back_end.join();
    state.ResumeTiming();
  }
  state.counters["max_ui_stall_ms"] = max_stall_ms;
}
BENCHMARK(open_through_the_view)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace studio_view_bench
