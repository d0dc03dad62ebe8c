// The Accounts page's controller: the signed-in and offline accounts.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::accounts {

class Accounts final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::accounts
