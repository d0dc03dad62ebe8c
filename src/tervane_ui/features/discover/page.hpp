// The Discover page's controller: catalogue search and opened projects.
#pragma once

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::discover {

class Discover final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // The remembered choices: the advanced exclusions, the source and the three flags. Applied
  // from the saved preferences at start; every change is remembered through `remembered`.
  void apply_preferences(tervane_core::settings::DiscoverPreferences preferences);
  const tervane_core::settings::DiscoverPreferences& preferences() const { return preferences_; }
  void remember(tervane_core::settings::DiscoverPreferences preferences);
  // The photosensitivity note's "don't show again".
  void dismiss_photosensitivity_warning();

  // Leaving the page ends a search locked to one game; showing it marks it seen.
  void leave_browse_context() { ++left_; }
  void shown() { ++shown_; }
  int times_left() const { return left_; }
  int times_shown() const { return shown_; }

  // The live feed's nudges: the current game changed (the installed-content snapshot is stale),
  // the installed marks may be out of date, the plug-ins changed (the filter choices).
  void forget_installed() { ++installed_forgotten_; }
  void refresh_installed() { ++installed_refreshed_; }
  void load_filters() { ++filters_loaded_; }
  int installed_forgotten() const { return installed_forgotten_; }
  int installed_refreshed() const { return installed_refreshed_; }
  int filters_loaded() const { return filters_loaded_; }

 signals:
  void remembered(const tervane_core::settings::DiscoverPreferences& preferences);

 private:
  tervane_core::settings::DiscoverPreferences preferences_;
  int left_ = 0;
  int shown_ = 0;
  int installed_forgotten_ = 0;
  int installed_refreshed_ = 0;
  int filters_loaded_ = 0;
};

}  // namespace tervane_ui::features::discover
