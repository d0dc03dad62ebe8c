// The Settings page's controller: launcher and game defaults.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::settings {

class Settings final : public Feature {
 public:
  using Feature::Feature;

  // The page's data is read again on every visit of the Settings tab.
  void load() { ++loads_; }
  int loads() const { return loads_; }

 private:
  int loads_ = 0;
};

}  // namespace tervane_ui::features::settings
