/*
 * Parses a block state's text into an id with its properties, and picks which block the viewer
 * should emphasise. Both functions are pure and keep no state.
 */
#include "tervane_ui/schematic_studio/viewport.hpp"

#include "tervane_text/characters.hpp"

namespace tervane_ui::schematic_studio::viewport {

BlockState split_state(std::string_view text) {
  const auto open = text.find('[');
  if (open == std::string_view::npos) return {std::string(tervane_text::trim(text)), {}};
  BlockState state{std::string(tervane_text::trim(text.substr(0, open))), {}};
  std::string_view rest = text.substr(open + 1);
  while (!rest.empty() && rest.back() == ']') rest.remove_suffix(1);
  while (true) {
    // At the last piece `comma` is npos, so substr takes everything left, and the loop ends only
    // after that piece is read.
    const auto comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    if (const auto equals = piece.find('='); equals != std::string_view::npos) {
      state.properties.emplace_back(tervane_text::trim(piece.substr(0, equals)),
                                    tervane_text::trim(piece.substr(equals + 1)));
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return state;
}

Focus focus_for(const std::optional<std::string>& chosen, const std::optional<std::string>& hovered,
                bool only_chosen) {
  // Checked before the hover, so pointing at another block cannot replace the one shown alone.
  if (chosen && only_chosen) return {Focus::Mode::Hide, *chosen};
  if (hovered) return {Focus::Mode::Fade, *hovered};
  if (chosen) return {Focus::Mode::Fade, *chosen};
  return {};
}

}  // namespace tervane_ui::schematic_studio::viewport
