/*
 * Drives a real wardrobe and viewer through editing sessions and checks which actions the editor
 * offers at each step. Background work waits in hand-run queues, so a test decides when a decode
 * finishes and can look at the state before and after. Each test calls open() first, which builds
 * the objects and feeds in the library, the profile and the pictures. Some tests also build the
 * editor view over the same wardrobe, to check that its keys and rows follow that state.
 */
#include "tervane_ui/wardrobe/editor.hpp"

#include <QCoreApplication>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/skin_view/test_background.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/wardrobe/editor_view.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::wardrobe {
namespace editor_test {

using skin_view::testing::ManualBackground;
using skin_view::testing::test_picture;
using tervane_core::appearance::skin::AccountLook;
using tervane_core::appearance::skin::MojangCape;
using tervane_core::appearance::skin::MojangSkin;

// A Microsoft or offline wardrobe with two library skins (one slim, wearing a cape) whose
// textures are in, over a viewer showing a look.
class EditorTest : public ::testing::Test {
 protected:
  EditorTest() { testing::test_app(); }

  void open(bool online) {
    // The viewer and the wardrobe get separate queues, so a test can step through the wardrobe's
    // decodes without running the viewer's drawing.
    viewer_ = std::make_unique<skin_view::SkinViewer>(draws_.executor());
    wardrobe_ = std::make_unique<Wardrobe>(
        online, [this](WardrobeAction action, QWidget*) { sent_.push_back(std::move(action)); }, viewer_.get(),
        thumbnails_.executor());
    // Stays empty for an offline account, which has no profile to report.
    std::optional<std::expected<MojangProfile, Failure>> profile;
    if (online) {
      profile = MojangProfile{
          .id = "p",
          .name = "Kai",
          .skins = {MojangSkin{.id = "s", .url = "u", .state = "ACTIVE", .variant = SkinModel::Wide}},
          .capes = {MojangCape{.id = "c1", .url = "u", .state = "ACTIVE", .alias = "Migrator"}}};
    }
    wardrobe_->listed(std::vector<LibrarySkin>{{.id = "a", .name = "Alpha", .model = SkinModel::Wide, .source = {},
                                                .cape = PairedCape::keep()},
                                               {.id = "b", .name = "Beta", .model = SkinModel::Slim, .source = {},
                                                .cape = PairedCape::cape("c1")}},
                      std::move(profile), std::nullopt);
    // The seeds 1 and 2 give the two skins different pixels. No cape texture is supplied.
    wardrobe_->update_pictures({{"a", AccountLook{test_picture(64, 64, 1), std::nullopt, SkinModel::Wide}},
                                {"b", AccountLook{test_picture(64, 64, 2), std::nullopt, SkinModel::Slim}}},
                               std::nullopt);
  }

  // The seed makes each picture recognisable after decoding. The stream is a temporary, closed at
  // the end of its statement, so the file is complete when the path is returned.
  std::filesystem::path write_skin(const std::string& name, std::uint8_t seed) {
    auto png = tervane_core::appearance::skin::encode_png(test_picture(64, 64, seed));
    auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                static_cast<std::streamsize>(png->size()));
    return path;
  }

  tervane_testkit::TempDir dir_;
  // Members are destroyed in reverse order: the wardrobe goes before the viewer it points to, and
  // both go before the queues whose executors they were given.
  ManualBackground draws_;
  ManualBackground thumbnails_;
  std::unique_ptr<skin_view::SkinViewer> viewer_;
  std::unique_ptr<Wardrobe> wardrobe_;
  std::vector<WardrobeAction> sent_;
};

TEST_F(EditorTest, TheKeysActionsFollowWhatIsEditedAndChanged) {
  open(true);
  // A library skin as it is: nothing to save, but it can be worn.
  wardrobe_->edit_skin("b");
  ASSERT_TRUE(wardrobe_->editor());
  EXPECT_EQ(wardrobe_->editor().value().skin, "b");
  // Opening alone changes nothing, so there is no save, while wearing is offered with the skin's
  // own model and cape.
  EXPECT_EQ(wardrobe_->editor_action(false), std::nullopt);
  EXPECT_EQ(wardrobe_->editor_action(true),
            WardrobeAction(action::WearDraft{
                .id = "b", .model = SkinModel::Slim, .cape = PairedCape::cape("c1"), .texture = std::nullopt}));
  // Going from c1 to hidden differs from the initial values, which is enough to make saving
  // possible.
  wardrobe_->choose_editor_cape(PairedCape::hidden());
  EXPECT_EQ(wardrobe_->editor_action(false),
            WardrobeAction(action::SaveDraft{
                .id = "b", .model = SkinModel::Slim, .cape = PairedCape::hidden(), .texture = std::nullopt}));

  // The own look: Apply only once something changed, with only the model flag for a model.
  wardrobe_->close_editor();
  // Closing ended the try-on, so opening again reaches the account's own look and takes its values
  // from the profile.
  wardrobe_->open_editor();
  ASSERT_TRUE(wardrobe_->editor());
  EXPECT_EQ(wardrobe_->editor().value().skin, std::nullopt);
  EXPECT_EQ(wardrobe_->editor().value().initial.cape, PairedCape::cape("c1"));
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
  // Still nothing after the model change below, too, would be right here: the own look has no
  // library entry to save to.
  EXPECT_EQ(wardrobe_->editor_action(false), std::nullopt);
  wardrobe_->choose_editor_model(SkinModel::Slim);
  // The cape is passed along as c1 but flagged unchanged, so only the skin part is asked for.
  EXPECT_EQ(wardrobe_->editor_action(true), WardrobeAction(action::ApplyCurrent{.model = SkinModel::Slim,
                                                                                .model_changed = true,
                                                                                .cape_changed = false,
                                                                                .cape = PairedCape::cape("c1"),
                                                                                .texture = std::nullopt}));
  // The viewer shows the edit: the own skin (none loaded yet) with the slim arms and the cape.
  ASSERT_TRUE(viewer_->trying());
  EXPECT_EQ(viewer_->shown()->model, SkinModel::Slim);

  // A stale profile stops Apply on a Microsoft account; Save still works.
  wardrobe_->listed(wardrobe_->library(), wardrobe_->profile().value(), Failure{"stale", "HTTP 503"});
  // The same profile is listed again with a failure beside it, which marks it stale; that alone
  // now withholds the action.
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
  wardrobe_->edit_skin("a");
  wardrobe_->choose_editor_model(SkinModel::Slim);
  // Saving writes to the library and does not depend on the profile, so the model change on skin a
  // is still offered.
  EXPECT_TRUE(wardrobe_->editor_action(false));
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
}

TEST_F(EditorTest, APendingCapeRetryDisablesBothKeysAndOffersTheRetry) {
  open(true);
  wardrobe_->edit_skin("a");
  // With this change both actions would be available, so their absence later is due to the retry
  // alone.
  wardrobe_->choose_editor_model(SkinModel::Slim);
  const WardrobeAction wear = wardrobe_->editor_action(true).value();
  wardrobe_->request(wear, nullptr);
  // Reports the skin step as done and the cape step as refused, leaving c1 to be retried.
  wardrobe_->partially_finished(wear, action::Cape{"c1"}, Failure{"cape", "refused"});
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
  EXPECT_EQ(wardrobe_->editor_action(false), std::nullopt);

  // The view is built after the failure, so its first refresh must already show the retry key.
  EditorView view(*wardrobe_, platform::panels());
  const auto key = [&](const char* id) { return view.findChild<key::KeyButton*>(QString::fromUtf8(id)); };
  ASSERT_NE(key("wardrobe-editor-retry-cape"), nullptr);
  EXPECT_EQ(key("wardrobe-editor-retry-cape")->spec().label_text, i18n::text("wardrobe-retry-cape"));
  // With no action to send, the keys are still present but disabled.
  EXPECT_TRUE(key("wardrobe-editor-apply")->spec().is_disabled);
  EXPECT_TRUE(key("wardrobe-editor-save")->spec().is_disabled);
}

TEST_F(EditorTest, OnlyTheLastPickedFileBecomesThePreview) {
  open(false);
  wardrobe_->edit_skin("a");
  // Seeds 10 and 20 let the preview's pixels tell which file was decoded.
  const auto first = write_skin("first.png", 10);
  const auto second = write_skin("second.png", 20);
  wardrobe_->selected_replacement(first);
  wardrobe_->selected_replacement(second);
  // Decoding: both keys wait for the picture.
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
  const std::size_t before = thumbnails_.queued();
  // Two decodes must be waiting, or the loop below would not leave exactly those two.
  ASSERT_GE(before, 2u);
  // The thumbnail work queued first; then the two decodes in pick order.
  while (thumbnails_.queued() > 2) thumbnails_.run_next();
  // The first decode finishes after the second pick, so its path no longer matches the chosen one
  // and its result is discarded.
  thumbnails_.run_next();
  EXPECT_EQ(wardrobe_->editor().value().preview, nullptr) << "the first file's decode landed";
  thumbnails_.run_next();
  ASSERT_NE(wardrobe_->editor().value().preview, nullptr);
  // The texture's first byte is compared with the third of the source's RGBA bytes, because the
  // two store their channels in a different order.
  EXPECT_EQ(wardrobe_->editor().value().preview->pixels[0], test_picture(64, 64, 20).rgba[2]);
  // The action carries the file's path, not the decoded pixels.
  EXPECT_EQ(wardrobe_->editor_action(true),
            WardrobeAction(action::WearDraft{
                .id = "a", .model = SkinModel::Wide, .cape = PairedCape::keep(), .texture = second}));

  // A file that is no skin: the failure shows and both keys stay off until another pick.
  const auto bad = dir_.path() / "bad.png";
  std::ofstream(bad) << "not a picture";
  wardrobe_->selected_replacement(bad);
  // Runs the failing decode to its end, so that the failure has been recorded before the checks.
  thumbnails_.run_all();
  ASSERT_TRUE(wardrobe_->failure());
  EXPECT_EQ(wardrobe_->failure().value().message, i18n::text("wardrobe-editor-invalid-image"));
  // The bad path is still the chosen one and has no preview, which keeps both actions away.
  EXPECT_EQ(wardrobe_->editor_action(true), std::nullopt);
  EXPECT_EQ(wardrobe_->editor_action(false), std::nullopt);
}

TEST_F(EditorTest, EditOpensNothingForAGoneSkinAndTheOfflineFormWithoutATrial) {
  open(false);
  wardrobe_->embed_offline_form();
  // An id missing from the library must not fall through to the offline form, which is why both
  // are checked.
  wardrobe_->edit_skin("gone");
  EXPECT_FALSE(wardrobe_->editor());
  EXPECT_FALSE(wardrobe_->offline_form());
  // With no skin on trial, an offline account gets its embedded form instead of an editor.
  wardrobe_->open_editor();
  EXPECT_FALSE(wardrobe_->editor());
  EXPECT_TRUE(wardrobe_->offline_form());
  // The offline editor has no cape row.
  wardrobe_->edit_skin("a");
  EditorView view(*wardrobe_, platform::panels());
  // The chip for no cape is built only for an online wardrobe, so finding none shows that the row
  // was left out.
  EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("wardrobe-editor-no-cape")), nullptr);
  // One call must both put away the form and end the viewer's try-on.
  wardrobe_->close_editor();
  EXPECT_FALSE(wardrobe_->offline_form());
  EXPECT_FALSE(viewer_->trying());
}

}  // namespace editor_test
}  // namespace tervane_ui::wardrobe
