// The Library page's controller: the games, their order and collections.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::library {

class Library final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::library
