// The redstone scene: a lever feeds two wires of equal length; the upper one fades out after
// fifteen blocks, the lower one passes a repeater and lights its lamp. The signal levels and
// delays of the fixed board are worked out from scratch every frame. Stateless.
//
//   redstone::render(grid, t);
#pragma once

#include <cstdint>
#include <vector>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::redstone {

enum class Part : std::uint8_t { Lever, Wire, Repeater, Lamp };

struct Entry {
  int x = 0;
  int y = 0;
  Part part = Part::Wire;
  std::uint8_t level = 0;
  float delay = 0;  // seconds after the lever; infinite when the signal never arrives
};

// The board with its signal levels and arrival delays settled.
std::vector<Entry> powered_board();
// The level an entry shows at time t: its own while the lever's pulse has reached it, else 0.
int on_level(const Entry& entry, float t);
// Whether the lever is on at time t (on from 0.9 s to 5.1 s of every 6 s).
bool lever_on(float t);

struct Layout {
  int tile = 3;  // S
  int left = 0;  // ox
  int top = 0;   // oy
};
Layout layout(int width, int height);

void render(raster::PixelGrid& grid, float t);

}  // namespace tervane_ui::hero::scenes::redstone
