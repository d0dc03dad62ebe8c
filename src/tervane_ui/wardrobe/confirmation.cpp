/*
 * Picks a test by the kind of action awaited and applies it to the profile read. Skin questions
 * compare the active skins of the earlier and the fresh profile, while cape questions look at the
 * fresh profile alone. Where the page has compared the pictures, its verdict decides for a worn
 * library skin. Nothing is kept between calls.
 */
#include "tervane_ui/wardrobe/confirmation.hpp"

#include <algorithm>

namespace tervane_ui::wardrobe {
namespace {

using tervane_core::appearance::skin::MojangProfile;
using tervane_core::appearance::skin::MojangSkin;

// One present and one absent count as different.
bool skin_changed(const std::optional<MojangProfile>& before, const MojangProfile& fresh) {
  const MojangSkin* now = fresh.active_skin();
  const MojangSkin* then = before ? before->active_skin() : nullptr;
  // Two absent skins count as unchanged. Past this line both pointers are set, which the
  // comparison below needs.
  if (now == nullptr || then == nullptr) return (now == nullptr) != (then == nullptr);
  return *now != *then;
}

bool cape_shown(const MojangProfile& fresh, const std::optional<std::string>& id) {
  const auto* cape = fresh.active_cape();
  // No id means the cape was taken off, so only a profile without an active cape will do.
  if (!id) return cape == nullptr;
  return cape != nullptr && cape->id == *id;
}

// A new active skin of the asked model.
bool new_skin_of(const Confirmation& read, SkinModel model) {
  const MojangSkin* now = read.fresh.active_skin();
  return now != nullptr && now->variant == model && skin_changed(read.before, read.fresh);
}

}  // namespace

bool change_visible(const Confirmation& read) {
  // This comes first because the action's cape part did not go through; testing for it would wait
  // on a cape that was refused.
  if (read.retrying) return skin_changed(read.before, read.fresh);
  if (read.pending == nullptr) return true;
  const WardrobeAction& pending = *read.pending;
  if (const auto* wear = std::get_if<action::Wear>(&pending)) {
    if (read.wears != Wears::Undecided) return read.wears == Wears::Yes;
    const auto skin = std::ranges::find(read.library, wear->id, &tervane_core::appearance::skin::LibrarySkin::id);
    // Without the library entry the expected model is unknown, so the change cannot be confirmed.
    if (skin == read.library.end()) return false;
    return new_skin_of(read, skin->model);
  }
  if (std::holds_alternative<action::ResetSkin>(pending)) return read.fresh.active_skin() == nullptr;
  if (const auto* cape = std::get_if<action::Cape>(&pending)) return cape_shown(read.fresh, cape->id);
  if (const auto* draft = std::get_if<action::WearDraft>(&pending)) {
    // With no replacement picture the verdict must be Yes; Undecided keeps the change pending.
    if (!draft->texture) return read.wears == Wears::Yes;
    return new_skin_of(read, draft->model);
  }
  if (const auto* apply = std::get_if<action::ApplyCurrent>(&pending)) {
    // A change of cape alone skips the skin test, which would otherwise never pass.
    if ((apply->texture || apply->model_changed) && !new_skin_of(read, apply->model)) return false;
    if (!apply->cape_changed) return true;
    switch (apply->cape.kind) {
      case PairedCape::Kind::Keep: return true;
      case PairedCape::Kind::Hidden: return read.fresh.active_cape() == nullptr;
      case PairedCape::Kind::Cape: return cape_shown(read.fresh, apply->cape.id);
    }
  }
  return true;
}

}  // namespace tervane_ui::wardrobe
