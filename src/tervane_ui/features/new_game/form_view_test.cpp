/*
 * Drives the dialog with a real form inside an overlay root, feeding version lists and failures to
 * the form by hand and reading back what the widgets show. The window is never put on screen, so
 * the checks ask about visibility relative to a parent. The later tests use the version picker
 * alone, handing it states directly as the form would.
 */
#include "tervane_ui/features/new_game/form_view.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/features/new_game/version_picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/plain_text_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::new_game {
namespace {

using tervane_minecraft::CatalogEntry;

// `window_` owns the overlay root, and the form is a child of the dialog. `form_` and `dialog_`
// are plain observers, not to be used once the dialog has closed.
class FormView : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(1000, 800);
    new kit::OverlayRoot(&window_);
    // A host that ignores each intent never answers a submit, so the form stays busy until a test
    // ends the request itself with `fail_submit`.
    auto host = std::make_shared<const std::function<void(NewGameIntent, QWidget*)>>([](NewGameIntent, QWidget*) {});
    form_ = new NewGameForm(std::move(host));
    // The dialog comes first because it takes the form over; only on true does the form still
    // exist to be opened.
    ASSERT_TRUE(open_form_dialog(form_, &window_));
    form_->open(&window_);
    dialog_ = dynamic_cast<NewGameDialog*>(kit::OverlayRoot::of(&window_)->dialog());
    ASSERT_NE(dialog_, nullptr);
  }

  bool shown(const char* name) const {
    auto* part = dialog_->findChild<QWidget*>(QString::fromLatin1(name));
    // `isVisible` would be false for everything here, as no window is shown. `isVisibleTo` tells
    // whether the part would show if the dialog did. A name that matches no widget also reads as
    // not shown.
    return part != nullptr && part->isVisibleTo(dialog_);
  }
  bool shown(QWidget* part) const { return part->isVisibleTo(dialog_); }
  bool confirm_enabled() const { return !dialog_->confirm_key()->spec().is_disabled; }

  // Members are initialised in the order they are declared, and a `QWidget` needs the application
  // to exist, so this must stay above `window_`. The comma expression runs `test_app()` for its
  // effect and stores true.
  bool app_ = (testing::test_app(), true);
  QWidget window_;
  NewGameForm* form_ = nullptr;
  NewGameDialog* dialog_ = nullptr;
};

TEST_F(FormView, TheLoaderVersionPartFollowsTheLoaderAndItsList) {
  // The single release becomes the chosen game version without a pick. The loader is still the
  // form's initial one, Fabric, as the placeholder checked below confirms.
  form_->game_versions_arrived(std::vector<CatalogEntry>{{"1.21.4", {}, {}, {}, CatalogEntry::Kind::Release}});
  // Waiting: the pick row and the loading picker, no note, nothing to confirm.
  EXPECT_TRUE(shown("new-game-loader-pick"));
  EXPECT_TRUE(shown(dialog_->loader_picker()));
  EXPECT_FALSE(shown("new-game-resolved-note"));
  EXPECT_FALSE(confirm_enabled());
  EXPECT_EQ(dialog_->name_input()->placeholderText().toStdString(), "Fabric 1.21.4");

  // Stable: the picker hides and the note names the version.
  form_->loader_versions_arrived(Loader::Fabric, "1.21.4", std::vector<LoaderVersion>{{"0.16.9", true}});
  EXPECT_FALSE(shown(dialog_->loader_picker()));
  EXPECT_TRUE(shown("new-game-resolved-note"));
  EXPECT_TRUE(confirm_enabled());
  form_->choose_pick(LoaderPick::Other);
  EXPECT_TRUE(shown(dialog_->loader_picker()));
  // Switching to Other needs no further pick: the picker already has 0.16.9 selected, so its key
  // names it.
  EXPECT_EQ(dialog_->loader_picker()->key()->spec().label_text, "0.16.9");

  // Vanilla: no loader version part; the game version alone decides.
  form_->choose_loader(Loader::Vanilla);
  EXPECT_FALSE(shown("new-game-loader-pick"));
  EXPECT_TRUE(confirm_enabled());

  // An empty list: only the notice under the caption.
  form_->choose_loader(Loader::Quilt);
  // The answer carries loader and game version to match what the form now asks for. With no
  // entries there is nothing to resolve, so confirm stays disabled although the list has arrived.
  form_->loader_versions_arrived(Loader::Quilt, "1.21.4", std::vector<LoaderVersion>{});
  EXPECT_TRUE(shown("new-game-loader-unsupported"));
  EXPECT_FALSE(shown("new-game-loader-pick"));
  EXPECT_FALSE(shown(dialog_->loader_picker()));
  EXPECT_FALSE(confirm_enabled());
}

TEST_F(FormView, WhileBusyEscAndTheKeysAreRefusedAndAFailureShowsItsRow) {
  form_->game_versions_arrived(std::vector<CatalogEntry>{{"1.21.4", {}, {}, {}, CatalogEntry::Kind::Release}});
  // Vanilla needs no loader list, so the form can be submitted right away.
  form_->choose_loader(Loader::Vanilla);
  EXPECT_TRUE(shown("new-game-install"));
  // The snapshot key belongs to the change mode, while the install box belongs to creating a new
  // game.
  EXPECT_FALSE(shown("new-game-snapshot"));
  form_->submit();
  EXPECT_TRUE(dialog_->cancel_key()->spec().is_disabled);
  EXPECT_TRUE(dialog_->confirm_key()->spec().is_busy);
  EXPECT_FALSE(dialog_->name_input()->isEnabled());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // `sendEvent` delivers the key before it returns, so the next line already sees the outcome. The
  // same event closes the dialog further down, once the failure has ended the busy state.
  QCoreApplication::sendEvent(dialog_, &esc);
  EXPECT_EQ(kit::OverlayRoot::of(&window_)->dialog(), dialog_);

  form_->fail_submit({"Couldn't create it", "name is empty"});
  EXPECT_TRUE(shown("new-game-error"));
  EXPECT_TRUE(shown("new-game-technical"));
  EXPECT_FALSE(dialog_->cancel_key()->spec().is_disabled);
  EXPECT_TRUE(dialog_->name_input()->isEnabled());
  EXPECT_FALSE(dialog_->game_picker()->key()->spec().interactive());
  QCoreApplication::sendEvent(dialog_, &esc);
  EXPECT_EQ(kit::OverlayRoot::of(&window_)->dialog(), nullptr);
}

TEST(VersionPickerList, AKeystrokeFiltersTheListAndSaysWhenNothingMatches) {
  testing::test_app();
  VersionPicker picker;
  PickerState state{.id = "p", .offers_all = true};
  // The release is listed by default and the snapshot is not, so the plain list has one row.
  // Searching "w14" finds the snapshot despite its flag, "1.7" finds nothing, and an empty search
  // with the switch on lists both.
  state.set_choices(std::vector<Choice>{{"1.21.4", {}, true}, {"24w14a", "Snapshot", false}}, std::nullopt);
  picker.show_state(state);
  EXPECT_EQ(picker.filter()->rowCount(), 1);
  picker.set_search("w14");
  EXPECT_EQ(picker.filter()->rowCount(), 1);
  EXPECT_EQ(picker.filter()->index(0, 0).data().toString(), "24w14a");
  picker.set_search("1.7");
  EXPECT_EQ(picker.filter()->rowCount(), 0);
  EXPECT_EQ(picker.notice()->text().toStdString(), i18n::text("version-picker-no-match"));
  picker.set_search("");
  picker.set_show_all(true);
  EXPECT_EQ(picker.filter()->rowCount(), 2);
}

// A list that could not be read says why in the core's words, which may quote a server: shown
// as written, never as markup.
TEST(VersionPickerList, AFailureReadsAsWritten) {
  testing::test_app();
  VersionPicker picker;
  PickerState state{.id = "p", .offers_all = true};
  // A label that took this as rich text would consume the tags and no longer read back equal to
  // the string.
  const std::string failure = "<b>503</b> <img src=\"file:///etc/hosts\"> from the server";
  state.set_choices(PickerFailed{failure, {}}, std::nullopt);
  picker.show_state(state);
  EXPECT_EQ(tervane_ui::testing::read_in_label(*picker.notice()).toStdString(), failure);
}

TEST(VersionPickerList, AFailureWithItsOwnTextOffersTechnicalDetails) {
  testing::test_app();
  QWidget window;
  window.resize(800, 600);
  auto* root = new kit::OverlayRoot(&window);
  auto* picker = new VersionPicker(&window);
  PickerState state{.id = "p", .offers_all = true};
  state.set_choices(PickerFailed{"Can't read the version list", {}}, std::nullopt);
  picker->show_state(state);
  picker->open_popup();
  // The details are empty, so the key would have nothing to open and stays hidden.
  EXPECT_FALSE(picker->technical()->isVisibleTo(picker->technical()->parentWidget()));

  // Same message as before, with just the details added, so the key's appearance can come from
  // nothing else.
  state.set_choices(PickerFailed{"Can't read the version list", "could not reach the service: timed out"}, std::nullopt);
  picker->show_state(state);
  ASSERT_TRUE(picker->technical()->isVisibleTo(picker->technical()->parentWidget()));
  // Runs the key's handler directly, without a mouse event. It has to close the popup and open the
  // dialog in the window's root.
  picker->technical()->spec().click();
  EXPECT_FALSE(picker->popup_open());
  ASSERT_NE(root->dialog(), nullptr);
  const auto* detail = root->dialog()->findChild<QLabel*>(QStringLiteral("technical-detail"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->text().toStdString(), "could not reach the service: timed out");
}

}  // namespace
}  // namespace tervane_ui::features::new_game
