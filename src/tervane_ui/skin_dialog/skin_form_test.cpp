/*
 * Checks the form's rules on a bare `SkinForm`, then drives a real `SkinDialog` through its keys
 * and fields. Submit callbacks collect the intents, so the tests can count what was sent, and a
 * fake panel answers Browse at once.
 */
#include "tervane_ui/skin_dialog/skin_form.hpp"

#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/skin_dialog/skin_dialog.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::skin_dialog {
namespace {

using tervane_core::settings::CslSkin;
using tervane_core::settings::LittleSkin;
using tervane_core::settings::LocalSkin;

// One table row: a form is opened on `current`, changed by `edit`, and its `choice()` compared
// with `expected`, which is either a choice or the id of the missing-input sentence.
struct ChoiceCase {
  std::string name;
  std::optional<SkinChoice> current;
  std::function<void(SkinForm&)> edit;
  std::expected<std::optional<SkinChoice>, std::string_view> expected;
};

TEST(SkinForm, ChoiceFollowsTheChosenKindAndItsTrimmedInputs) {
  const std::vector<ChoiceCase> cases{
      {"no choice is the default", std::nullopt, [](SkinForm&) {}, std::optional<SkinChoice>()},
      {"a cape-only local choice reopens and saves unchanged",
       LocalSkin{.model = SkinModel::Slim, .skin = std::nullopt, .cape = "/skins/cape.png"}, [](SkinForm&) {},
       std::optional<SkinChoice>(LocalSkin{.model = SkinModel::Slim, .skin = std::nullopt, .cape = "/skins/cape.png"})},
      {"paths are trimmed",
       std::nullopt,
       [](SkinForm& form) {
         form.choose_kind(SkinKind::Local);
         // The tab and outer spaces go and the inner space stays, while the blank cape below
         // becomes no path at all.
         form.set_skin("  /skins/a b.png \t");
         form.set_cape("   ");
       },
       std::optional<SkinChoice>(LocalSkin{.model = SkinModel::Wide, .skin = "/skins/a b.png", .cape = std::nullopt})},
      {"a local choice needs a picture", std::nullopt,
       [](SkinForm& form) {
         form.choose_kind(SkinKind::Local);
         form.set_skin(" ");
       },
       std::unexpected(std::string_view("account-skin-choose-picture"))},
      {"an address is trimmed", std::nullopt,
       [](SkinForm& form) {
         // The address is typed while the kind is still Default, which shows that the setters do
         // not depend on the chosen kind.
         form.set_address(" https://skins.example.org/csl/  ");
         form.choose_kind(SkinKind::Site);
       },
       std::optional<SkinChoice>(CslSkin{.api = "https://skins.example.org/csl/"})},
      {"an address of spaces is empty", CslSkin{.api = "https://old.example.org/"},
       [](SkinForm& form) { form.set_address("    "); }, std::unexpected(std::string_view("account-skin-enter-address"))},
      {"kinds keep their inputs; only the chosen one is read", CslSkin{.api = "https://skins.example.org/"},
       [](SkinForm& form) {
         // Passes through two other kinds and leaves a picture path behind; the stored address
         // must come back and the path must not leak into the result.
         form.choose_kind(SkinKind::Local);
         form.set_skin("/skins/mine.png");
         form.choose_kind(SkinKind::LittleSkin);
         form.choose_kind(SkinKind::Site);
       },
       std::optional<SkinChoice>(CslSkin{.api = "https://skins.example.org/"})},
      {"LittleSkin", std::nullopt, [](SkinForm& form) { form.choose_kind(SkinKind::LittleSkin); },
       std::optional<SkinChoice>(LittleSkin{})},
  };
  for (const auto& c : cases) {
    SkinForm form([](SkinIntent) {}, "offline:kai", c.current);
    c.edit(form);
    EXPECT_EQ(form.choice(), c.expected) << c.name;
  }
}

// Walks one form through a save, its failure and the ways to clear it. Nothing answers the first
// `submit`, so the form stays locked until `saved` is called by hand.
TEST(SkinForm, SaveSendsOnceAndFailuresClearOnInputButNotOnModel) {
  std::vector<SkinIntent> sent;
  SkinForm form([&](const SkinIntent& intent) { sent.push_back(intent); }, "offline:kai", LittleSkin{});
  EXPECT_TRUE(form.submit());
  EXPECT_FALSE(form.submit());  // a save is under way
  // Ignored during the save, so the kind remains LittleSkin.
  form.choose_kind(SkinKind::Default);
  EXPECT_EQ(form.kind(), SkinKind::LittleSkin);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (SkinIntent{.key = "offline:kai", .choice = LittleSkin{}}));

  form.saved(live::AccountFailure{"Couldn't save the account", "disk full"});
  EXPECT_FALSE(form.saving());
  form.choose_model(SkinModel::Slim);
  EXPECT_TRUE(form.failure());
  form.set_cape("x");
  EXPECT_FALSE(form.failure());
  // Puts a failure back without a new save, so that clearing it by a change of kind can be checked
  // apart from typing.
  form.saved(live::AccountFailure{"again", "disk full"});
  form.choose_kind(SkinKind::Local);
  EXPECT_FALSE(form.failure());

  SkinForm incomplete([&](const SkinIntent& intent) { sent.push_back(intent); }, "offline:kai", CslSkin{});
  EXPECT_FALSE(incomplete.submit());
  // The count is still 1 from the first form: an incomplete form never reaches the callback.
  EXPECT_EQ(sent.size(), 1u);
}

// Answers every open panel with what the test set.
class AnsweringPanels final : public platform::FilePanels {
 public:
  // Empty at first, which stands for a cancelled panel.
  std::vector<std::filesystem::path> answer;
  void open(const platform::OpenOptions&, std::function<void(std::vector<std::filesystem::path>)> done) override {
    // Answers before `open` returns, so the test can check the field right after the click.
    done(answer);
  }
  void save(const std::filesystem::path&, const std::string&,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    done(std::nullopt);
  }
};

// `panels` is declared before the dialog and so is destroyed after it, as the dialog's reference
// requires.
TEST(SkinDialog, BrowseFillsTheInputAndACancelledPanelChangesNothing) {
  testing::test_app();
  AnsweringPanels panels;
  std::vector<SkinIntent> sent;
  SkinDialog dialog([&](const SkinIntent& intent) { sent.push_back(intent); }, "offline:kai",
                    LocalSkin{.model = SkinModel::Wide, .skin = "/skins/old.png", .cape = std::nullopt},
                    "https://littleskin.cn", panels);
  auto* browse = dialog.findChild<key::KeyButton*>(QStringLiteral("skin-browse"));
  ASSERT_NE(browse, nullptr);
  browse->spec().click();
  EXPECT_EQ(dialog.skin_input()->text(), QStringLiteral("/skins/old.png"));
  panels.answer = {"/skins/new.png"};
  browse->spec().click();
  // Read from the form rather than the field, which proves that the picked path went through
  // `textChanged`.
  EXPECT_EQ(dialog.form().skin(), "/skins/new.png");

  // Fills a field of a kind that is not chosen. The blank address blocks Save only once Site is
  // chosen, and going back to Local frees it again.
  dialog.address_input()->setText(QStringLiteral("   "));
  dialog.choose_kind(SkinKind::Site);
  EXPECT_TRUE(dialog.save_key()->spec().is_disabled);
  dialog.choose_kind(SkinKind::Local);
  dialog.save_key()->spec().click();
  // The callback only records the intent and `saved` is not called, so the dialog stays busy with
  // its inputs locked.
  EXPECT_TRUE(dialog.save_key()->spec().is_busy);
  EXPECT_FALSE(dialog.skin_input()->isEnabled());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].choice,
            (SkinChoice(LocalSkin{.model = SkinModel::Wide, .skin = "/skins/new.png", .cape = std::nullopt})));
}

}  // namespace
}  // namespace tervane_ui::skin_dialog
