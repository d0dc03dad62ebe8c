#include "tervane_ui/features/discover/page.hpp"

#include <utility>

namespace tervane_ui::features::discover {

void Discover::apply_preferences(tervane_core::settings::DiscoverPreferences preferences) {
  preferences_ = std::move(preferences);
}

void Discover::remember(tervane_core::settings::DiscoverPreferences preferences) {
  preferences_ = std::move(preferences);
  emit remembered(preferences_);
}

void Discover::dismiss_photosensitivity_warning() {
  auto next = preferences_;
  next.photosensitivity_warning_dismissed = true;
  remember(std::move(next));
}

}  // namespace tervane_ui::features::discover
