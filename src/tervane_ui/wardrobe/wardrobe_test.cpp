/*
 * Tests the rule that decides when an awaited profile change counts as done, then the Wardrobe
 * without its view: busy state, trials, confirmation, retries, thumbnails and renaming. Requests
 * are only recorded in `sent_`, and each test reports their end itself, as the page would. Offline
 * a finished change is over at once, while online it stays pending until a profile read shows it.
 * Background tasks wait in a manual queue until a test runs them, so overlapping picture tasks
 * have a fixed order.
 */
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/skin_view/test_background.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/wardrobe/confirmation.hpp"
#include "tervane_ui/wardrobe/pictures.hpp"

namespace tervane_ui::wardrobe {
namespace {

namespace player = tervane_skin_render::player;
using tervane_core::appearance::skin::MojangCape;
using tervane_core::appearance::skin::MojangSkin;
using skin_view::testing::ManualBackground;
using skin_view::testing::test_picture;

// The URL follows the id, so skins with different ids differ in both fields, whichever one a
// comparison uses.
MojangSkin active(const std::string& id, SkinModel variant = SkinModel::Wide) {
  return {.id = id, .url = "https://textures.example/" + id, .state = "ACTIVE", .variant = variant};
}

// Leaving out `skin` or `cape` leaves that list empty, which stands for no active skin or a hidden
// cape.
MojangProfile profile_with(std::optional<MojangSkin> skin, std::optional<std::string> cape = std::nullopt) {
  MojangProfile profile{.id = "p", .name = "Kai", .skins = {}, .capes = {}};
  if (skin) profile.skins.push_back(*skin);
  if (cape) profile.capes.push_back({.id = *cape, .url = "u", .state = "ACTIVE", .alias = "Cape"});
  return profile;
}

// The model defaults to wide, as in active(), so the two match unless a test asks for slim.
LibrarySkin library_skin(const std::string& id, SkinModel model = SkinModel::Wide,
                         const tervane_core::appearance::skin::PairedCape& cape = {}) {
  return {.id = id, .name = "Skin " + id, .model = model, .source = {}, .cape = cape};
}

TEST(Confirmation, TheAwaitedChangeIsVisibleByKindWearsAndRetry) {
  // The state every row is compared with: wide skin `old` and cape `c0`. A fresh read with `old`
  // therefore means that the skin has not changed yet.
  const std::optional<MojangProfile> before = profile_with(active("old"), "c0");
  const std::vector<LibrarySkin> library{library_skin("lib"), library_skin("slim", SkinModel::Slim)};
  // A draft with a texture is judged by the changed skin, so even Wears::No does not hold it back.
  // Without a texture, a changed skin is not enough while the answer is undecided.
  const auto with_texture = std::optional<std::filesystem::path>("/tmp/new.png");
  // `wears` is the answer to whether the fresh profile wears the awaited skin, `retrying` says
  // that a cape retry is still open, and `done` is the expected result.
  struct Case {
    std::string name;
    std::optional<WardrobeAction> pending;
    bool retrying;
    MojangProfile fresh;
    Wears wears;
    bool done;
  };
  // For a Wear, Yes or No decides. Undecided falls back on the skin: it must differ from `old` and
  // have the library skin's model, so `new` in wide passes for `lib`, while `new` in slim or an id
  // missing from the library does not. A reset looks only for an active skin and a cape change
  // only at the active cape. During a retry the skin must have changed, whatever `wears` says. A
  // cape choice of keep asks nothing of the profile, even with cape_changed set.
  const std::vector<Case> cases{
      {"wear, yes", action::Wear{"lib"}, false, profile_with(active("old")), Wears::Yes, true},
      {"wear, no", action::Wear{"lib"}, false, profile_with(active("new")), Wears::No, false},
      {"wear, undecided, a new skin", action::Wear{"lib"}, false, profile_with(active("new")), Wears::Undecided, true},
      {"wear, undecided, unchanged", action::Wear{"lib"}, false, profile_with(active("old")), Wears::Undecided, false},
      {"wear, undecided, other model", action::Wear{"lib"}, false, profile_with(active("new", SkinModel::Slim)),
       Wears::Undecided, false},
      {"wear, undecided, left the library", action::Wear{"gone"}, false, profile_with(active("new")), Wears::Undecided,
       false},
      {"wear, undecided, no active skin", action::Wear{"lib"}, false, profile_with(std::nullopt), Wears::Undecided,
       false},
      {"reset, a skin still active", action::ResetSkin{}, false, profile_with(active("new")), Wears::Yes, false},
      {"reset, none active", action::ResetSkin{}, false, profile_with(std::nullopt), Wears::No, true},
      {"cape shown", action::Cape{"c1"}, false, profile_with(active("old"), "c1"), Wears::Undecided, true},
      {"cape not yet", action::Cape{"c1"}, false, profile_with(active("old"), "c0"), Wears::Undecided, false},
      {"cape hidden", action::Cape{}, false, profile_with(active("old")), Wears::Undecided, true},
      {"draft without texture, undecided", action::WearDraft{"lib", SkinModel::Wide, {}, std::nullopt}, false,
       profile_with(active("new")), Wears::Undecided, false},
      {"draft without texture, yes", action::WearDraft{"lib", SkinModel::Wide, {}, std::nullopt}, false,
       profile_with(active("old")), Wears::Yes, true},
      {"draft with texture, a new skin", action::WearDraft{"lib", SkinModel::Slim, {}, with_texture}, false,
       profile_with(active("new", SkinModel::Slim)), Wears::No, true},
      {"apply, model changed, unchanged skin",
       action::ApplyCurrent{SkinModel::Slim, true, false, {}, std::nullopt}, false, profile_with(active("old")),
       Wears::Undecided, false},
      {"apply, cape hidden but shown",
       action::ApplyCurrent{SkinModel::Wide, false, true, PairedCape::hidden(), std::nullopt}, false,
       profile_with(active("old"), "c0"), Wears::Undecided, false},
      {"apply, cape kept", action::ApplyCurrent{SkinModel::Wide, false, true, PairedCape::keep(), std::nullopt}, false,
       profile_with(active("old"), "c0"), Wears::Undecided, true},
      {"retry, skin changed", action::Wear{"lib"}, true, profile_with(active("new")), Wears::No, true},
      {"retry, skin unchanged", action::Wear{"lib"}, true, profile_with(active("old")), Wears::Yes, false},
      {"nothing awaited", std::nullopt, false, profile_with(std::nullopt), Wears::No, true},
  };
  for (const auto& c : cases) {
    // A null `pending` means that nothing is awaited, which counts as done. Otherwise the pointer
    // refers into `cases`, which outlives the call.
    const bool done = change_visible({.pending = c.pending ? &*c.pending : nullptr,
                                      .retrying = c.retrying,
                                      .before = before,
                                      .fresh = c.fresh,
                                      .wears = c.wears,
                                      .library = library});
    EXPECT_EQ(done, c.done) << c.name;
  }
}

class WardrobeTest : public ::testing::Test {
 protected:
  void SetUp() override { tervane_ui::testing::test_app(); }

  // Hands the wardrobe to the caller, so one test can hold an offline and an online one; both then
  // share the viewer and `sent_`.
  std::unique_ptr<Wardrobe> make(bool online, skin_view::Render render = {}) {
    return std::make_unique<Wardrobe>(
        online, [this](WardrobeAction action, QWidget*) { sent_.push_back(std::move(action)); }, &viewer_,
        background_.executor(), std::move(render));
  }

  // The seed is the position in the list, so a second call for the same skins repeats the same
  // pictures and a changed model is the only difference.
  static std::vector<std::pair<std::string, AccountLook>> looks(const std::vector<LibrarySkin>& skins) {
    std::vector<std::pair<std::string, AccountLook>> out;
    std::uint8_t seed = 0;
    for (const auto& skin : skins) {
      out.emplace_back(skin.id, AccountLook{.skin = test_picture(64, 64, seed++), .cape = std::nullopt,
                                            .model = skin.model});
    }
    return out;
  }

  ManualBackground background_;
  // The viewer has a queue of its own, so background_.queued() counts only the wardrobe's tasks.
  // It is declared before the viewer, which uses its executor.
  ManualBackground viewer_background_;
  skin_view::SkinViewer viewer_{viewer_background_.executor()};
  std::vector<WardrobeAction> sent_;
};

TEST_F(WardrobeTest, ABusyWardrobeDropsActionsAndAFailedListingKeepsTheLibrary) {
  auto wardrobe = make(false);
  wardrobe->listed(std::vector{library_skin("a"), library_skin("b")}, std::nullopt, std::nullopt);
  wardrobe->request(action::Remove{"a"}, nullptr);
  EXPECT_TRUE(wardrobe->busy());
  // The failed listing neither empties the library nor ends the Remove in flight, so the Reload
  // that follows is still refused.
  wardrobe->listed(std::unexpected(Failure{"Couldn't read the skin library", "io"}), std::nullopt, std::nullopt);
  EXPECT_EQ(wardrobe->library().size(), 2u);
  wardrobe->request(action::Reload{}, nullptr);
  EXPECT_EQ(sent_.size(), 1u);
  // A refused request leaves the shown failure alone; the accepted Reload further down clears it.
  EXPECT_EQ(wardrobe->failure(), (Failure{"Couldn't read the skin library", "io"}));

  wardrobe->finished(action::Remove{"a"}, Failure{"gone", "x"});
  EXPECT_FALSE(wardrobe->busy());
  wardrobe->request(action::Reload{}, nullptr);
  EXPECT_FALSE(wardrobe->failure());
  // Two and not three: the Reload refused earlier was dropped, not queued for later.
  EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(WardrobeTest, TrialsEndWhenTheSkinLeavesOrIsWorn) {
  const std::vector<LibrarySkin> skins{library_skin("a"), library_skin("b")};
  auto offline = make(false);
  offline->listed(skins, std::nullopt, std::nullopt);
  offline->update_pictures(looks(skins), std::nullopt);
  offline->try_on("a");
  // The wardrobe's trial id and the viewer's state are checked together here and after the
  // listing, because they have to start and end as one.
  EXPECT_EQ(offline->trial(), "a");
  EXPECT_TRUE(viewer_.trying());
  offline->listed(std::vector{library_skin("b")}, std::nullopt, std::nullopt);
  EXPECT_FALSE(offline->trial());
  EXPECT_FALSE(viewer_.trying());

  offline->try_on("b");
  offline->edit(Editor{});
  offline->request(action::Wear{"b"}, nullptr);
  // Offline there is no read to wait for: success ends the trial, closes the editor and frees the
  // wardrobe in this one call.
  offline->finished(action::Wear{"b"}, std::nullopt);
  EXPECT_FALSE(offline->trial());
  EXPECT_FALSE(offline->editor());
  EXPECT_FALSE(offline->busy());

  // Online, the trial stays until a read shows the skin.
  auto online = make(true);
  online->listed(skins, profile_with(active("old")), std::nullopt);
  online->update_pictures(looks(skins), std::vector<std::pair<std::string, Pixels>>{});
  online->try_on("a");
  online->request(action::Wear{"a"}, nullptr);
  // Ends the request but not the change: the wardrobe stays busy and keeps the earlier profile in
  // before(), to compare later reads with.
  online->finished(action::Wear{"a"}, std::nullopt);
  EXPECT_TRUE(online->busy());
  EXPECT_EQ(online->before(), profile_with(active("old")));
  // The read still shows `old`, so the change stays pending and the trial stays on.
  online->confirmed(profile_with(active("old")), Wears::No);
  EXPECT_TRUE(online->pending());
  EXPECT_EQ(online->trial(), "a");
  online->request(action::Reload{}, nullptr);
  // This read shows the skin, so it ends both the change and the trial and becomes the wardrobe's
  // profile.
  online->confirmed(profile_with(active("a")), Wears::Yes);
  EXPECT_FALSE(online->pending());
  EXPECT_FALSE(online->trial());
  EXPECT_EQ(online->profile(), profile_with(active("a")));
}

TEST_F(WardrobeTest, ResetIsConfirmedOnlyWithoutAnActiveSkinAndACapeRetryKeepsTheEditor) {
  auto wardrobe = make(true);
  wardrobe->listed(std::vector<LibrarySkin>{}, profile_with(active("old")), std::nullopt);
  wardrobe->request(action::ResetSkin{}, nullptr);
  wardrobe->finished(action::ResetSkin{}, std::nullopt);
  // A reset is done only when no skin is active, and `old` still is.
  wardrobe->confirmed(profile_with(active("old")), Wears::Undecided);
  EXPECT_TRUE(wardrobe->pending());
  // A failed read gives no answer: the change stays pending and the last profile is kept.
  wardrobe->confirmed(std::unexpected(Failure{"offline", "net"}), Wears::Undecided);
  EXPECT_TRUE(wardrobe->pending());
  EXPECT_EQ(wardrobe->profile(), profile_with(active("old")));
  wardrobe->confirmed(profile_with(std::nullopt), Wears::Undecided);
  EXPECT_FALSE(wardrobe->pending());

  const Values chosen{.texture = "/tmp/new.png", .cape = PairedCape::cape("c1"), .model = SkinModel::Slim};
  // No skin id, as the edit is of the account's current look, which ApplyCurrent changes. The
  // chosen values differ from the initial ones until they are applied.
  wardrobe->edit(Editor{.skin = std::nullopt, .initial = {}, .chosen = chosen, .preview = nullptr});
  const action::ApplyCurrent apply{SkinModel::Slim, true, true, PairedCape::cape("c1"), chosen.texture};
  wardrobe->request(apply, nullptr);
  // Reports that the skin part went through and that Cape `c1` is what remains to be done.
  wardrobe->partially_finished(apply, action::Cape{"c1"}, Failure{"cape refused", "HTTP 400"});
  ASSERT_TRUE(wardrobe->editor());
  // What was applied becomes the new starting point: slim is now the initial model and the chosen
  // texture is cleared. Only the cape still differs.
  EXPECT_EQ(wardrobe->editor()->initial.model, SkinModel::Slim);
  EXPECT_FALSE(wardrobe->editor()->chosen.texture);
  EXPECT_TRUE(wardrobe->editor()->changed());  // the cape is still to be done
  // This read has no cape at all and still confirms the change, because with a retry open only the
  // skin has to have changed. The editor stays open for the cape.
  wardrobe->confirmed(profile_with(active("new", SkinModel::Slim)), Wears::Undecided);
  EXPECT_FALSE(wardrobe->pending());
  EXPECT_TRUE(wardrobe->editor());
  ASSERT_TRUE(wardrobe->retry());

  wardrobe->request(*wardrobe->retry(), nullptr);
  // The cape's success is enough to drop the retry, before any further profile read.
  wardrobe->finished(action::Cape{"c1"}, std::nullopt);
  EXPECT_FALSE(wardrobe->retry());
}

TEST_F(WardrobeTest, ThumbnailsAreDrawnOnlyForWhatChangedAndOnlyTheNewestTaskIsKept) {
  std::atomic<int> renders = 0;
  // Counts each drawing and then passes it to the real renderer, so the pictures keep their true
  // size. The counter is captured by reference and has to outlive the wardrobe, hence its place
  // above it.
  auto wardrobe = make(true, [&](const player::Figure& figure, skin_view::Camera camera, std::uint32_t w,
                                 std::uint32_t h) {
    ++renders;
    return player::render(figure, camera, w, h);
  });
  std::vector<LibrarySkin> skins{library_skin("a"), library_skin("b")};
  const std::vector<std::pair<std::string, Pixels>> capes{{"c1", test_picture(64, 32, 3)}};

  wardrobe->update_pictures(looks(skins), capes);
  auto first = background_.queued();
  skins[1].model = SkinModel::Slim;
  wardrobe->update_pictures(looks(skins), capes);  // arrives while the first task waits
  EXPECT_EQ(first, 1u);
  background_.run_all();
  // The three are a in wide, b in slim and cape c1. Had the first task drawn too, b in wide would
  // have raised the count.
  EXPECT_EQ(renders, 3);  // the first task was cancelled before drawing
  EXPECT_EQ(wardrobe->skin_pictures().size(), 2u);
  EXPECT_TRUE(wardrobe->skin_pictures().contains({"b", SkinModel::Slim}));
  EXPECT_EQ(wardrobe->cape_pictures().size(), 1u);
  EXPECT_EQ(wardrobe->skin_pictures().at({"a", SkinModel::Wide}).size(),
            QSize(static_cast<int>(pictures::skin_width), static_cast<int>(pictures::skin_height)));

  wardrobe->update_pictures(looks(skins), capes);
  // The same looks and capes again, so no task is queued at all.
  EXPECT_EQ(background_.queued(), 0u);

  skins[0].model = SkinModel::Slim;
  wardrobe->update_pictures(looks(skins), std::nullopt);
  // Pictures are kept by id and model. The wide one of a goes as soon as its model changes, before
  // the slim one is drawn.
  EXPECT_FALSE(wardrobe->skin_pictures().contains({"a", SkinModel::Wide}));
  background_.run_all();
  // One more than before: b and the cape are unchanged and not drawn again.
  EXPECT_EQ(renders, 4);
  EXPECT_TRUE(wardrobe->skin_pictures().contains({"a", SkinModel::Slim}));
  EXPECT_EQ(wardrobe->cape_pictures().size(), 1u);  // a listing without a profile keeps the capes
}

TEST_F(WardrobeTest, RenamingGoesThroughTheNamePromptTrimmed) {
  QWidget window;
  window.resize(900, 700);
  // In place before rename(), which opens its prompt inside this window. The window owns the
  // overlay root.
  new kit::OverlayRoot(&window);
  window.show();
  auto wardrobe = make(false);
  wardrobe->listed(std::vector{library_skin("a")}, std::nullopt, std::nullopt);
  wardrobe->rename("a", &window);
  auto* prompt = dynamic_cast<features::library::NamePrompt*>(
      window.findChild<QWidget*>(QStringLiteral("collection-name-prompt")));
  ASSERT_NE(prompt, nullptr);
  // The field starts with the name from the listing, so the skin has to be listed first.
  EXPECT_EQ(prompt->field()->text(), QStringLiteral("Skin a"));
  EXPECT_EQ(prompt->field()->placeholderText().toStdString(), i18n::text("wardrobe-rename-placeholder"));
  // Only spaces trim to an empty name, so nothing is sent. The prompt must survive this refusal,
  // as it is used again right below.
  prompt->field()->setText(QStringLiteral("   "));
  prompt->confirm();
  EXPECT_TRUE(sent_.empty());
  // Only the outer spaces go: `  Night walk ` is sent as `Night walk`.
  prompt->field()->setText(QStringLiteral("  Night walk "));
  prompt->confirm();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], WardrobeAction(action::Rename{"a", "Night walk"}));
}

}  // namespace
}  // namespace tervane_ui::wardrobe
