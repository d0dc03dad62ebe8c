// What one key costs to paint: shadows, the face, icon and label, as on every repaint of a row.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/test_app.hpp"

namespace key_bench {

using namespace tervane_ui;

void KeyPaint(benchmark::State& state) {
  testing::test_app();
  assets::register_fonts();
  key::KeyButton key(
      key::KeySpec("install").label("Install").icon(assets::UiIcon::Download).kind(key::KeyFace::Orange));
  key.resize(key.sizeHint());
  QImage target(key.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    key.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(KeyPaint);

}  // namespace key_bench
