// The viewer's input as plain values, so the camera and picking rules run without widgets: key
// names as the viewport spells them ("escape", "enter", "space", "left", "right", "up", "down",
// single characters), pointer points in the widget's logical pixels, wheel deltas in pixels or
// lines. The viewer's handlers for them live in interaction.cpp.
#pragma once

#include <string>

namespace tervane_ui::model_view::interaction {

// Drag rotation, arrow keys, zoom keys, wheel, explore look and speed.
inline constexpr float drag_degrees_per_pixel = 0.4f;
inline constexpr float arrow_degrees = 10;
inline constexpr float zoom_in_step = 1.1f;
inline constexpr float zoom_out_step = 0.9090909f;
inline constexpr float wheel_pixels_per_line = 24;
inline constexpr float look_degrees_per_unit = 0.15f;
inline constexpr float explore_speed = 10.9f;  // blocks a second
inline constexpr float longest_step = 0.545f;  // a tick longer than 50 ms counts as 50 ms
inline constexpr float click_tolerance = 4;    // pixels, on each axis

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool command = false;
  // Keys held with these are shortcuts of someone else's.
  bool any_shortcut() const { return control || command || alt; }
};

struct Key {
  std::string name;
  Modifiers modifiers;
  bool confirm = false;  // the platform's confirm action, whatever key brought it
};

struct Press {
  float x = 0;
  float y = 0;
  int clicks = 1;
  Modifiers modifiers;
};

struct Pointer {
  float x = 0;
  float y = 0;
  bool left_held = false;
};

struct Wheel {
  float delta = 0;  // vertical; positive moves the camera away
  bool lines = false;
};

// exp(clamp(0.01 × pixels, −1, 1)), a line counting 24 pixels.
float wheel_zoom(const Wheel& wheel);

}  // namespace tervane_ui::model_view::interaction
