// The launch controller: readiness checks, launches and the running games.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::game {

class Launch final : public Feature {
 public:
  using Feature::Feature;

  struct PlayRequest {
    std::string game;
    std::optional<tervane_core::settings::QuickPlay> target;
  };

  // A start the shell asked for; the readiness check and the launch take it from here.
  void play(std::string game, std::optional<tervane_core::settings::QuickPlay> target) {
    plays_.push_back({std::move(game), std::move(target)});
  }
  const std::vector<PlayRequest>& plays() const { return plays_; }

 private:
  std::vector<PlayRequest> plays_;
};

}  // namespace tervane_ui::features::game
