// The Library page's controller: the games, their order and collections.
#pragma once

#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::library {

class Library final : public Feature {
 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);
};

}  // namespace tervane_ui::features::library
