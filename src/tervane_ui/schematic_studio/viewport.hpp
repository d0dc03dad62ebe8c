// The studio's side of the 3D viewer: the parsed form of a block state's text and the focus the
// materials choose (hide everything but the chosen block, or fade all but the hovered or chosen
// one).
//
//   auto [id, properties] = split_state("minecraft:oak_stairs[facing=north, half = bottom]");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_ui::schematic_studio::viewport {

struct BlockState {
  std::string id;
  std::vector<std::pair<std::string, std::string>> properties;  // in written order
  friend bool operator==(const BlockState&, const BlockState&) = default;
};

// Never fails: pieces without '=' are skipped, text without '[' is a bare id.
BlockState split_state(std::string_view text);

struct Focus {
  enum class Mode : std::uint8_t { None, Fade, Hide };
  Mode mode = Mode::None;
  std::string block;
  friend bool operator==(const Focus&, const Focus&) = default;
};

// The chosen block alone while `only_chosen`; else the hovered block, else the chosen one, faded.
Focus focus_for(const std::optional<std::string>& chosen, const std::optional<std::string>& hovered,
                bool only_chosen);

}  // namespace tervane_ui::schematic_studio::viewport
