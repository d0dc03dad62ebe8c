// What the wardrobe asks the page to do: one of fifteen changes of the skin library or of the
// account's look. The wardrobe never runs them; the page does and reports the end back.
// `Wear`, `ResetSkin`, `Cape`, `WearDraft` and `ApplyCurrent` are the online changes: on a
// Microsoft account they change the game profile and wait for a confirmation read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/appearance/skin/library.hpp"

namespace tervane_ui::wardrobe {

using tervane_core::appearance::skin::PairedCape;
using tervane_core::appearance::skin::SkinModel;

namespace action {

struct Reload {
  bool operator==(const Reload&) const = default;
};
struct Import {
  std::vector<std::filesystem::path> paths;
  bool operator==(const Import&) const = default;
};
struct SaveCurrent {
  bool operator==(const SaveCurrent&) const = default;
};
struct Wear {
  std::string id;
  bool operator==(const Wear&) const = default;
};
struct ResetSkin {
  bool operator==(const ResetSkin&) const = default;
};
// No id: hide the cape.
struct Cape {
  std::optional<std::string> id;
  bool operator==(const Cape&) const = default;
};
struct SetModel {
  std::string id;
  SkinModel model = SkinModel::Wide;
  bool operator==(const SetModel&) const = default;
};
// Every library id, in the new order.
struct Reorder {
  std::vector<std::string> ids;
  bool operator==(const Reorder&) const = default;
};
struct Remove {
  std::string id;
  bool operator==(const Remove&) const = default;
};
struct Rename {
  std::string id;
  std::string name;
  bool operator==(const Rename&) const = default;
};
struct ReplaceTexture {
  std::string id;
  std::filesystem::path path;
  bool operator==(const ReplaceTexture&) const = default;
};
struct SetLibraryCape {
  std::string id;
  PairedCape cape;
  bool operator==(const SetLibraryCape&) const = default;
};
struct SaveDraft {
  std::string id;
  SkinModel model = SkinModel::Wide;
  PairedCape cape;
  std::optional<std::filesystem::path> texture;
  bool operator==(const SaveDraft&) const = default;
};
struct WearDraft {
  std::string id;
  SkinModel model = SkinModel::Wide;
  PairedCape cape;
  std::optional<std::filesystem::path> texture;
  bool operator==(const WearDraft&) const = default;
};
struct ApplyCurrent {
  SkinModel model = SkinModel::Wide;
  bool model_changed = false;
  bool cape_changed = false;
  PairedCape cape;
  std::optional<std::filesystem::path> texture;
  bool operator==(const ApplyCurrent&) const = default;
};

}  // namespace action

using WardrobeAction =
    std::variant<action::Reload, action::Import, action::SaveCurrent, action::Wear, action::ResetSkin, action::Cape,
                 action::SetModel, action::Reorder, action::Remove, action::Rename, action::ReplaceTexture,
                 action::SetLibraryCape, action::SaveDraft, action::WearDraft, action::ApplyCurrent>;

// Whether the action changes a Microsoft account's game profile.
inline bool online_change(const WardrobeAction& action) {
  return std::holds_alternative<action::Wear>(action) || std::holds_alternative<action::ResetSkin>(action) ||
         std::holds_alternative<action::Cape>(action) || std::holds_alternative<action::WearDraft>(action) ||
         std::holds_alternative<action::ApplyCurrent>(action);
}

}  // namespace tervane_ui::wardrobe
