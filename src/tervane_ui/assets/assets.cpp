/*
 * Hands out views of the icon and font files embedded in the program. An icon value is an index
 * into its path table; load then finds that path in icon_paths and takes the bytes at the same
 * position of a table filled on first use. Fonts skip icon_paths and are looked up directly, so
 * load does not know them. The path tables have to keep step with the enums in the header, and a
 * listed file that is not embedded ends the program when it is looked up.
 */
#include "tervane_ui/assets/assets.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "tervane_ui/embedded.hpp"

namespace tervane_ui::assets {

namespace {

// Listing order.
constexpr std::array<std::string_view, 32> icon_paths = {
    "icons/phosphor/house.svg",
    "icons/phosphor/books.svg",
    "icons/phosphor/compass.svg",
    "icons/phosphor/pulse.svg",
    "icons/lucide/download.svg",
    "icons/lucide/plus.svg",
    "icons/lucide/play.svg",
    "icons/lucide/refresh-cw.svg",
    "icons/lucide/info.svg",
    "icons/lucide/languages.svg",
    "icons/lucide/arrow-right.svg",
    "icons/lucide/x.svg",
    "icons/lucide/square.svg",
    "icons/lucide/star.svg",
    "icons/lucide/star-filled.svg",
    "icons/lucide/chevron-left.svg",
    "icons/lucide/search.svg",
    "icons/lucide/heart.svg",
    "icons/lucide/clock.svg",
    "icons/lucide/chevron-right.svg",
    "icons/lucide/external-link.svg",
    "icons/lucide/ellipsis.svg",
    "icons/lucide/chevrons-up-down.svg",
    "icons/lucide/chevron-down.svg",
    "icons/lucide/trash-2.svg",
    "icons/phosphor/user.svg",
    "icons/lucide/copy.svg",
    "icons/lucide/settings.svg",
    "icons/lucide/ban.svg",
    "icons/lucide/lock.svg",
    "icons/lucide/chevron-up.svg",
    "icons/lucide/maximize.svg",
};

// Indexed by the value of UiIcon, so the order must be that of the enumerators: Search is 3 and
// finds the fourth path. An entry left out would leave an empty path at the end without a compile
// error. Each path must be in icon_paths too, or load returns nothing for it.
constexpr std::array<std::string_view, 25> ui_icon_paths = {
    "icons/lucide/star.svg",          "icons/lucide/star-filled.svg",
    "icons/lucide/chevron-left.svg",  "icons/lucide/search.svg",
    "icons/lucide/play.svg",          "icons/lucide/download.svg",
    "icons/lucide/refresh-cw.svg",    "icons/lucide/info.svg",
    "icons/lucide/plus.svg",          "icons/lucide/x.svg",
    "icons/lucide/heart.svg",         "icons/lucide/clock.svg",
    "icons/lucide/chevron-right.svg", "icons/lucide/external-link.svg",
    "icons/lucide/ellipsis.svg",      "icons/lucide/chevrons-up-down.svg",
    "icons/lucide/chevron-down.svg",  "icons/lucide/trash-2.svg",
    "icons/lucide/copy.svg",          "icons/lucide/ban.svg",
    "icons/lucide/lock.svg",          "icons/lucide/chevron-up.svg",
    "icons/lucide/maximize.svg",      "icons/lucide/languages.svg",
    "icons/lucide/square.svg",
};

// Indexed by LandmarkIcon in the same way; Settings, value 5, is the one taken from the lucide
// set.
constexpr std::array<std::string_view, 6> landmark_paths = {
    "icons/phosphor/house.svg", "icons/phosphor/books.svg", "icons/phosphor/compass.svg",
    "icons/phosphor/pulse.svg", "icons/phosphor/user.svg",  "icons/lucide/settings.svg",
};

// The embedded file of a path; a missing one is a defect of the build.
std::span<const std::byte> embedded_bytes(std::string_view path) {
  for (const embedded::File& file : embedded::asset_files()) {
    if (file.path == path) return file.bytes;
  }
  // A string_view need not end in a null character, so its length is passed along with the
  // pointer.
  std::fprintf(stderr, "asset %.*s is not embedded\n", static_cast<int>(path.size()), path.data());
  std::abort();
}

// The icons' bytes in listing order, looked up once.
const std::array<std::span<const std::byte>, icon_paths.size()>& icon_bytes() {
  // A local static is initialised once, even when several threads arrive together. All 32 icons
  // are looked up then, so one missing file aborts on the first load of any listed icon.
  static const auto bytes = [] {
    std::array<std::span<const std::byte>, icon_paths.size()> all;
    for (std::size_t i = 0; i < icon_paths.size(); ++i) all[i] = embedded_bytes(icon_paths[i]);
    return all;
  }();
  return bytes;
}

}  // namespace

// The index is not checked: the value must be a declared enumerator.
std::string_view path(UiIcon icon) { return ui_icon_paths[static_cast<std::size_t>(icon)]; }
std::string_view path(LandmarkIcon icon) { return landmark_paths[static_cast<std::size_t>(icon)]; }

std::vector<std::string_view> Assets::list(std::string_view prefix) {
  std::vector<std::string_view> paths;
  // An empty prefix matches every path.
  for (std::string_view p : icon_paths) {
    if (p.starts_with(prefix)) paths.push_back(p);
  }
  return paths;
}

std::optional<std::span<const std::byte>> Assets::load(std::string_view path) {
  // The position found is also the index of the bytes: "icons/lucide/x.svg" stands at 11 in both
  // arrays.
  auto it = std::find(icon_paths.begin(), icon_paths.end(), path);
  if (it == icon_paths.end()) return std::nullopt;
  return icon_bytes()[static_cast<std::size_t>(it - icon_paths.begin())];
}

std::vector<Face> ui_faces() {
  // The last field repeats the file name without "fonts/", because the registration from a folder
  // opens the files by it. That registration also compares fontconfig's count with the length of
  // this list, so a new face has to be added to the folder as well.
  return {
      {"Space Grotesk", "Light", embedded_bytes("fonts/SpaceGrotesk-Light.ttf"), "SpaceGrotesk-Light.ttf"},
      {"Space Grotesk", "Regular", embedded_bytes("fonts/SpaceGrotesk-Regular.ttf"), "SpaceGrotesk-Regular.ttf"},
      {"Space Grotesk", "Medium", embedded_bytes("fonts/SpaceGrotesk-Medium.ttf"), "SpaceGrotesk-Medium.ttf"},
      {"Space Grotesk", "Bold", embedded_bytes("fonts/SpaceGrotesk-Bold.ttf"), "SpaceGrotesk-Bold.ttf"},
      {"JetBrains Mono", "Regular", embedded_bytes("fonts/JetBrainsMono-Regular.ttf"), "JetBrainsMono-Regular.ttf"},
      {"JetBrains Mono", "Medium", embedded_bytes("fonts/JetBrainsMono-Medium.ttf"), "JetBrainsMono-Medium.ttf"},
      {"DSEG7 Classic", "Regular", embedded_bytes("fonts/DSEG7Classic-Regular.otf"), "DSEG7Classic-Regular.otf"},
  };
}

// An empty list makes register_fonts return no PixelFace without logging an error.
std::vector<Face> pixel_faces() { return {}; }

}  // namespace tervane_ui::assets
