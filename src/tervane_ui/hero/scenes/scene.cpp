#include "tervane_ui/hero/scenes/scene.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/raster.hpp"
#include "tervane_ui/hero/scenes/dawn.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::hero::scenes::scene {
namespace {

float smooth(float v) noexcept {
  v = std::clamp(v, 0.0f, 1.0f);
  return v * v * (3.0f - 2.0f * v);
}

std::string format(std::string_view id, const i18n::Args& args = {}) { return i18n::current_loader().format(id, args); }

}  // namespace

float still_time(Scene scene) {
  static constexpr std::array<float, 5> times = {7.2f, 9.0f, 3.4f, 4.6f, 3.0f};
  return times[scene.index()];
}

void render(Scene scene, raster::PixelGrid& grid, float t, float /*level*/) {
  // The caves, redstone, portal and hearth pictures are not drawn yet; until they are, their
  // slides show the dawn landscape under their own texts.
  (void)scene;
  dawn::render(grid, t);
}

std::string hud(Scene scene, int /*w*/, int /*h*/, float t) {
  switch (scene.kind) {
    case Kind::Dawn: return format("hero-dawn-hud", {{"time", dawn::hud_time(t)}});
    case Kind::Caves: return {};  // the torch count needs the cave layout, which is drawn with the caves scene
    case Kind::Redstone: {
      const float phase = std::fmod(t - 0.9f, 6.0f);
      const bool on = t >= 0.9f && (phase < 0 ? phase + 6.0f : phase) < 4.2f;
      return format("hero-redstone-hud", {{"signal", std::int64_t{on ? 15 : 0}}});
    }
    case Kind::Portal: {
      if (smooth((t - 1.3f) / 0.79999995f) > 0.99f) return format("hero-portal-hud-active");
      return format(t >= 1.3f ? "hero-portal-hud-igniting" : "hero-portal-hud-inactive");
    }
    case Kind::Hearth: return format("hero-hearth-hud", {{"light", std::int64_t{15}}});
  }
  return {};
}

}  // namespace tervane_ui::hero::scenes::scene
