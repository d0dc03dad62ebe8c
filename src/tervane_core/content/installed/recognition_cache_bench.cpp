// What the recognition cache saves when a game's content is shown again: hashing every mod
// (SHA-1, and the CurseForge fingerprint for sources that need it) against reading the stored
// digests of unchanged files.
#include <benchmark/benchmark.h>

#include "tervane_core/content/installed/fingerprint.hpp"
#include "tervane_core/content/installed/recognition_cache.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

// `count` mod files of 256 KiB each.
std::vector<std::filesystem::path> mods(const tervane_testkit::TempDir& dir, std::int64_t count) {
  std::vector<std::filesystem::path> out;
  std::string bytes(262'144, 'x');
  for (std::int64_t i = 0; i < count; ++i) {
    bytes[0] = static_cast<char>(i);
    out.push_back(dir.write("mods/m" + std::to_string(i) + ".jar", bytes));
  }
  return out;
}

void sha1s_of_unchanged_files(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto paths = mods(dir, state.range(0));
  RecognitionCache cache(dir.path() / "cache" / "content.sqlite");
  (void)cache.sha1s(paths, 1);
  for (auto _ : state) benchmark::DoNotOptimize(cache.sha1s(paths, 2));
}
BENCHMARK(sha1s_of_unchanged_files)->Arg(200);

void sha1s_without_the_cache(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto paths = mods(dir, state.range(0));
  // A folder where the database belongs: every call hashes every file.
  RecognitionCache cache(dir.path() / "cache" / "content.sqlite");
  std::filesystem::create_directories(cache.path());
  for (auto _ : state) benchmark::DoNotOptimize(cache.sha1s(paths, 1));
}
BENCHMARK(sha1s_without_the_cache)->Arg(200);

void fingerprint_of_a_file(benchmark::State& state) {
  tervane_testkit::TempDir dir;
  const auto path = dir.write("big.jar", std::string(static_cast<std::size_t>(state.range(0)), 'q'));
  for (auto _ : state) benchmark::DoNotOptimize(fingerprint::of_file(path));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(fingerprint_of_a_file)->Arg(8 << 20);

}  // namespace
}  // namespace tervane_core::content::installed
