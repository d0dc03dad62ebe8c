// What the two stages of a wardrobe listing read on the worker pool, before the page words
// their failures on the UI thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/appearance/skin/library.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/error.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"

namespace tervane_ui::features::accounts {

struct Accounts::ListingRead {
  tervane_core::Result<std::vector<tervane_core::appearance::skin::LibrarySkin>> library;
  std::optional<tervane_core::Result<tervane_core::appearance::skin::MojangProfile>> profile;
  std::optional<tervane_core::ServiceError> stale;
};

struct Accounts::PicturesRead {
  std::vector<std::pair<std::string, tervane_core::appearance::skin::AccountLook>> skins;
  std::optional<std::vector<std::pair<std::string, tervane_core::appearance::skin::Pixels>>> capes;
  std::optional<std::set<std::string>> worn;
};

}  // namespace tervane_ui::features::accounts
