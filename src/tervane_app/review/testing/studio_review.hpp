// The studio window for the review tool: a few fixture schematics over a scripted back end, the
// real viewer drawing the open one on the GPU (llvmpipe here).
#pragma once

#include <filesystem>
#include <string>

namespace tervane_app::review {

// Writes {tone}-studio-info.png, -switcher.png, -menu.png, -compat.png (the header with its
// compatibility warning), -sources.png and -sources-menu.png (the resource sources and Add…).
bool write_studio(const std::filesystem::path& out, const std::string& tone);

}  // namespace tervane_app::review
