// After a camera move, how long until the preview worker's next picture of a 256 x 256 x 64
// terrain at 1,024 x 768 arrives, against the renderer's own draw and read-back of the same view
// on the calling thread (counter `vs_render`, target at most 1.2); and the process's peak
// resident memory once the worker has loaded that terrain and drawn a few pictures, before the
// benchmark makes its own renderer (counter `peak_rss_mb`, target at most 300).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include "kelvara/formats/litematic.hpp"
#include "kelvara/meshing/resource_pack_source.hpp"
#include "kelvara/meshing/schematic_mesh.hpp"
#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "kelvara/universal_schematic.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_schematic_render/scene.hpp"
#include "tervane_schematic_render/view.hpp"
#include "tervane_ui/model_view/worker.hpp"

namespace tervane_ui::model_view::worker {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t width = 1024;
constexpr std::uint32_t height = 768;

// Rolling stone hills 256 x 256, up to 64 high, with glass here and there.
std::vector<std::uint8_t> terrain() {
  kelvara::universal_schematic::UniversalSchematic schematic("terrain");
  auto region = kelvara::region::Region::try_new("Main", {0, 0, 0}, {256, 64, 256}).value();
  const kelvara::block_state::BlockState stone("minecraft:stone");
  const kelvara::block_state::BlockState glass("minecraft:glass");
  for (std::int32_t x = 0; x < 256; ++x) {
    for (std::int32_t z = 0; z < 256; ++z) {
      const double wave = std::sin(x * 0.07) * std::cos(z * 0.05) + 0.5 * std::sin((x + z) * 0.13);
      const auto top = static_cast<std::int32_t>(std::clamp(32.0 + 20.0 * wave, 1.0, 63.0));
      for (std::int32_t y = 0; y <= top; ++y) region.set_block(x, y, z, (x * 7 + z * 3) % 29 == 0 ? glass : stone);
    }
  }
  schematic.add_region(std::move(region));
  return kelvara::formats::litematic::to_litematic(schematic).value();
}

// A field of /proc/self/status in MiB ("VmHWM" the peak, "VmRSS" the present); 0 if unread.
double status_mib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0;
}

// Starts VmHWM again from the present VmRSS, so earlier benchmarks of the program do not count.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

constexpr double peak_target_mib = 300;

View turned(float yaw) {
  View view;
  view.yaw = yaw;
  view.pitch = 30;
  return view;
}

void worker_frame_vs_render(benchmark::State& state) {
  const auto bytes = terrain();
  const auto pack = meshwright::testing::tiny_baked_pack();

  reset_peak();
  const double before_mib = status_mib("VmRSS");

  // The preview first, alone in the process, so the peak is its own.
  auto worker = Worker::start(bytes, pack, {}).value();
  const auto loaded = worker.events().recv();
  if (!loaded || !*loaded) {
    state.SkipWithError("the worker did not load the terrain");
    return;
  }
  const auto next_frame = [&] {
    auto event = worker.events().recv();
    return event && *event && std::holds_alternative<event::Frame>(**event);
  };
  for (const float yaw : {0.0F, 90.0F, 180.0F}) {
    worker.put(turned(yaw), width, height);
    if (!next_frame()) {
      state.SkipWithError("the worker sent no picture");
      return;
    }
  }
  const double peak_mib = status_mib("VmHWM");
  const double loaded_mib = status_mib("VmRSS");

  // The renderer alone, over the mesh the scene would draw.
  auto schematic = kelvara::formats::litematic::from_litematic(bytes).value();
  auto source = kelvara::meshing::ResourcePackSource::from_baked(pack, {});
  auto mesh = kelvara::meshing::to_mesh_with_entity_instances(
                  schematic, source, tervane_schematic_render::scene::scene_mesh_options(255))
                  .value();
  std::vector<meshwright::mesh_output::MeshOutput> meshes;
  meshes.push_back(std::move(mesh.mesh));
  auto renderer = kelvara::rendering::gpu::GpuRenderer::with_entities(meshes, mesh.entities, width, height).value();
  (void)renderer.render_frame(tervane_schematic_render::view::scene_camera(turned(0)));

  Clock::duration ours{};
  Clock::duration bare{};
  float yaw = 0;
  for (auto _ : state) {
    yaw += 3;
    auto start = Clock::now();
    worker.put(turned(yaw), width, height);
    if (!next_frame()) {
      state.SkipWithError("the worker sent no picture");
      return;
    }
    ours += Clock::now() - start;
    start = Clock::now();
    auto pixels = renderer.render_frame(tervane_schematic_render::view::scene_camera(turned(yaw)));
    benchmark::DoNotOptimize(pixels);
    bare += Clock::now() - start;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["worker_ms"] = std::chrono::duration<double, std::milli>(ours).count() / runs;
  state.counters["render_ms"] = std::chrono::duration<double, std::milli>(bare).count() / runs;
  state.counters["vs_render"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
  state.counters["start_rss_mb"] = before_mib;
  state.counters["peak_rss_mb"] = peak_mib;
  state.counters["loaded_rss_mb"] = loaded_mib;
  if (peak_mib > peak_target_mib) {
    const auto mib = [](double value) { return std::to_string(std::lround(value)); };
    const auto ratio = state.counters["vs_render"].value;
    // A skipped run prints no counters: the message carries the frame figures too.
    const std::string why = "above its target: the preview of the terrain peaks at " + mib(peak_mib) + " MiB, over " +
                            mib(peak_target_mib) + " (" + mib(before_mib) + " before it, " + mib(loaded_mib) +
                            " once loaded); vs_render " + std::to_string(ratio).substr(0, 5) + ", worker " +
                            std::to_string(state.counters["worker_ms"].value).substr(0, 6) + " ms";
    state.SkipWithError(why.c_str());
  }
}
BENCHMARK(worker_frame_vs_render)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tervane_ui::model_view::worker
