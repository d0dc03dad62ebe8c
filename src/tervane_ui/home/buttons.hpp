// The home page's keys: each sends one home intent and shows the icon of that intent.
#pragma once

#include <string_view>

#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/key/key.hpp"

namespace tervane_ui::home::buttons {

// download, plus, play, refresh-cw, info, x, square: numbered like the intents.
assets::UiIcon local_action_icon(presentation::HomeIntent intent);

// A key with that id and label; a click sends `intent` to the handler. Disabled without one.
key::KeyButton* base_button(std::string_view id, std::string_view label, presentation::HomeIntent intent,
                            const presentation::IntentHandler& handler, key::KeyFace face = key::KeyFace::White);

}  // namespace tervane_ui::home::buttons
