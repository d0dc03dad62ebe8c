/*
 * Carries advanced exclusions between the stored preferences and a query: fresh_query picks out
 * those the kind offers, and merge_advanced folds a query's choice back in without losing the keys
 * of other kinds.
 */
#include "tervane_ui/features/discover/queries.hpp"

#include <algorithm>

namespace tervane_ui::features::discover {

model::DiscoverQuery fresh_query(model::ProjectKind kind, const tervane_core::settings::DiscoverPreferences& preferences) {
  model::DiscoverQuery query;
  query.source = preferences.source.value_or(std::string(model::default_source));
  query.kind = kind;
  for (const auto& key : preferences.advanced_exclusions) {
    if (model::is_advanced_option(kind, key)) query.exclusions.push_back(key);
  }
  return query;
}

std::vector<std::string> merge_advanced(const std::vector<std::string>& remembered, const std::vector<std::string>& chosen,
                                        model::ProjectKind kind) {
  std::vector<std::string> out;
  for (const auto& key : remembered) {
    // If the kind offers a and b but not x, remembered {a, x} with chosen {b} drops a, keeps x and
    // ends as {b, x}.
    if (!model::is_advanced_option(kind, key) || std::ranges::find(chosen, key) != chosen.end()) out.push_back(key);
  }
  for (const auto& key : chosen) {
    if (std::ranges::find(out, key) == out.end()) out.push_back(key);
  }
  std::ranges::stable_sort(out);
  return out;
}

}  // namespace tervane_ui::features::discover
