// The Activity page's controller: running and finished tasks.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::activity {

class Activity final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::activity
