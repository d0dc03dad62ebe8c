// The shell flushes posted toasts before every drawing; with nothing posted that must stay a
// bare look.
#include <benchmark/benchmark.h>

#include "tervane_ui/toast/toast.hpp"

namespace {

void FlushPostedWithNothingPosted(benchmark::State& state) {
  for (auto _ : state) {
    tervane_ui::toast::flush_posted(nullptr);
    benchmark::DoNotOptimize(tervane_ui::toast::posted().changes());
  }
}
BENCHMARK(FlushPostedWithNothingPosted);

}  // namespace
