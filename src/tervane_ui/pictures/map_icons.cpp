/*
 * Finds, decodes or draws the map's icon pictures and keeps what it makes for the life of the
 * process. An icon with a picture goes from its key to an embedded PNG, handed out encoded or
 * decoded to RGBA; a pin is drawn from a distance formula in the colour asked for. Three
 * process-wide caches, each with its own lock, let threads that ask for the same thing share one
 * immutable object.
 */
#include "tervane_ui/pictures/map_icons.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "tervane_image/png.hpp"
#include "tervane_ui/embedded.hpp"

namespace tervane_ui::pictures {
namespace {

using tervane_plugin_api::map::key;

constexpr std::uint32_t pin_side = 24;

// Relies on the enum's order: the pins are the values from Waypoint on, so an icon with a picture
// has to stand before it.
bool is_pin(MapIcon icon) { return icon >= MapIcon::Waypoint; }

// The picture an icon shows: the portal in the nether shares the ruined portal's, both fossils
// share one.
std::optional<std::string> picture_file(MapIcon icon) {
  if (is_pin(icon)) return std::nullopt;
  if (icon == MapIcon::RuinedPortalNether) icon = MapIcon::RuinedPortal;
  if (icon == MapIcon::NetherFossil) icon = MapIcon::Fossil;
  return fmt::format("{}.png", key(icon));
}

// Empty both for a pin and for an icon whose file is not embedded; map_icon_pixels answers either
// with the disc.
std::span<const std::byte> picture_bytes(MapIcon icon) {
  auto file = picture_file(icon);
  if (!file) return {};
  for (const embedded::File& embedded : embedded::map_icon_files()) {
    if (embedded.path == *file) return embedded.bytes;
  }
  return {};
}

// Each cache: entries are appended, never removed; the lock is held while a missing one is made.
template <class Key, class Value>
struct Cache {
  std::mutex lock;
  std::vector<std::pair<Key, std::shared_ptr<const Value>>> entries;

  // Making the value under the lock lets a second caller for the same key wait and then share the
  // first one's object. The mutex is not recursive, so `make` must not ask the same cache again.
  template <class Make>
  std::shared_ptr<const Value> get(const Key& wanted, Make make) {
    std::lock_guard guard(lock);
    for (const auto& [k, value] : entries) {
      if (k == wanted) return value;
    }
    std::shared_ptr<const Value> made = make();
    entries.emplace_back(wanted, made);
    return made;
  }
};

// Caps the top only, so `value` must not be negative; the callers blend with weights from 0 to 1.
std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::min(255.0, std::round(value))); }

// 24 x 24 pixels, one colour, alpha from the distance to the centre (opaque within 8, gone at 9).
std::shared_ptr<const Pixels> fallback_disc(MapIcon icon) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t{pin_side} * pin_side * 4);
  for (std::uint32_t y = 0; y < pin_side; ++y) {
    for (std::uint32_t x = 0; x < pin_side; ++x) {
      double d = std::hypot(x - 11.5, y - 11.5);
      // A soft edge one pixel wide: pixel (20, 11) lies 8.51 from the centre, which leaves 0.485
      // of 255, cut to 123.
      auto alpha = static_cast<std::uint8_t>(std::clamp(9.0 - d, 0.0, 1.0) * 255.0);
      rgba.insert(rgba.end(), {0xE8, 0x6A, 0x2E, alpha});
    }
  }
  return std::make_shared<const Pixels>(Pixels{
      std::string(key(icon)), std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), pin_side, pin_side});
}

// Signed distance from the pixel centre (X, Y from the picture's centre) to the pin's shape.
double pin_distance(MapIcon icon, double x, double y) {
  constexpr double root2 = 1.4142135;
  switch (icon) {
    case MapIcon::Waypoint: return std::hypot(x, y) - 7.5;
    // Two diagonal bars: |x - y| / root2 is the distance to one diagonal, 1.8 half a bar's width.
    // The inner max cuts each bar to a 15-pixel square, the outer min joins them.
    case MapIcon::Death: {
      double edge = std::max(std::abs(x), std::abs(y)) - 7.5;
      return std::min(std::max(std::abs(x - y) / root2 - 1.8, edge), std::max(std::abs(x + y) / root2 - 1.8, edge));
    }
    case MapIcon::Marker: return (std::abs(x) + std::abs(y)) / root2 - 7.5;
    default: return std::abs(std::hypot(x, y) - 6.0) - 1.5;  // player: a ring
  }
}

std::shared_ptr<const Pixels> draw_pin(MapIcon icon, Rgb colour) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t{pin_side} * pin_side * 4);
  for (std::uint32_t row = 0; row < pin_side; ++row) {
    for (std::uint32_t column = 0; column < pin_side; ++column) {
      double d = pin_distance(icon, column - 11.5, row - 11.5);
      double fill = std::clamp(0.5 - d, 0.0, 1.0);
      // The same shape grown by 2 pixels, so its coverage is never less than the fill's.
      double outline = std::clamp(0.5 - (d - 2.0), 0.0, 1.0);
      double a = std::max(fill, outline);
      // Share of the pin's colour against the dark 24, set to 0 where nothing is drawn to avoid
      // dividing by zero. At d = 0 the fill is 0.5 and the outline 1, so a red of 255 becomes
      // 139.5, stored as 140.
      double t = a > 0 ? fill / a : 0.0;
      for (std::uint8_t c : colour) rgba.push_back(channel(t * c + (1 - t) * 24));
      rgba.push_back(channel(a * 255));
    }
  }
  return std::make_shared<const Pixels>(
      Pixels{fmt::format("{}-{:02x}{:02x}{:02x}", key(icon), colour[0], colour[1], colour[2]),
             std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), pin_side, pin_side});
}

Cache<MapIcon, EncodedPicture>& icon_images() {
  static Cache<MapIcon, EncodedPicture> cache;
  return cache;
}

// Keyed by the icon asked for, not by its file, so icons sharing a picture keep their own names.
Cache<MapIcon, Pixels>& icon_pixels() {
  static Cache<MapIcon, Pixels> cache;
  return cache;
}

Cache<std::pair<MapIcon, Rgb>, Pixels>& marker_pixels() {
  static Cache<std::pair<MapIcon, Rgb>, Pixels> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const EncodedPicture> map_icon_image(MapIcon icon) {
  if (is_pin(icon)) return nullptr;  // nothing stored for a pin
  return icon_images().get(icon, [icon] {
    auto bytes = picture_bytes(icon);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return std::make_shared<const EncodedPicture>(EncodedPicture{{data, data + bytes.size()}});
  });
}

std::shared_ptr<const Pixels> map_icon_pixels(MapIcon icon) {
  return icon_pixels().get(icon, [icon]() -> std::shared_ptr<const Pixels> {
    auto bytes = picture_bytes(icon);
    if (bytes.empty()) return fallback_disc(icon);
    std::span<const std::uint8_t> png(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto decoded = tervane_image::decode_png_rgba(png, {.pixel_budget = 1u << 20});
    // The disc is cached like a decoded picture, so a PNG that fails is not tried again.
    if (!decoded) return fallback_disc(icon);
    return std::make_shared<const Pixels>(
        Pixels{std::string(key(icon)), std::make_shared<const std::vector<std::uint8_t>>(std::move(decoded->pixels)),
               decoded->width, decoded->height});
  });
}

std::shared_ptr<const Pixels> map_icon_marker(MapIcon icon, Rgb colour) {
  if (!is_pin(icon)) return map_icon_pixels(icon);
  return marker_pixels().get({icon, colour}, [icon, colour] { return draw_pin(icon, colour); });
}

}  // namespace tervane_ui::pictures
