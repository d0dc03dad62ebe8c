// Whether a confirmation read shows the online change the wardrobe waits for. The services
// accept a change before the profile shows it, so the wardrobe stays "pending" until a read
// of the profile shows the change, judged against the profile as it was when it was accepted.
//
//   bool done = change_visible({.pending = &pending, .before = before, .fresh = fresh,
//                               .wears = Wears::Undecided, .library = library});
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tervane_core/appearance/skin/library.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_ui/wardrobe/wardrobe_action.hpp"

namespace tervane_ui::wardrobe {

// Whether the fresh profile's active skin is the library skin that was worn; undecided when the
// page could not compare the pictures.
enum class Wears : std::uint8_t { Yes, No, Undecided };

struct Confirmation {
  const WardrobeAction* pending = nullptr;  // none: nothing awaited
  bool retrying = false;                    // a cape step failed after the skin step succeeded
  const std::optional<tervane_core::appearance::skin::MojangProfile>& before;
  const tervane_core::appearance::skin::MojangProfile& fresh;
  Wears wears = Wears::Undecided;
  const std::vector<tervane_core::appearance::skin::LibrarySkin>& library;
};

bool change_visible(const Confirmation& read);

}  // namespace tervane_ui::wardrobe
