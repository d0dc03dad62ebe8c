// The Settings page's controller: launcher and game defaults.
#pragma once

#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::settings {

class Settings final : public Feature {
 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // The page's data is read again on every visit of the Settings tab.
  void load() { ++loads_; }
  int loads() const { return loads_; }

 private:
  int loads_ = 0;
};

}  // namespace tervane_ui::features::settings
