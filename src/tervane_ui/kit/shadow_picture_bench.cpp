// The shadow pictures the window's first frame draws (keys, chips, the bar's panels, the lamp),
// worked out pixel by pixel against filled layer by layer as Qt paints them. Compare the two
// with --benchmark_repetitions and --benchmark_enable_random_interleaving.
#include <QImage>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/kit/shadow_layers_test_support.hpp"
#include "tervane_ui/kit/shadow_picture.hpp"
#include "tervane_ui/test_app.hpp"

namespace shadow_picture_bench {

using tervane_ui::theme::spec::Color;
using tervane_ui::theme::tokens::Shadow;

// The arguments both drawers take. Each is called with a pixel ratio of 1, so `pixels` and `box`
// are in the same unit here.
struct Picture {
  QSize pixels;
  QRectF box;
  qreal radius;
  std::vector<Shadow> shadows;
};

Color ink(float alpha) { return Color{.h = 0.6f, .s = 0.2f, .l = 0.1f, .a = alpha}; }

// The list is static and handed out by reference, so both benchmarks draw the same eleven pictures
// in the same order.
const std::vector<Picture>& first_frame() {
  const std::vector<Shadow> key{Shadow{.color = ink(0.22f), .y = 1}, Shadow{.color = ink(0.12f), .y = 3, .blur = 6}};
  const std::vector<Shadow> pressed{Shadow{.color = ink(0.7f), .y = 1, .inset = true}};
  const std::vector<Shadow> panel{Shadow{.color = ink(0.1f), .y = 10, .blur = 15, .spread = -3},
                                  Shadow{.color = ink(0.1f), .y = 4, .blur = 6, .spread = -4}};
  // Key and panel pictures are sized as `shadow_place` sizes them, by the furthest reach of an
  // outer shadow: offset + spread + blur + 1. For a panel that is 10 - 3 + 15 + 1 = 23 on each
  // side, so the 139 by 68 box sits at (23, 23) in 139 + 2 * 23 + 1 = 186 by 115 pixels.
  static const std::vector<Picture> pictures{
      {{242, 65}, {10, 10, 221, 44}, 4, key},
      {{223, 46}, {1, 1, 221, 44}, 4, pressed},
      {{102, 65}, {10, 10, 81, 44}, 4, key},
      {{83, 46}, {1, 1, 81, 44}, 4, pressed},
      {{186, 115}, {23, 23, 139, 68}, 8, panel},
      {{318, 115}, {23, 23, 271, 68}, 8, panel},
      {{142, 115}, {23, 23, 95, 68}, 8, panel},
      {{36, 36}, {1, 1, 34, 34}, 4, {Shadow{.color = ink(0.22f), .y = 1, .blur = 2, .inset = true}}},
      {{55, 55}, {10, 10, 34, 34}, 4, key},
      {{36, 36}, {1, 1, 34, 34}, 4, pressed},
      {{24, 24}, {9, 9, 6, 6}, 3, {Shadow{.color = ink(0.75f), .blur = 6, .spread = 1}}},
  };
  return pictures;
}

void shadow_pictures(benchmark::State& state) {
  // Called before the loop, so its cost stays out of the timing.
  tervane_ui::testing::test_app();
  for (auto _ : state) {
    // One iteration draws the whole list: the time reported is for eleven pictures, not for one.
    for (const Picture& p : first_frame()) {
      QImage made = tervane_ui::kit::shadow_picture(p.pixels, 1.0, p.box, p.radius, p.shadows);
      // Keeps the compiler from dropping a picture nobody reads; `constBits` gets at the pixels
      // without a detach.
      benchmark::DoNotOptimize(made.constBits());
    }
  }
}
BENCHMARK(shadow_pictures)->Unit(benchmark::kMicrosecond);

void painted_shadow_layers(benchmark::State& state) {
  tervane_ui::testing::test_app();
  for (auto _ : state) {
    for (const Picture& p : first_frame()) {
      QImage made = tervane_ui::kit::shadow_reference::painted_layers(p.pixels, 1.0, p.box, p.radius, p.shadows);
      benchmark::DoNotOptimize(made.constBits());
    }
  }
}
BENCHMARK(painted_shadow_layers)->Unit(benchmark::kMicrosecond);

}  // namespace shadow_picture_bench
