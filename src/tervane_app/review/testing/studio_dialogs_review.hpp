// The studio's form dialogs for the review tool: convert (with a loss report), metadata, pack
// path and PNG export, each idle, busy and failed, over a plain window with an overlay root.
#pragma once

#include <filesystem>
#include <string>

namespace tervane_app::review {

// Writes {tone}-dialog-{convert,metadata,pack-path,png}-{idle,busy,failed}.png.
bool write_studio_dialogs(const std::filesystem::path& out, const std::string& tone);

}  // namespace tervane_app::review
