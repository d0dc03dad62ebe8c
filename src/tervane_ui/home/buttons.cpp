/*
 * Builds a key whose icon and click both follow from one home intent.
 */
#include "tervane_ui/home/buttons.hpp"

#include <array>

namespace tervane_ui::home::buttons {

assets::UiIcon local_action_icon(presentation::HomeIntent intent) {
  using enum assets::UiIcon;
  // Indexed by the intent's number, so the order must match HomeIntent and the value must lie in 0
  // to 6.
  static constexpr std::array icons = {Download, Plus, Play, RefreshCw, Info, X, Square};
  return icons[static_cast<std::size_t>(intent)];
}

key::KeyButton* base_button(std::string_view id, std::string_view label, presentation::HomeIntent intent,
                            const presentation::IntentHandler& handler, key::KeyFace face) {
  key::KeySpec spec(std::string{id});
  spec.label_text = std::string(label);
  spec.icon_name = local_action_icon(intent);
  spec.face_kind = face;
  spec.key_size = key::KeySize::Large;
  spec.is_disabled = !handler;
  // Captures copies, since the click runs after the caller's reference may be gone.
  if (handler) spec.click = [handler, intent] { handler(intent); };
  return new key::KeyButton(std::move(spec));
}

}  // namespace tervane_ui::home::buttons
