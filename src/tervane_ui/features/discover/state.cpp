/*
 * Answers questions about the Discover state by looking games up in cards by id on each call, so
 * nothing has to be kept in step when the library changes. Both discover_kinds and provided go
 * through browse_card, so the tabs and the dictated filters follow the same game.
 */
#include "tervane_ui/features/discover/state.hpp"

#include <algorithm>

#include "tervane_core/content/intent.hpp"

namespace tervane_ui::features::discover {

// The result points into cards and must not be kept across a change to that vector.
const live::LibraryCard* DiscoverState::current_card() const {
  if (!current_game) return nullptr;
  auto at = std::ranges::find(cards, *current_game, &live::LibraryCard::id);
  return at == cards.end() ? nullptr : &*at;
}

const live::LibraryCard* DiscoverState::browse_card() const {
  if (!browse_game) return nullptr;
  auto at = std::ranges::find(cards, *browse_game, &live::LibraryCard::id);
  return at == cards.end() ? nullptr : &*at;
}

std::vector<ProjectKind> DiscoverState::discover_kinds() const {
  const auto* card = browse_card();
  if (!card) return {ProjectKind::modpack, ProjectKind::mod, ProjectKind::resource_pack, ProjectKind::shader};
  std::vector<ProjectKind> out;
  if (card->loader != tervane_core::instances::Loader::Vanilla) out.push_back(ProjectKind::mod);
  out.push_back(ProjectKind::resource_pack);
  out.push_back(ProjectKind::shader);
  return out;
}

model::Provided DiscoverState::provided() const {
  const auto* card = browse_card();
  if (!card) return {};
  return model::Provided::for_game(query.kind, card->game_version, card->loader);
}

std::vector<std::string> DiscoverState::installed_projects() const {
  std::vector<std::string> out;
  for (const auto& card : cards) {
    if (!card.source_project) continue;
    auto origin = tervane_core::content::ProjectOrigin::parse(*card.source_project);
    // Only the id is returned, so the source must be compared first: ids of another source would
    // mean nothing to this query.
    if (origin.source == query.source) out.push_back(std::move(origin.project_id));
  }
  return out;
}

}  // namespace tervane_ui::features::discover
