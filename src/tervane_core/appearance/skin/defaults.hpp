// The default skin the game gives a profile, read from an installed game's client jar: the
// profile id picks one of the nine default characters and its arm model (the rule is the skin
// renderer's, shared with schematic players); older jars that only hold "alex" and "steve" are
// served with those.
//
//   auto look = defaults::from_client(layout.versions() / v / (v + ".jar"), id);  // or nothing
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"

namespace tervane_core::appearance::skin::defaults {

// The jar entries tried for a profile, in order, with the model each gives.
struct Candidate {
  std::string entry;
  SkinModel model;
};
std::array<Candidate, 3> candidates(const accounts::ProfileId& id);

// The look of the first candidate that reads as a skin; nothing when the jar is missing, not a
// zip, or holds no usable candidate.
std::optional<AccountLook> from_client(const std::filesystem::path& jar, const accounts::ProfileId& id);

}  // namespace tervane_core::appearance::skin::defaults
