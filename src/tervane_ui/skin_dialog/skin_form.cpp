/*
 * Turns a stored skin choice into editable fields and the fields back into a choice. Text is kept
 * exactly as typed and trimmed only when `choice` reads it. `submit` locks the kind and the model
 * until `saved` is called.
 */
#include "tervane_ui/skin_dialog/skin_form.hpp"

#include <filesystem>
#include <utility>
#include <variant>

#include "tervane_text/characters.hpp"

namespace tervane_ui::skin_dialog {
namespace {

using tervane_core::settings::CslSkin;
using tervane_core::settings::LittleSkin;
using tervane_core::settings::LocalSkin;

// Trims the ends only: "  /skins/a b.png \t" gives "/skins/a b.png", and blank text gives no path.
std::optional<std::filesystem::path> path_of(std::string_view typed) {
  const std::string_view trimmed = tervane_text::trim(typed);
  if (trimmed.empty()) return std::nullopt;
  return std::filesystem::path(std::string(trimmed));
}

}  // namespace

SkinForm::SkinForm(Submit submit, std::string key, const std::optional<SkinChoice>& current)
    : submit_(std::move(submit)), key_(std::move(key)) {
  if (!current) return;
  if (const auto* local = std::get_if<LocalSkin>(&*current)) {
    kind_ = SkinKind::Local;
    if (local->skin) skin_ = local->skin->string();
    if (local->cape) cape_ = local->cape->string();
    model_ = local->model;
  } else if (std::holds_alternative<LittleSkin>(*current)) {
    kind_ = SkinKind::LittleSkin;
  } else {
    kind_ = SkinKind::Site;
    // `std::get` throws for any other alternative, so a new kind of choice needs its own branch
    // above.
    address_ = std::get<CslSkin>(*current).api;
  }
}

// An error is a missing input; a present but empty optional is the default skin.
std::expected<std::optional<SkinChoice>, std::string_view> SkinForm::choice() const {
  switch (kind_) {
    case SkinKind::Default:
      return std::nullopt;
    case SkinKind::Local: {
      LocalSkin local{.model = model_, .skin = path_of(skin_), .cape = path_of(cape_)};
      // One picture is enough, so a cape alone passes.
      if (!local.skin && !local.cape) return std::unexpected("account-skin-choose-picture");
      return SkinChoice(std::move(local));
    }
    case SkinKind::LittleSkin:
      return SkinChoice(LittleSkin{});
    case SkinKind::Site: {
      const std::string_view address = tervane_text::trim(address_);
      if (address.empty()) return std::unexpected("account-skin-enter-address");
      return SkinChoice(CslSkin{.api = std::string(address)});
    }
  }
  return std::nullopt;
}

bool SkinForm::submit() {
  if (saving_) return false;
  auto chosen = choice();
  if (!chosen) return false;
  // Set before the callback, so that an answer given from inside it is not overwritten afterwards.
  saving_ = true;
  failure_.reset();
  if (submit_) submit_(SkinIntent{.key = key_, .choice = std::move(*chosen)});
  return true;
}

void SkinForm::saved(std::optional<live::AccountFailure> failure) {
  saving_ = false;
  // On success there is nothing to clear, since `submit` already reset the failure.
  if (failure) failure_ = std::move(failure);
}

void SkinForm::set_skin(std::string_view text) {
  skin_ = text;
  failure_.reset();
}

void SkinForm::set_cape(std::string_view text) {
  cape_ = text;
  failure_.reset();
}

void SkinForm::set_address(std::string_view text) {
  address_ = text;
  failure_.reset();
}

void SkinForm::choose_kind(SkinKind kind) {
  // Keeps the form on the kind that was sent.
  if (saving_) return;
  kind_ = kind;
  failure_.reset();
}

void SkinForm::choose_model(SkinModel model) {
  if (saving_) return;
  model_ = model;
}

}  // namespace tervane_ui::skin_dialog
