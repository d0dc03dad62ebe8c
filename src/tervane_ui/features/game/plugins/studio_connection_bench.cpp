// Reads through the studio's back end against the same reads made on the service directly, in
// turn in every iteration: the channels and the job per command should cost little beside reading
// 1 MiB (counter `vs_direct`: the back end's 1,000 reads over the direct ones, at most 1.3; above
// it the benchmark fails). A cached thumbnail is one file read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/schematic_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"

namespace {

namespace fs = std::filesystem;
namespace plugins = tervane_ui::features::game::plugins;
namespace cmd = tervane_ui::schematic_studio::command;
namespace evt = tervane_ui::schematic_studio::event;
using tervane_core::launcher_service::LauncherService;

// The manifest, the back end and the direct reads all take their id from here; with two spellings
// the reads would ask for a plug-in that is not loaded.
constexpr std::string_view kPlugin = "bench.shelf";
// Reads on each side per iteration; the line printed at the end spells out 1000 by itself and has
// to be changed along with this.
constexpr int kReads = 1000;

class Shelf final : public tervane_plugin_api::plugin::Plugin {
 public:
  tervane_plugin_api::plugin::Manifest manifest() const override {
    using tervane_plugin_api::plugin::Permission;
    tervane_plugin_api::plugin::Manifest out;
    out.id = std::string(kPlugin);
    out.enabled_by_default = true;
    out.permissions.push_back(Permission{Permission::ReadFiles{"schematics"}});
    return out;
  }
};

// A service on a fresh folder with one game holding a 1 MiB schematic and a stored thumbnail.
struct Bench {
  Bench() {
    // `mkdtemp` replaces the X's in place, so it needs a writable string; the path copies the
    // result before `pattern` goes.
    std::string pattern = (fs::temp_directory_path() / "studio-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = root / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {std::make_shared<Shelf>()};
    service = std::move(*LauncherService::open(std::move(options)));
    id = service->instance_library()
             .create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, std::nullopt)
             ->id;
    const fs::path game = service->layout().game(id);
    fs::create_directories(game / "schematics");
    // The unnamed stream closes at the end of the statement, so all 1,048,576 bytes are in the
    // file before the first read.
    std::ofstream(game / "schematics/big.litematic", std::ios::binary) << std::string(1 << 20, 'x');
    const fs::path thumbnails = service->layout().model_cache() / "thumbnails";
    fs::create_directories(thumbnails);
    // A stored picture's name is its key followed by `-1.png`, which is how an ask with the key
    // `abcd` finds this one.
    std::ofstream(thumbnails / "abcd-1.png", std::ios::binary) << std::string(40'000, 'p');
    // The back end gets a pool of its own beside the service's workers, and the worker holds a
    // share of the service.
    worker = tervane_ui::runtime::Worker{
        .pool = std::make_shared<tervane_runtime::WorkerPool>(
            tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 4}),
        .service = service,
        .timers = nullptr};
  }
  ~Bench() {
    // The worker goes first because of its share of the service: the reset below would otherwise
    // leave the service alive over a folder being removed.
    worker = {};
    service.reset();
    // With an error code a failed removal is reported here instead of thrown out of the
    // destructor, which would end the program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  fs::path root;
  std::shared_ptr<LauncherService> service;
  std::string id;
  tervane_ui::runtime::Worker worker;
};

Bench& bench() {
  // Built at the first call and shared by both benchmarks; each calls it before its loop, so the
  // setup is not timed.
  static Bench made;
  return made;
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void studio_reads_via_back_end_vs_host(benchmark::State& state) {
  auto& b = bench();
  auto connection = plugins::studio_connection::connect(b.worker, b.id, std::string(kPlugin), "schematics");
  double through = 0;
  double direct = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kReads; ++i) {
      (void)connection.commands.try_send(cmd::Read{"schematics/big.litematic"});
      // One command is outstanding at a time, so the next event answers the one just sent and no
      // queueing is measured.
      auto event = connection.events->recv_for(std::chrono::seconds(30));
      if (!event || !std::get<evt::Read>(*event).result) return state.SkipWithError("a read failed");
    }
    through += ms_since(start);
    start = Clock::now();
    for (int i = 0; i < kReads; ++i) {
      auto read = tervane_core::launcher_service::schematic_read(*b.service, b.id, kPlugin, "schematics/big.litematic");
      if (!read) return state.SkipWithError("a read failed");
      benchmark::DoNotOptimize(read);
    }
    direct += ms_since(start);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["back_end_ms"] = through / rounds;
  state.counters["direct_ms"] = direct / rounds;
  // A ratio of the summed times, not a mean of ratios: 2,500 ms through against 2,000 ms direct
  // gives 1.25 and passes, 2,700 ms gives 1.35 and fails.
  state.counters["vs_direct"] = through / direct;
  std::printf("studio back end, 1000 reads of 1 MiB: %.1f ms through the back end, %.1f ms direct, ratio %.3f "
              "(at most 1.3)\n",
              through / rounds, direct / rounds, through / direct);
  if (through / direct > 1.3) state.SkipWithError("above its target: the back end's reads cost over 1.3 direct ones");
}
// Wall-clock time, because the work runs on other threads, whose CPU time the caller's would miss;
// five fixed iterations make 5,000 reads a side.
BENCHMARK(studio_reads_via_back_end_vs_host)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A stored picture is answered from its file: no plug-in read, no model, no drawing.
void studio_cached_thumbnail(benchmark::State& state) {
  auto& b = bench();
  auto connection = plugins::studio_connection::connect(b.worker, b.id, std::string(kPlugin), "schematics");
  for (auto _ : state) {
    (void)connection.commands.try_send(cmd::Thumbnail{"schematics/big.litematic", "abcd"});
    auto event = connection.events->recv_for(std::chrono::seconds(30));
    if (!event || !std::get<evt::Thumbnail>(*event).result) state.SkipWithError("no stored picture");
  }
}
BENCHMARK(studio_cached_thumbnail)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
