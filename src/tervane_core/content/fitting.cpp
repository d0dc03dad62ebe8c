/*
 * Decides whether a catalogue version suits a game and picks the best one from a list.
 * pick_version filters with fits, which takes the loader's listed name from loader_name and skips
 * the loader check when there is none.
 */
#include "tervane_core/content/fitting.hpp"

#include <algorithm>

#include "tervane_text/characters.hpp"

namespace tervane_core::content {

std::optional<std::string_view> loader_name(Loader loader) noexcept {
  switch (loader) {
    case Loader::Fabric: return "fabric";
    case Loader::Forge: return "forge";
    case Loader::NeoForge: return "neoforge";
    case Loader::Quilt: return "quilt";
    case Loader::Vanilla: break;
  }
  return std::nullopt;
}

bool fits(const Version& version, ProjectKind kind, std::string_view game_version, Loader loader) {
  if (std::ranges::find(version.game_versions, game_version) == version.game_versions.end()) return false;
  const auto name = loader_name(loader);
  if (kind != ProjectKind::mod || !name) return true;
  return std::ranges::any_of(version.loaders, [&](const std::string& listed) {
    return tervane_text::equals_ignoring_ascii_case(listed, *name);
  });
}

const Version* pick_version(std::span<const Version> versions, ProjectKind kind, std::string_view game_version,
                            Loader loader) {
  // Points into the caller's span, so the result is valid no longer than those versions are. Dates
  // compare as text, which follows time only while they share one format, such as
  // "2024-05-01T00:00:00Z".
  const Version* best = nullptr;
  for (const auto& version : versions) {
    if (!fits(version, kind, game_version, loader)) continue;
    // `>=` on ties: the later version in the list wins.
    if (best == nullptr || version.channel > best->channel ||
        (version.channel == best->channel && version.published >= best->published))
      best = &version;
  }
  return best;
}

}  // namespace tervane_core::content
