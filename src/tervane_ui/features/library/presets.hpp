// The library page's preset writes, as the presets tab asks for them: each request reads what
// its dialog needs in the background, opens the dialog in the request's window, and writes
// through the core when the dialog is confirmed; the dialog shows the outcome (closing on
// success) and the page then emits `changed` so the shell reads the presets again.
//
//   library.preset(preset_intent::Rename{.preset = 4}, window);
//
// `preset_failure` is the wording of every failed preset write. UI thread only.
#pragma once

#include <string>

#include "tervane_core/error.hpp"

namespace tervane_ui::features::library::presets {

// "preset-stale" when someone else changed the preset meanwhile, else
// "preset-save-failed-detail" with the error's sentence.
std::string preset_failure(const tervane_core::ServiceError& error);

}  // namespace tervane_ui::features::library::presets
