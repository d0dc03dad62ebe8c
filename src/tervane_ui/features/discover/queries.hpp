// The Discover page's starting query and the remembered exclusions: what survives a restart
// comes from the preferences, everything else starts anew.
//
//   auto query = fresh_query(ProjectKind::shader, preferences);
//   preferences.advanced_exclusions = merge_advanced(preferences.advanced_exclusions, query.exclusions, query.kind);
#pragma once

#include <string>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/discover/model/query.hpp"

namespace tervane_ui::features::discover {

// The remembered source (else Modrinth) and the remembered exclusions the kind offers.
model::DiscoverQuery fresh_query(model::ProjectKind kind, const tervane_core::settings::DiscoverPreferences& preferences);
// The kind's remembered exclusions become exactly `chosen`; other kinds' stay; sorted by bytes.
std::vector<std::string> merge_advanced(const std::vector<std::string>& remembered, const std::vector<std::string>& chosen,
                                        model::ProjectKind kind);

}  // namespace tervane_ui::features::discover
