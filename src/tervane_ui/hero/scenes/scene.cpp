/*
 * Sends a scene to the code that draws it and builds its status line. Both switches choose by kind
 * alone, and the times passed in are the scene's own clock, so the text agrees with the picture
 * when render and hud get the same t.
 */
#include "tervane_ui/hero/scenes/scene.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/raster.hpp"
#include "tervane_ui/hero/scenes/caves.hpp"
#include "tervane_ui/hero/scenes/dawn.hpp"
#include "tervane_ui/hero/scenes/hearth.hpp"
#include "tervane_ui/hero/scenes/portal.hpp"
#include "tervane_ui/hero/scenes/redstone.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::hero::scenes::scene {
namespace {

// Asks for the current loader on each call, so a change of language shows in the next line.
std::string format(std::string_view id, const i18n::Args& args = {}) { return i18n::current_loader().format(id, args); }

}  // namespace

float still_time(Scene scene) {
  // Indexed by the enum's value, so the order must follow Kind. At 3.4 s the redstone lamp is lit;
  // at 4.6 s the portal is fully lit, with sparks and flash over.
  static constexpr std::array<float, 5> times = {7.2f, 9.0f, 3.4f, 4.6f, 3.0f};
  return times[scene.index()];
}

void render(Scene scene, raster::PixelGrid& grid, float t, float level) {
  switch (scene.kind) {
    case Kind::Dawn: dawn::render(grid, t); return;
    case Kind::Caves: caves::render(grid, t); return;
    case Kind::Redstone: redstone::render(grid, t); return;
    case Kind::Portal: portal::render(grid, t); return;
    case Kind::Hearth: hearth::render(grid, scene.variant, t, level); return;
  }
}

std::string hud(Scene scene, int w, int h, float t) {
  switch (scene.kind) {
    case Kind::Dawn: return format("hero-dawn-hud", {{"time", dawn::hud_time(t)}});
    case Kind::Caves: {
      // The only use of w and h: the cave is generated anew for the grid size on each call to
      // count its torches.
      const auto torches = caves::Cave::generate(w, h).torches_by(t);
      return format("hero-caves-hud", {{"torches", static_cast<std::int64_t>(torches)}});
    }
    case Kind::Redstone: {
      // Shows the lever's state, so it changes before the lamp does.
      return format("hero-redstone-hud", {{"signal", std::int64_t{redstone::lever_on(t) ? 15 : 0}}});
    }
    case Kind::Portal: {
      // Tested first, because a finished ignition also satisfies t >= 1.3.
      if (portal::ignition(t) > 0.99f) return format("hero-portal-hud-active");
      return format(t >= 1.3f ? "hero-portal-hud-igniting" : "hero-portal-hud-inactive");
    }
    case Kind::Hearth: return format("hero-hearth-hud", {{"light", std::int64_t{15}}});
  }
  return {};
}

}  // namespace tervane_ui::hero::scenes::scene
