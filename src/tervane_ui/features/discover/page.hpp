// The Discover page's controller: catalogue search and opened projects.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::discover {

class Discover final : public Feature {
 public:
  using Feature::Feature;

  // Leaving the page ends a search locked to one game; showing it marks it seen.
  void leave_browse_context() { ++left_; }
  void shown() { ++shown_; }
  int times_left() const { return left_; }
  int times_shown() const { return shown_; }

 private:
  int left_ = 0;
  int shown_ = 0;
};

}  // namespace tervane_ui::features::discover
