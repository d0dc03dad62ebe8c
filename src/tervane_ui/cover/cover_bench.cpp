// The first paint of a cover no cache holds yet: the home band's landscape at the main
// window's width pays this once at start-up.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/test_app.hpp"

namespace cover_bench {

using namespace tervane_ui;

void cover_uncached(benchmark::State& state) {
  testing::test_app();
  const auto width = static_cast<float>(state.range(0));
  const auto height = static_cast<float>(state.range(1));
  const cover::Params params{.seed = 0x7E2A3A1Bu, .palette = 2, .accent = 1};
  QImage target(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::black);
  QPainter painter(&target);
  for (auto _ : state) {
    cover::release();
    cover::paint(painter, QRectF(0, 0, width, height), params, 1);
  }
}
BENCHMARK(cover_uncached)->Args({1280, 300})->Args({2560, 600})->Unit(benchmark::kMicrosecond);

}  // namespace cover_bench
