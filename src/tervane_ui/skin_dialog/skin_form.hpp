// The offline skin form's state: which kind of skin the offline account uses (the game's
// default, local picture files with the arm model, LittleSkin, or a CustomSkinLoader skin
// site), what was typed for each kind, and the save under way. The form stores nothing: Save
// hands a `SkinIntent` to the page, which reports the end back through `saved`.
//
//   SkinForm form(send, key, entry.skin);
//   form.set_address("  https://skins.example.org/csl/ ");
//   form.choose_kind(SkinKind::Site);
//   form.submit();   // sends CslSkin{"https://skins.example.org/csl/"} once
//
// Switching the kind keeps what was typed for the others; only the chosen kind's inputs are read.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/settings/skin_choice.hpp"
#include "tervane_ui/live/accounts.hpp"

namespace tervane_ui::skin_dialog {

using tervane_core::settings::SkinChoice;
using tervane_core::settings::SkinModel;

// What Save sends: no choice is the game's default skin.
struct SkinIntent {
  std::string key;
  std::optional<SkinChoice> choice;
  bool operator==(const SkinIntent&) const = default;
};

enum class SkinKind : std::uint8_t { Default, Local, LittleSkin, Site };

class SkinForm {
 public:
  using Submit = std::function<void(SkinIntent)>;

  SkinForm(Submit submit, std::string key, const std::optional<SkinChoice>& current);

  // The choice the form describes, or the catalogue id of the sentence that says what is missing.
  std::expected<std::optional<SkinChoice>, std::string_view> choice() const;
  // Sends the choice unless a save is under way or the form is incomplete; true when sent.
  bool submit();
  // The page's answer to a save.
  void saved(std::optional<live::AccountFailure> failure);

  // Typing in an input, or choosing another kind, clears a shown failure; the model does not.
  void set_skin(std::string_view text);
  void set_cape(std::string_view text);
  void set_address(std::string_view text);
  void choose_kind(SkinKind kind);
  void choose_model(SkinModel model);

  const std::string& key() const { return key_; }
  SkinKind kind() const { return kind_; }
  SkinModel model() const { return model_; }
  const std::string& skin() const { return skin_; }
  const std::string& cape() const { return cape_; }
  const std::string& address() const { return address_; }
  bool saving() const { return saving_; }
  const std::optional<live::AccountFailure>& failure() const { return failure_; }

 private:
  Submit submit_;
  std::string key_;
  SkinKind kind_ = SkinKind::Default;
  SkinModel model_ = SkinModel::Wide;
  std::string skin_;
  std::string cape_;
  std::string address_;
  bool saving_ = false;
  std::optional<live::AccountFailure> failure_;
};

}  // namespace tervane_ui::skin_dialog
