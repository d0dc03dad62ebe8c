// What every frame pays: cached text look-ups, the active tokens, colour arithmetic.
#include <benchmark/benchmark.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace ui_bench {

using namespace tervane_ui;

// The look-up ahead of the loop takes any first-time cost, so the timed iterations measure repeat
// look-ups of the same key.
void TextHit(benchmark::State& state) {
  i18n::text("common-cancel");
  for (auto _ : state) benchmark::DoNotOptimize(i18n::text("common-cancel"));
}
BENCHMARK(TextHit);

// The context is tuned once, before timing starts, so only reading the current body is measured.
void BodyCurrent(benchmark::State& state) {
  theme::look::Context context;
  theme::tokens::tune(context);
  for (auto _ : state) benchmark::DoNotOptimize(theme::spec::Body::current(context));
}
BENCHMARK(BodyCurrent);

void OverAndLegible(benchmark::State& state) {
  auto body = theme::spec::Body::of(theme::spec::Tone::Dark);
  // An alpha of 0.8 gives over() a translucent panel to blend onto the page.
  auto glassy = body.panel.with_alpha(0.8f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(theme::spec::over(glassy, body.page));
    benchmark::DoNotOptimize(theme::tokens::legible(body.muted, body.display, 4.5f));
  }
}
BENCHMARK(OverAndLegible);

// The page colour has eight hex digits and the others six, so both lengths are parsed in each
// iteration.
void ParseThemeFile(benchmark::State& state) {
  const char* text = R"({"themes": [{"name": "Dusk", "appearance": "dark", "colors": {"page": "#16181c80",
      "ink": "#e5e8ec", "orange": "#ff5a1a"}, "radius": 6}]})";
  for (auto _ : state) benchmark::DoNotOptimize(theme::spec::parse_file(text));
}
BENCHMARK(ParseThemeFile);

}  // namespace ui_bench
