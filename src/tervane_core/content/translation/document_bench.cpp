// How parsing a project body and cutting it into pieces grows with the body: descriptions of
// mod packs run to hundreds of kilobytes of Markdown with tables, lists, links and raw HTML. The
// body's length is reported as `n`, so that bench/fit_exponent can fit how the time grows over the
// four sizes (up to about 850 KB); it should stay close to n^1.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include "tervane_core/content/translation/document.hpp"

namespace tervane_core::content::translation {
namespace {

std::string body_of(std::int64_t sections) {
  std::string body;
  for (std::int64_t i = 0; i < sections; ++i) {
    body += "## Feature " + std::to_string(i) + "\n\nA **fast** renderer with [a wiki](https://example.org/" +
            std::to_string(i) +
            ") and `code`.\n\n| Option | Default |\n|---|---|\n| speed | high |\n\n"
            "- one\n- two\n\n<div align=\"center\"><img src=\"a.png\" alt=\"logo\"><p>Caption</p></div>\n\n";
  }
  return body;
}

// Every pass starts from a heap handed back to the system, as a body translated now and then in a
// long-running launcher does: a pass over a small body would otherwise reuse the pages of the one
// before (the parse takes about 80 bytes of memory per byte of Markdown) while a large one pays for
// fresh pages, which on a virtual machine cost more than the parse, and sizes would not compare.
void parse_and_list_pieces(benchmark::State& state) {
  const auto body = body_of(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    auto document = Document::parse(body, TextFormat::Markdown);
    auto texts = document->texts();
    benchmark::DoNotOptimize(batches(texts));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
  state.counters["n"] = static_cast<double>(body.size());
}
BENCHMARK(parse_and_list_pieces)->RangeMultiplier(2)->Range(512, 4096)->UseRealTime();

void split_a_long_text(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "mixed 文字 and \xF0\x9F\x98\x80 ";
  for (auto _ : state) benchmark::DoNotOptimize(split(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(split_a_long_text)->Range(1 << 12, 1 << 21);

}  // namespace
}  // namespace tervane_core::content::translation
