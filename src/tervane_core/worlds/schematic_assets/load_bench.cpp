// A game with 50 generated resource packs switched on. The first load bakes them over the base
// and stores the layer; a second load of the unchanged game reads the layer back and should
// cost at most a tenth of the first. Also prints what writing the layer at zstd level 19 costs
// beside the bake itself.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/pack_bytes.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/worlds/schematic_assets/layers.hpp"
#include "tervane_core/worlds/schematic_assets/load.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
namespace ba = tervane_block_assets;
using Clock = std::chrono::steady_clock;

// Random shades compress far worse than a flat colour, which matters for the encoding times and
// sizes measured below. The generator is passed by reference so that successive images differ.
// Each image is 256 pixels of four bytes, 1024 bytes in all.
std::string noise_png(std::mt19937& random) {
  ba::Image image{16, 16, {}};
  for (int i = 0; i < 256; ++i) {
    const auto shade = static_cast<std::uint8_t>(random() % 256);
    image.pixels.insert(image.pixels.end(), {shade, static_cast<std::uint8_t>(shade / 2), 40, 255});
  }
  return ba::testing::png(image);
}

// `blocks` cube blocks named "<prefix><n>", each with its own model and texture.
tervane_testkit::FileTree pack_files(const std::string& prefix, int blocks, std::mt19937& random) {
  tervane_testkit::FileTree files{{"pack.mcmeta", R"({"pack":{"pack_format":34,"description":"bench"}})"}};
  // The parent that each generated model names. All six faces use `#all`, which the child model
  // fills with its own texture.
  files["assets/minecraft/models/block/cube.json"] =
      R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"down":{"texture":"#all"},"up":{"texture":"#all"},)"
      R"("north":{"texture":"#all"},"south":{"texture":"#all"},"west":{"texture":"#all"},"east":{"texture":"#all"}}}]})";
  for (int i = 0; i < blocks; ++i) {
    const std::string name = fmt::format("{}{}", prefix, i);
    // Doubled braces are fmt's way to write one literal brace: the name "p0_3" gives
    // {"variants":{"":{"model":"block/p0_3"}}}.
    files["assets/minecraft/blockstates/" + name + ".json"] =
        fmt::format(R"({{"variants":{{"":{{"model":"block/{}"}}}}}})", name);
    files["assets/minecraft/models/block/" + name + ".json"] =
        fmt::format(R"({{"parent":"block/cube","textures":{{"all":"block/{}"}}}})", name);
    files["assets/minecraft/textures/block/" + name + ".png"] = noise_png(random);
  }
  return files;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void load_fifty_packs_first_then_unchanged(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh folder for each iteration, so the first load cannot find a layer left by an earlier
    // one.
    tervane_testkit::TempDir dir("load-bench");
    // The fixed seed produces the same packs on every run, which keeps the figures comparable.
    std::mt19937 random(11);
    tervane_testkit::lay_out(dir.path() / "client", pack_files("base", 400, random));
    std::vector<ba::source::AssetSource> client{ba::source::AssetSource::directory(dir.path() / "client")};
    // The null base means that nothing lies beneath: the 400 blocks are baked on their own and
    // serve as the base for everything after.
    const ba::BakedPack base = ba::bake::bake_over(nullptr, client).value();

    const BundleStore store(dir.path() / "cache", std::nullopt);
    std::vector<std::pair<std::string, const ba::BakedPack*>> packs{{"1.21.4", &base}};
    const auto bundle = ba::write_bundle(packs).value();
    // Hash and size are taken from the very bytes laid out below, so the entry describes the file
    // in the store.
    const BundleFile file{.file = "all.tbk", .sha256 = sha256_hex(bundle), .size = bundle.size()};
    // The bundle is put straight into the store's folder, so the loads find it there without a
    // download.
    tervane_testkit::lay_out(store.folder(), {{file.file, std::string(bundle.begin(), bundle.end())}});

    AssetPlan plan;
    // The base has to come first, since `load` refuses a plan without a base at its head.
    plan.sources.push_back({PlannedSource::Base{"1.21.4"}});
    for (int i = 0; i < 50; ++i) {
      const fs::path pack = dir.path() / "packs" / fmt::format("pack{}", i);
      // The underscore keeps names apart: without it, pack 1 with block 12 and pack 11 with block
      // 2 would both be "p112". The 50 packs of 24 blocks add 1200 distinct blocks to the 400 of
      // the base.
      tervane_testkit::lay_out(pack, pack_files(fmt::format("p{}_", i), 24, random));
      plan.sources.push_back({PlannedSource::Overlay{pack}});
    }
    const LocalCache cache(dir.path() / "cache");

    // This span covers slicing the base, baking, storing the layer and merging. The second span
    // has the same slice and merge, but reads the layer back instead of baking it.
    auto start = Clock::now();
    auto first = load::load(plan, cache, &store, file);
    const double first_seconds = seconds_since(start);
    start = Clock::now();
    auto second = load::load(plan, cache, &store, file);
    const double second_seconds = seconds_since(start);
    // The timings mean something only if the reused layer leads to the same pack as the fresh
    // bake. The comparison lies outside both spans.
    if (!first || !second || *first != *second) {
      state.SkipWithError("the loads differ or failed");
      return;
    }

    // The parts of the first load: the bake itself and writing its layer.
    std::vector<ba::source::AssetSource> sources;
    // The sources are opened before the clock starts, so the figure below is for the bake alone,
    // without the local cache.
    for (const fs::path& path : plan.overlays()) sources.push_back(ba::source::AssetSource::directory(path));
    start = Clock::now();
    const ba::BakedPack overlay = ba::bake::bake_over(&base, sources).value();
    const double bake_seconds = seconds_since(start);
    start = Clock::now();
    const auto layer = ba::pack_bytes_at(overlay, layer_level).value();
    const double encode_seconds = seconds_since(start);
    start = Clock::now();
    // The same overlay in its default encoding, as a yardstick for the cost and the gain of the
    // higher level.
    const auto fast = overlay.to_bytes().value();
    const double fast_seconds = seconds_since(start);

    // With manual time this is the duration the benchmark reports, so building the packs and the
    // second load do not count towards it.
    state.SetIterationTime(first_seconds);
    state.counters["first_ms"] = first_seconds * 1e3;
    state.counters["second_ms"] = second_seconds * 1e3;
    state.counters["second_over_first"] = second_seconds / first_seconds;
    // The share of bake plus write, not of the whole first load: 300 ms of baking and 100 ms of
    // encoding give 0.25.
    state.counters["level19_share"] = encode_seconds / (bake_seconds + encode_seconds);
    fmt::print(
        "first load (bakes): {:.1f} ms; second load: {:.1f} ms; ratio {:.3f} (target <= 0.1)\n"
        "bake {:.1f} ms, layer at level 19 {:.1f} ms ({} bytes) = {:.0f}% of bake plus write; level 3 would take "
        "{:.1f} ms ({} bytes)\n",
        first_seconds * 1e3, second_seconds * 1e3, second_seconds / first_seconds, bake_seconds * 1e3,
        encode_seconds * 1e3, layer.size(), 100 * encode_seconds / (bake_seconds + encode_seconds), fast_seconds * 1e3,
        fast.size());
  }
}
// One iteration is enough, as each lays out the whole game anew, and the counters then describe
// exactly that run.
BENCHMARK(load_fifty_packs_first_then_unchanged)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
