// The hero's scenes: which one, the per-scene tables (accent, still pose) and the HUD line.
//
//   Scene dawn{Kind::Dawn};
//   render(dawn, grid, 4.75f, 0);             // into a cleared grid
//   std::string line = hud(dawn, 170, 60, 4.75f);  // "Time 05:50"
//
// Plain computation on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tervane_ui::hero::raster {
class PixelGrid;
}

namespace tervane_ui::hero::scenes::scene {

enum class Kind : std::uint8_t { Dawn, Caves, Redstone, Portal, Hearth };

struct Scene {
  Kind kind = Kind::Dawn;
  std::uint8_t variant = 0;  // the hearth's prop, 0..3; ignored by the other scenes

  std::size_t index() const { return static_cast<std::size_t>(kind); }
  bool operator==(const Scene& other) const {
    return kind == other.kind && (kind != Kind::Hearth || variant == other.variant);
  }
};

// The scenes of slide 0..3.
inline constexpr std::array<Scene, 4> slide_scenes = {Scene{Kind::Dawn}, Scene{Kind::Caves}, Scene{Kind::Redstone},
                                                      Scene{Kind::Portal}};

// The pose drawn instead of the running clock when motion is reduced.
float still_time(Scene scene);

// Draws the scene at time t into a black grid; `level` is the hearth's glow.
void render(Scene scene, raster::PixelGrid& grid, float t, float level);

// The one-line HUD text at time t for a scene grid of w × h cells, in the current language.
std::string hud(Scene scene, int w, int h, float t);

}  // namespace tervane_ui::hero::scenes::scene
