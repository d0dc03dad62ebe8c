// The log viewer splits and filters a whole log on the UI thread at every key stroke of its
// search field, so both must keep up with a large log (64 MiB is the reading limit).
#include <string>

#include <benchmark/benchmark.h>

#include "tervane_core/diagnostics/problems.hpp"

namespace tervane_core::diagnostics::problems {
namespace {

std::string sample_log(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    switch (i % 4) {
      case 0:
        text += "[12:00:01] [Render thread/INFO]: Loaded 1204 recipes for player " + std::to_string(i) + "\n";
        break;
      case 1: text += "[12:00:01] [Worker-Main-3/WARN]: Mixin apply failed sodium.mixins.json:Chunk\n"; break;
      case 2: text += "\tat net.minecraft.client.Minecraft.run(Minecraft.java:812)\n"; break;
      default: text += "[12:00:02] [Server thread/ERROR]: Ошибка загрузки мира " + std::to_string(i) + "\n"; break;
    }
  }
  return text;
}

void split_into_levelled_lines(benchmark::State& state) {
  const std::string text = sample_log(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(log_lines(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(split_into_levelled_lines)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void filter_by_level_and_text(benchmark::State& state) {
  const std::string text = sample_log(static_cast<std::size_t>(state.range(0)) << 20);
  const auto lines = log_lines(text);
  for (auto _ : state) benchmark::DoNotOptimize(filter_log(lines, LogLevel::Warn, "  MIXIN "));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(filter_by_level_and_text)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervane_core::diagnostics::problems
