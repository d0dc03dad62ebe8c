// The Activity page's controller: running and finished tasks.
#pragma once

#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::activity {

class Activity final : public Feature {
 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);
};

}  // namespace tervane_ui::features::activity
