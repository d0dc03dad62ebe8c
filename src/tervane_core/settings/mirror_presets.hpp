// Built-in mirror presets: rule sets the user adds to their mirror rules in one step.
//
// `Game` mirrors the game maker's hosts and the loaders, `Content` the Modrinth and CurseForge
// hosts, `Maven` Maven Central. The rules of `Content` are fallback rules: whatever the
// download order, the download chain puts them after the official source. Every address comes
// from the `Endpoints` record, so the prefixes match what the rest of the system fetches.
//
//   auto rules = merge(MirrorPreset::Game, settings.mirrors, endpoints);
//   bool added = rules == settings.mirrors;
#pragma once

#include <cstdint>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/settings/launcher_settings.hpp"

namespace tervane_core::settings {

enum class MirrorPreset : std::uint8_t { Game, Content, Maven };

// The preset's rules in their fixed order.
std::vector<MirrorRule> rules(MirrorPreset preset, const Endpoints& endpoints);

// `current` with every preset rule appended that it does not already hold (both prefixes
// compared exactly).
std::vector<MirrorRule> merge(MirrorPreset preset, std::vector<MirrorRule> current, const Endpoints& endpoints);

// Whether `rule` is one of the `Content` rules, trailing "/" on either prefix ignored.
bool is_fallback_rule(const MirrorRule& rule, const Endpoints& endpoints);

}  // namespace tervane_core::settings
