// The icons and typefaces built into the program, so the UI looks the same on every machine.
//
//   auto svg = Assets::load(path(UiIcon::Search));   // bytes of an SVG drawn in currentColor
//   for (auto p : Assets::list("icons/phosphor/")) ...
//   auto pixel = register_fonts();                    // at start-up, before the first window
//
// Icon paths are "icons/<set>/<name>.svg": the lucide set (24 units, stroked) and the phosphor
// set (256 units, filled). Plain C++ except `register_fonts` (fonts.hpp), which needs Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tervane_ui::assets {

// General-purpose icons.
enum class UiIcon : std::uint8_t {
  Star,
  StarFilled,
  ChevronLeft,
  Search,
  Play,
  Download,
  RefreshCw,
  Info,
  Plus,
  X,
  Heart,
  Clock,
  ChevronRight,
  ExternalLink,
  Ellipsis,
  ChevronsUpDown,
  ChevronDown,
  Trash2,
  Copy,
  Ban,
  Lock,
  ChevronUp,
  Maximize,
  Languages,
  Square,
};

// The icons of the main window's places, in the order of the main routes.
enum class LandmarkIcon : std::uint8_t { Home, Library, Discover, Activity, Accounts, Settings };

std::string_view path(UiIcon icon);
std::string_view path(LandmarkIcon icon);

struct Assets {
  // The embedded icon paths that begin with `prefix`, in their fixed order.
  static std::vector<std::string_view> list(std::string_view prefix);
  // The bytes of an embedded icon (no copy); none for any other path. Exact, case-sensitive.
  static std::optional<std::span<const std::byte>> load(std::string_view path);
};

// One embedded typeface file.
struct Face {
  std::string_view family;
  std::string_view style;
  std::span<const std::byte> bytes;
  std::string_view file;  // its file's name, as it lies in the fonts folder beside the program
};

// The UI faces in registration order: Space Grotesk (Light, Regular, Medium, Bold), JetBrains
// Mono (Regular, Medium), DSEG7 Classic.
std::vector<Face> ui_faces();
// The pixel faces ("Monocraft"); not available to this build, so empty, and the message-of-the-day
// line draws in the monospace family.
std::vector<Face> pixel_faces();

}  // namespace tervane_ui::assets
