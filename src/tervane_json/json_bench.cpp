// Reading speed of the layer against nlohmann::json::parse of the same text, for the two big
// documents the launcher reads: an asset index of 4,000 entries and a 1 MB version catalogue.
// The *_Ratio benchmarks time both in turn and report layer time / nlohmann time (target: 1.5 at
// most).
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tervane_json/json.hpp"

namespace bench {

using namespace tervane_json;

struct AssetObject {
  std::string hash;
  std::uint64_t size = 0;
};
struct AssetIndex {
  std::map<std::string, AssetObject> objects;
};

Record<AssetObject> json_record(Tag<AssetObject>) {
  return Record<AssetObject>("struct AssetObject").field("hash", &AssetObject::hash).field("size", &AssetObject::size);
}
Record<AssetIndex> json_record(Tag<AssetIndex>) {
  return Record<AssetIndex>("struct AssetIndex").field("objects", &AssetIndex::objects);
}

// Optional fields let a missing or null key read as absent instead of failing.
struct RawLatest {
  std::optional<std::string> release;
  std::optional<std::string> snapshot;
};
struct RawEntry {
  std::optional<std::string> id, type, url, time, release_time, sha1;
};
struct RawCatalog {
  RawLatest latest;
  std::optional<std::vector<RawEntry>> versions;
};

Record<RawLatest> json_record(Tag<RawLatest>) {
  return Record<RawLatest>("struct RawLatest")
      .field("release", &RawLatest::release)
      .field("snapshot", &RawLatest::snapshot);
}
// The generated entries also carry "complianceLevel", which this table does not name, so the
// timing includes skipping one unknown key per entry.
Record<RawEntry> json_record(Tag<RawEntry>) {
  return Record<RawEntry>("struct RawEntry")
      .field("id", &RawEntry::id)
      .field("type", &RawEntry::type)
      .field("url", &RawEntry::url)
      .field("time", &RawEntry::time)
      .field("releaseTime", &RawEntry::release_time)
      .field("sha1", &RawEntry::sha1);
}
Record<RawCatalog> json_record(Tag<RawCatalog>) {
  return Record<RawCatalog>("struct RawCatalog")
      .field("latest", &RawCatalog::latest, Default)
      .field("versions", &RawCatalog::versions);
}

// Makes 40 hexadecimal digits from a linear congruential generator, relying on unsigned
// wrap-around. The same seed gives the same digits, so the text is equal in every run. Each digit
// comes from the top four bits, because the low bits of such a generator repeat after short
// periods.
std::string hex(std::uint64_t seed) {
  std::string out;
  for (int i = 0; i < 40; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    out.push_back("0123456789abcdef"[(seed >> 60) & 15]);
  }
  return out;
}

// Built once, at the first call. The text is an argument of the timing function, so it is ready
// before the timed loop starts.
const std::string& asset_index_text() {
  static const std::string text = [] {
    std::string t = "{\n  \"objects\": {\n";
    for (int i = 0; i < 4000; ++i) {
      if (i) t += ",\n";
      // The running number keeps the keys distinct: i = 15 gives thing_2/variant_15.ogg with size
      // 1555.
      t += fmt::format(
          "    \"minecraft/sounds/block/thing_{}/variant_{}.ogg\": {{\n      \"hash\": \"{}\",\n      \"size\": {}\n   "
          " }}",
          i / 7, i, hex(static_cast<std::uint64_t>(i)), 1000 + i * 37);
    }
    t += "\n  }\n}";
    return t;
  }();
  return text;
}

const std::string& catalogue_text() {
  static const std::string text = [] {
    std::string t = R"({"latest": {"release": "1.21.4", "snapshot": "25w02a"}, "versions": [)";
    // Stops once the text has reached 1,000,000 bytes, so the result is slightly longer and the
    // number of entries follows from their length. Entry 37 has id 1.3.7, type snapshot and a time
    // ending in 37:19.
    for (int i = 0; t.size() < 1'000'000; ++i) {
      if (i) t += ", ";
      t += fmt::format(
          R"({{"id": "1.{}.{}", "type": "{}", "url": "https://piston-meta.mojang.com/v1/packages/{}/1.{}.{}.json", )"
          R"("time": "2024-12-03T10:{:02}:{:02}+00:00", "releaseTime": "2024-12-03T10:12:57+00:00", "sha1": "{}", "complianceLevel": 1}})",
          i / 10, i % 10, i % 3 ? "snapshot" : "release", hex(static_cast<std::uint64_t>(i) + 7), i / 10, i % 10,
          i % 60, (i * 7) % 60, hex(static_cast<std::uint64_t>(i)));
    }
    t += "]}";
    return t;
  }();
  return text;
}

template <class T>
void layer(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto value = read<T>(text);
    // A read that gives up early would look fast, so a failure marks the benchmark as an error.
    if (!value) state.SkipWithError(value.error().message().c_str());
    // Keeps the optimiser from dropping work whose result is not used.
    benchmark::DoNotOptimize(value);
  }
  // Lets the library report bytes per second, which can be compared between texts of different
  // size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Builds a full generic tree, whereas the record benchmarks fill declared structs from the same
// text.
void reference(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Times both parsers within one iteration, so that a slow spell of the machine tends to weigh on
// both.
template <class T>
void ratio(benchmark::State& state, const std::string& text) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto a = Clock::now();
    auto value = read<T>(text);
    // This reading ends the first span and starts the second. Both results are destroyed at the
    // end of the iteration, after the last reading, so freeing them is not counted here, unlike in
    // layer and reference.
    auto b = Clock::now();
    auto tree = nlohmann::json::parse(text);
    auto c = Clock::now();
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(tree);
    ours += b - a;
    theirs += c - b;
  }
  // Divides the summed times instead of averaging the ratios of single iterations: 30 ms against
  // 20 ms gives 1.5.
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}

void BM_AssetIndex_Layer(benchmark::State& state) { layer<AssetIndex>(state, asset_index_text()); }
void BM_AssetIndex_Nlohmann(benchmark::State& state) { reference(state, asset_index_text()); }
void BM_AssetIndex_Ratio(benchmark::State& state) { ratio<AssetIndex>(state, asset_index_text()); }
void BM_Catalogue_Layer(benchmark::State& state) { layer<RawCatalog>(state, catalogue_text()); }
void BM_Catalogue_Nlohmann(benchmark::State& state) { reference(state, catalogue_text()); }
void BM_Catalogue_Ratio(benchmark::State& state) { ratio<RawCatalog>(state, catalogue_text()); }
// Reads into a generic tree, which makes it the closest match to the work of the reference.
void BM_Catalogue_ParseValue(benchmark::State& state) { layer<Value>(state, catalogue_text()); }

BENCHMARK(BM_AssetIndex_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetIndex_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetIndex_Ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue_Ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue_ParseValue)->Unit(benchmark::kMillisecond);

}  // namespace bench
