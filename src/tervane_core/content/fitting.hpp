// Which catalogue version may go into a game, and which one an install takes when the caller
// names none. Every list of fitting versions (installs, updates, the dependency report, version
// lists) asks these, so what one shows as fitting another accepts.
//
//   if (!fits(version, ProjectKind::mod, record.game_version, record.loader)) return no_fit();
//   const Version* best = pick_version(versions, kind, record.game_version, record.loader);
#pragma once

#include <span>
#include <string_view>

#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/instance_record.hpp"

namespace tervane_core::content {

using instances::Loader;

// The loader's name as catalogues list it ("fabric", "forge", "neoforge", "quilt"); none for vanilla.
std::optional<std::string_view> loader_name(Loader loader) noexcept;

// The game version must be listed exactly; a mod for a game with a loader must also list the
// loader (ASCII case folded). Other kinds and vanilla games ignore the loaders.
bool fits(const Version& version, ProjectKind kind, std::string_view game_version, Loader loader);

// The best fitting version: highest channel, then greatest `published` text, then the later
// one in the list; null when none fits.
const Version* pick_version(std::span<const Version> versions, ProjectKind kind, std::string_view game_version,
                            Loader loader);

}  // namespace tervane_core::content
