/*
 * Turns environment text into the start-up switches and the window size they lead to. Reading goes
 * through one lookup helper, and a size text is cut in two and each half parsed as a number. A
 * size that is malformed or too small counts as not given, so the next choice in line decides.
 */
#include "tervane_app/switches.hpp"

#include <charconv>
#include <cmath>

#include "tervane_app/backend.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/platform/platform.hpp"

namespace tervane_app {
namespace {

// A whole text as a decimal number: an optional sign, digits with an optional point and
// exponent, or the words for infinity and not-a-number (which the caller refuses).
std::optional<float> number(std::string_view text) {
  text = tervane_text::trim(text);
  // from_chars takes a minus but no plus, so the plus is dropped here. A second sign is refused,
  // as "+-5" would otherwise read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Parsing must reach the end of the text, which is what refuses "800px".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowSize> review_size(std::string_view text) {
  text = tervane_text::trim(text);
  const auto split = text.find_first_of("xX");
  if (split == std::string_view::npos) return std::nullopt;
  auto width = number(text.substr(0, split));
  auto height = number(text.substr(split + 1));
  // The minimum check below would let both through: infinity is large enough, and every "less
  // than" with not-a-number is false.
  if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height)) return std::nullopt;
  if (*width < minimum_window_size.width || *height < minimum_window_size.height) return std::nullopt;
  return WindowSize{*width, *height};
}

Switches read_switches(const tervane_core::platform::Environment& environment) {
  auto value = [&](std::string_view name) { return backend::read(environment, name); };
  Switches switches;
  if (auto size = value("TERVANE_REVIEW_SIZE")) switches.size = review_size(*size);
  switches.minimum = value("TERVANE_REVIEW_MIN") == "1";
  switches.still = value("TERVANE_REVIEW_STILL") == "1";
  switches.appearance = tervane_ui::platform::review_appearance_of(value("TERVANE_REVIEW_APPEARANCE"));
  switches.page = live::switches::read(environment);
  return switches;
}

std::optional<WindowSize> review_size_hint(const Switches& switches) {
  // With "700x600" and the minimum switch both set, the size is empty by now and the result is 720
  // x 480.
  if (switches.size) return switches.size;
  if (switches.minimum) return minimum_window_size;
  return std::nullopt;
}

WindowSize start_size(const Switches& switches) { return review_size_hint(switches).value_or(default_window_size); }

}  // namespace tervane_app
