// The launch controller: readiness checks, launches and the running games.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::game {

class Launch final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::game
