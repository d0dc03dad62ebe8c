// The disclaimer ("terms") as a dialog of the main window. The first-run form carries the
// agree and quit answers, shows the agree note and can be left only through those two keys;
// the read-only form (from the settings page) has one "Got it" key and closes the usual ways.
//
//   terms::show(terms::Answers{.agree = [..] { ... }, .quit = [..] { ... }}, window, site);
//   terms::show(std::nullopt, window, site);   // read-only
//
// UI thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_ui/kit/style.hpp"

class QWidget;

namespace tervane_ui::terms {

inline constexpr int width_px = 520;

// The five points, in the order they are shown.
inline constexpr std::array<std::string_view, 5> point_ids{"terms-unofficial", "terms-no-hosting", "terms-genuine",
                                                           "terms-third-party", "terms-no-warranty"};

// The game maker's web site, where the EULA key leads ("/eula").
inline constexpr std::string_view game_site = "https://www.minecraft.net";

struct Answers {
  std::function<void()> agree;
  std::function<void()> quit;
};

// The EULA page on the game maker's site.
std::string eula_address(std::string_view site);

// One point: its marker and its Markdown text ("terms-point-<index>").
QWidget* item(std::size_t index, std::string_view text, const kit::Body& colors);

// Opens the dialog over `window`; answers the panel, or null without an overlay root.
QWidget* show(std::optional<Answers> answers, QWidget* window, std::string_view site);

}  // namespace tervane_ui::terms
