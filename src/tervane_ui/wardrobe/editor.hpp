// The skin editor's state as the wardrobe keeps it: what is edited (a library skin, or the
// account's own look), the values it opened with and the values the user chose, and the
// preview texture of a chosen replacement picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tervane_core/appearance/skin/library.hpp"
#include "tervane_ui/skin_view/look.hpp"

namespace tervane_ui::wardrobe {

struct Values {
  std::optional<std::filesystem::path> texture;  // a replacement picture file
  tervane_core::appearance::skin::PairedCape cape;
  tervane_core::appearance::skin::SkinModel model = tervane_core::appearance::skin::SkinModel::Wide;
  bool operator==(const Values&) const = default;
};

struct Editor {
  std::optional<std::string> skin;  // none: the account's own look
  Values initial;
  Values chosen;
  skin_view::Texture preview;

  bool changed() const { return chosen != initial; }
};

}  // namespace tervane_ui::wardrobe
