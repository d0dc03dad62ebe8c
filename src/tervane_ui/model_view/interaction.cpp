// The viewer's input handlers: keys, pointer and wheel turned into camera moves, captures,
// inspections and box selections.
#include "tervane_ui/model_view/interaction.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tervane_ui/model_view/viewer.hpp"

namespace tervane_ui::model_view::interaction {

// Equal scrolls up and down cancel out because the factor is an exponential: one line gives
// exp(0.24), about 1.27, and one line back exp(-0.24), about 0.79. Past 100 pixels either way the
// factor stays at e or 1/e.
float wheel_zoom(const Wheel& wheel) {
  const float pixels = wheel.lines ? wheel.delta * wheel_pixels_per_line : wheel.delta;
  // A NaN would pass through clamp unchanged and spoil the zoom it is multiplied into; a factor of
  // 1 leaves the zoom alone.
  if (!std::isfinite(pixels)) return 1;
  return std::exp(std::clamp(0.01f * pixels, -1.0f, 1.0f));
}

}  // namespace tervane_ui::model_view::interaction

namespace tervane_ui::model_view::viewer {

namespace {

// The length test keeps names such as "right" from counting as 'r'. The capital is found by the
// fixed ASCII distance, 'w' 119 to 'W' 87, so lower must be a lowercase letter.
bool is_key(const interaction::Key& key, char lower) {
  return key.name.size() == 1 && (key.name[0] == lower || key.name[0] == lower - ('a' - 'A'));
}

}  // namespace

// Returns whether the key was used; false lets it pass on. Escape first closes an inspection, then
// a selection, one for each press. During a capture both are skipped, so that Escape reaches
// explore_key_down and gives the pointer back.
bool Viewer::key_down(const interaction::Key& key) {
  if (!focused_) return false;
  if (!capture_) {
    if (key.name == "escape") {
      if (inspected_) {
        let_go();
        return true;
      }
      if (selection_) {
        set_selection(std::nullopt);
        return true;
      }
    }
    if ((key.name == "[" || key.name == "]") && slice_axis_ != no_axis) {
      step_layer(key.name == "[" ? -1 : 1);
      return true;
    }
  }
  if (mode_ == Mode::Orbit) {
    if (is_key(key, 'r')) {
      reset();
    } else if (key.name == "+" || key.name == "=") {
      zoom_by(interaction::zoom_in_step);
    } else if (key.name == "-") {
      zoom_by(interaction::zoom_out_step);
    } else if (key.name == "left" || key.name == "right") {
      orbit_by(key.name == "left" ? -interaction::arrow_degrees : interaction::arrow_degrees, 0);
    } else if (key.name == "up" || key.name == "down") {
      orbit_by(0, key.name == "up" ? -interaction::arrow_degrees : interaction::arrow_degrees);
    } else {
      return false;
    }
    return true;
  }
  return explore_key_down(key);
}

bool Viewer::explore_key_down(const interaction::Key& key) {
  if (!capture_) {
    if (key.name != "enter" && !key.confirm) return false;
    // Enter has no position of its own, so the capture starts at the pointer, or in the middle of
    // the picture when the window reports none.
    const auto at = window_ != nullptr ? window_->pointer() : std::nullopt;
    const auto [x, y] = at.value_or(std::pair{bounds_.left + bounds_.width * 0.5f, bounds_.top + bounds_.height * 0.5f});
    capture(x, y);
    return true;
  }
  if (key.name == "escape") {
    release_capture();
    changed();
    return true;
  }
  if (key.modifiers.any_shortcut()) {
    // Drops held movement so that the camera does not fly on during the shortcut.
    keys_.release_all();
    return false;
  }
  if (is_key(key, 'w')) {
    keys_.forward = true;
  } else if (is_key(key, 's')) {
    keys_.back = true;
  } else if (is_key(key, 'a')) {
    keys_.left = true;
  } else if (is_key(key, 'd')) {
    keys_.right = true;
  } else if (key.name == "space") {
    keys_.up = true;
  } else if (is_key(key, 'r')) {
    reset();
  } else {
    // A key without a role here still sets the descent from Shift and counts as used, so while
    // captured only keys with a shortcut modifier pass on.
    keys_.down = key.modifiers.shift;
  }
  return true;
}

bool Viewer::key_up(const interaction::Key& key) {
  if (!capture_) return false;
  if (is_key(key, 'w')) {
    keys_.forward = false;
  } else if (is_key(key, 's')) {
    keys_.back = false;
  } else if (is_key(key, 'a')) {
    keys_.left = false;
  } else if (is_key(key, 'd')) {
    keys_.right = false;
  } else if (key.name == "space") {
    keys_.up = false;
  } else {
    return false;
  }
  return true;
}

// Shift has no case in key_up, so letting go of it ends the descent here.
void Viewer::modifiers_changed(const interaction::Modifiers& modifiers) {
  if (!capture_) return;
  if (modifiers.any_shortcut()) {
    keys_.release_all();
  } else {
    keys_.down = modifiers.shift;
  }
}

bool Viewer::press(const interaction::Press& press) {
  focused_ = true;  // the element takes the keyboard focus
  if (mode_ == Mode::Explore) {
    if (!capture_) {
      capture(press.x, press.y);
    } else if (inline_ && last_request_) {
      // A captured pointer has no useful position, so the click means the crosshair: the centre of
      // the last requested picture, (200, 150) for 400 by 300.
      const auto& asked = *last_request_;
      inspect(worker::job::ScreenPoint{asked.view, asked.width, asked.height, static_cast<float>(asked.width) * 0.5f,
                                  static_cast<float>(asked.height) * 0.5f});
    }
    return true;
  }
  if ((press.modifiers.control || press.modifiers.command) && inline_ && state_.is_ready()) {
    start_selecting(press.x, press.y);
    return true;
  }
  drag_ = std::pair{press.x, press.y};
  // drag_ follows the pointer, while press_ keeps the starting point for the click test in
  // release().
  press_ = drag_;
  if (press.clicks == 2) reset();
  return true;
}

void Viewer::move(const interaction::Pointer& pointer) {
  if (mode_ == Mode::Explore || selecting_.started) return;
  if (pointer.left_held) {
    if (!drag_) return;
    const float dx = pointer.x - drag_->first;
    const float dy = pointer.y - drag_->second;
    drag_ = std::pair{pointer.x, pointer.y};
    orbit_by(interaction::drag_degrees_per_pixel * dx, interaction::drag_degrees_per_pixel * dy);
    return;
  }
  // No button is held, so a drag whose release never arrived ends here.
  drag_.reset();
  if (!inline_ || !state_.is_ready() || !bounds_.usable()) return;
  hover_point_ = std::pair{(pointer.x - bounds_.left) / bounds_.width, (pointer.y - bounds_.top) / bounds_.height};
  ask_hover();
}

void Viewer::release(const interaction::Pointer& pointer, bool inside) {
  if (selecting_.started) {
    if (inside) {
      finish_selecting(pointer.x, pointer.y);
      return;
    }
    // Let go outside the picture: the drag ends without a corner.
    selecting_ = Selecting{};
    cancel(Slot::Select);
  }
  drag_.reset();
  // Taken and cleared at once, so that no early return leaves a press for a later release to find.
  const auto pressed = std::exchange(press_, std::nullopt);
  if (!inside || !pressed || !inline_ || mode_ != Mode::Orbit || !state_.is_ready() || !bounds_.usable() ||
      !last_request_) {
    return;
  }
  if (std::abs(pointer.x - pressed->first) >= interaction::click_tolerance ||
      std::abs(pointer.y - pressed->second) >= interaction::click_tolerance) {
    return;
  }
  // Scales from the widget to the requested picture: with 400 logical pixels showing 800, an
  // offset of 100 becomes 200. That picture's own view goes along, so point and camera match.
  const auto& asked = *last_request_;
  inspect(worker::job::ScreenPoint{asked.view, asked.width, asked.height,
                              (pointer.x - bounds_.left) / bounds_.width * static_cast<float>(asked.width),
                              (pointer.y - bounds_.top) / bounds_.height * static_cast<float>(asked.height)});
}

void Viewer::leave() {
  // Cleared even when nothing is hovered yet, since a pick may still be under way.
  hover_point_.reset();
  if (!hovered_) return;
  hovered_.reset();
  tell();
}

void Viewer::wheel(const interaction::Wheel& wheel) {
  if (mode_ != Mode::Orbit) return;  // swallowed in explore mode
  zoom_by(interaction::wheel_zoom(wheel));
}

}  // namespace tervane_ui::model_view::viewer
