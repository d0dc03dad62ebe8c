/*
 * Drives the form as its host and its user would, with a host that records intents and leaves the
 * answers to the test. Each form test feeds catalogue and loader answers by hand, then checks the
 * selections, the requests sent and what `request` returns. Because answers come only when a test
 * gives them, late, failed and repeated ones can be played in a chosen order. Separate tests cover
 * version resolving, the loader row and the picker's listing rule.
 */
#include "tervane_ui/features/new_game/form.hpp"

#include <QCoreApplication>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::new_game {
namespace {

using tervane_minecraft::CatalogEntry;

CatalogEntry entry(const std::string& id, CatalogEntry::Kind kind = CatalogEntry::Kind::Release) {
  return {.id = id, .release_time = {}, .url = {}, .sha1 = std::nullopt, .kind = kind};
}

// Newest first, as the form expects, with a snapshot at the head so that taking the first entry
// instead of the first release would show up as 24w14a.
const std::vector<CatalogEntry> catalogue = {entry("24w14a", CatalogEntry::Kind::Snapshot), entry("1.21.4"),
                                             entry("1.21.3"), entry("b1.7.3", CatalogEntry::Kind::Old)};
// The testing version comes first, so Stable (0.16.9) and Latest (0.17.0-beta.1) give different
// results.
const std::vector<LoaderVersion> fabric = {{"0.17.0-beta.1", false}, {"0.16.9", true}, {"0.16.8", true}};

// A form whose host only writes down what it is asked.
class Form : public ::testing::Test {
 protected:
  void SetUp() override { testing::test_app(); }

  std::unique_ptr<NewGameForm> make() {
    // The host captures the fixture, so a form must not outlive it; the tests keep their forms as
    // locals.
    auto host = std::make_shared<const std::function<void(NewGameIntent, QWidget*)>>(
        [this](NewGameIntent intent, QWidget*) { intents_.push_back(std::move(intent)); });
    auto form = std::make_unique<NewGameForm>(std::move(host));
    return form;
  }

  // The loader requests asked so far, as (game version, loader).
  std::vector<std::pair<std::string, Loader>> loader_requests() const {
    std::vector<std::pair<std::string, Loader>> out;
    for (const auto& i : intents_) {
      // Keeps the order of asking, which lets a test compare the whole sequence of requests.
      if (const auto* load = std::get_if<intent::LoadLoaderVersions>(&i))
        out.emplace_back(load->game_version, load->loader);
    }
    return out;
  }
  std::vector<NewGameRequest> submits() const {
    std::vector<NewGameRequest> out;
    for (const auto& i : intents_) {
      if (const auto* s = std::get_if<intent::Submit>(&i)) out.push_back(s->request);
    }
    return out;
  }

  // Before any widget member.
  bool app_ = (testing::test_app(), true);
  // Members are built before `SetUp` runs, and a QWidget needs the application to exist. The
  // initialiser of `app_` above takes care of that, since members are built in the order they are
  // declared.
  QWidget window_;
  std::vector<NewGameIntent> intents_;
};

TEST_F(Form, OpensOnTheNewestReleaseAndFabricPreselectsItsStableVersion) {
  auto form = make();
  form->open(&window_);
  ASSERT_EQ(intents_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<intent::LoadGameVersions>(intents_[0]));
  // No version is selected while the catalogue loads, so the name is the loader's sentence rather
  // than "Fabric" with a version.
  EXPECT_EQ(form->default_name(), i18n::current_loader().format("new-game-default-name", {{"loader", "Fabric"}}));
  EXPECT_FALSE(form->request());

  form->game_versions_arrived(catalogue);
  // The snapshot 24w14a stands first in the catalogue but is skipped as it isn't a release.
  EXPECT_EQ(form->game_version(), "1.21.4");
  const auto* choices = form->game_picker().list();
  ASSERT_NE(choices, nullptr);
  ASSERT_EQ(choices->size(), 4u);  // nothing left out, only releases shown by default
  EXPECT_FALSE((*choices)[0].shown_by_default);
  EXPECT_EQ((*choices)[0].tag, std::string(i18n::text("new-game-channel-snapshot")));
  EXPECT_TRUE((*choices)[1].shown_by_default);
  EXPECT_EQ(form->default_name(), "Fabric 1.21.4");
  // The test never asked for this list; the sync after the catalogue answer did.
  EXPECT_EQ(loader_requests(), (std::vector<std::pair<std::string, Loader>>{{"1.21.4", Loader::Fabric}}));
  EXPECT_FALSE(form->request());  // loader versions not there yet

  form->loader_versions_arrived(Loader::Fabric, "1.21.4", fabric);
  EXPECT_EQ(form->loader_picker().selection, "0.16.9");
  auto request = form->request();
  ASSERT_TRUE(request);
  EXPECT_EQ(*request, (NewGameRequest{.name = "Fabric 1.21.4",
                                      .game_version = "1.21.4",
                                      .loader_version = "0.16.9",
                                      .install_now = true,
                                      .loader = Loader::Fabric}));

  form->choose_pick(LoaderPick::Latest);
  // Latest takes the head of the list, even though it is a testing version; the picker's selection
  // plays no part.
  EXPECT_EQ(form->request()->loader_version, "0.17.0-beta.1");
  form->set_name("   ");  // only spaces: the default name
  EXPECT_EQ(form->request()->name, "Fabric 1.21.4");
  form->set_name("  My World ");
  EXPECT_EQ(form->request()->name, "My World");
}

TEST_F(Form, ACatalogueWithoutAReleaseSelectsNothing) {
  auto form = make();
  form->open(&window_);
  form->game_versions_arrived(std::vector<CatalogEntry>{entry("24w14a", CatalogEntry::Kind::Snapshot)});
  EXPECT_FALSE(form->game_version());
  EXPECT_FALSE(form->request());
  // The loader is Fabric, but without a game version there is nothing to ask loader versions for.
  EXPECT_TRUE(loader_requests().empty());
  // Without a version the name is the loader's sentence; vanilla has a sentence of its own.
  form->choose_loader(Loader::Vanilla);
  EXPECT_EQ(form->default_name(), i18n::text("new-game-default-name-vanilla"));

  // Catalogue answers aren't matched to a request, so a second one simply replaces the first.
  form->game_versions_arrived(std::unexpected(Failure{"Can't read the version list", "could not reach the service"}));
  EXPECT_EQ(form->game_picker().choices, PickerChoices(PickerFailed{"Can't read the version list", "could not reach the service"}));
}

TEST_F(Form, AnAnswerForAGameVersionOrLoaderTheUserLeftIsDropped) {
  auto form = make();
  form->open(&window_);
  form->game_versions_arrived(catalogue);
  form->pick_game_version("1.21.3");
  form->choose_loader(Loader::NeoForge);
  // Each change of version or loader makes a new pair, and each new pair is asked for at once.
  EXPECT_EQ(loader_requests(),
            (std::vector<std::pair<std::string, Loader>>{
                {"1.21.4", Loader::Fabric}, {"1.21.3", Loader::Fabric}, {"1.21.3", Loader::NeoForge}}));

  // The form now waits for NeoForge on 1.21.3. The first answer differs in both loader and
  // version, the second in the loader alone, and both are dropped.
  form->loader_versions_arrived(Loader::Fabric, "1.21.4", fabric);
  form->loader_versions_arrived(Loader::Fabric, "1.21.3", fabric);
  EXPECT_FALSE(form->loader_versions());
  EXPECT_EQ(form->loader_picker().choices, PickerChoices(PickerLoading{}));

  form->loader_versions_arrived(Loader::NeoForge, "1.21.3",
                                std::unexpected(Failure{"Can't read NeoForge versions", "no loader source"}));
  EXPECT_EQ(form->loader_picker().choices, PickerChoices(PickerFailed{"Can't read NeoForge versions", "no loader source"}));
  // The failed answer leaves its pair recorded, so the syncs after it don't ask again by
  // themselves.
  EXPECT_FALSE(form->request());

  // Retry asks again; an empty list can give no request.
  form->retry_loader_versions();
  // Three requests came from the choices above and the fourth from the retry.
  EXPECT_EQ(loader_requests().size(), 4u);
  form->loader_versions_arrived(Loader::NeoForge, "1.21.3", std::vector<LoaderVersion>{});
  EXPECT_FALSE(form->request());
}

TEST_F(Form, GoingBackToALoaderAlreadyAnsweredAsksNoMore) {
  auto form = make();
  form->open(&window_);
  form->game_versions_arrived(catalogue);
  form->loader_versions_arrived(Loader::Fabric, "1.21.4", fabric);
  form->choose_loader(Loader::Vanilla);
  // Vanilla needs no loader version, so the request is complete without looking at the loader
  // list.
  EXPECT_EQ(form->request()->loader_version, std::nullopt);
  EXPECT_EQ(form->request()->name, live::loader_label(Loader::Vanilla) + " 1.21.4");
  form->choose_loader(Loader::Fabric);
  // Vanilla leaves the recorded pair and its list in place, so coming back to Fabric on 1.21.4
  // finds both still valid.
  EXPECT_EQ(loader_requests().size(), 1u);
  EXPECT_EQ(form->request()->loader_version, "0.16.9");
}

TEST_F(Form, ARetryOfTheCatalogueClearsTheChoiceAndTakesThePreferredAgain) {
  auto form = make();
  form->open(&window_);
  form->game_versions_arrived(catalogue);
  form->pick_game_version("1.21.3");
  form->retry_game_versions();
  // Loading drops the user's 1.21.3. Had it been kept, the new list would contain it and the
  // picker would hold on to it instead of taking 1.21.4.
  EXPECT_FALSE(form->game_version());
  form->game_versions_arrived(catalogue);
  EXPECT_EQ(form->game_version(), "1.21.4");
}

TEST(Resolve, EachPickTakesItsVersionOrNone) {
  const std::vector<LoaderVersion> unmarked = {{"2.0", false}, {"1.0", false}};
  struct Case {
    LoaderPick pick;
    std::vector<LoaderVersion> versions;
    std::optional<std::string> picked;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {LoaderPick::Stable, fabric, std::nullopt, "0.16.9"},
      {LoaderPick::Stable, unmarked, std::nullopt, "2.0"},  // nothing stable: the first
      {LoaderPick::Latest, fabric, std::nullopt, "0.17.0-beta.1"},
      {LoaderPick::Latest, {}, std::nullopt, std::nullopt},
      {LoaderPick::Other, fabric, "0.16.8", "0.16.8"},
      {LoaderPick::Other, fabric, std::nullopt, std::nullopt},
      {LoaderPick::Other, fabric, "0.1", std::nullopt},
  };
  for (const auto& c : cases) {
    // The pick is cast to a number because a scoped enum has no stream output; a failure then
    // shows 0, 1 or 2.
    EXPECT_EQ(resolve(c.pick, c.versions, c.picked), c.expected) << static_cast<int>(c.pick);
  }
}

TEST(LoaderSegments, FollowTheRowsOrder) {
  const Loader order[] = {Loader::Vanilla, Loader::Fabric, Loader::NeoForge, Loader::Forge, Loader::Quilt};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(loader_of_segment(i), order[i]);
    // Checks both directions, so the two switches can't drift apart without a failure here.
    EXPECT_EQ(loader_segment(order[i]), i);
  }
  EXPECT_EQ(loader_of_segment(9), Loader::Quilt);
}

TEST_F(Form, ChangeModeStartsOnTheGamesSetupAndAsksOnlyForAChange) {
  auto form = make();
  // The game has 0.16.8 while the list recommends 0.16.9, which shows whether the present version
  // or the recommended one was selected.
  form->set_runtime({.game_version = "1.20.6", .loader_version = "0.16.8", .loader = Loader::Fabric, .snapshot = {}});
  form->open(&window_);
  form->game_versions_arrived(catalogue);
  EXPECT_EQ(form->game_version(), "1.20.6");  // not in the catalogue, still chosen
  form->loader_versions_arrived(Loader::Fabric, "1.20.6", fabric);
  EXPECT_EQ(form->loader_picker().selection, "0.16.8");
  EXPECT_EQ(form->loader_pick(), LoaderPick::Other);
  // The version, the loader and the pick of 0.16.8 all equal the present setup, which counts as no
  // request.
  EXPECT_FALSE(form->request());  // nothing changed

  // Picking in the picker is enough here, because the prefill has already set the pick to Other.
  form->pick_loader_version("0.16.9");
  EXPECT_EQ(*form->request(), (NewGameRequest{.name = {},
                                              .game_version = "1.20.6",
                                              .loader_version = "0.16.9",
                                              .install_now = false,
                                              .loader = Loader::Fabric}));

  // The game's own version is offered once: a later list for the same setup takes the stable one.
  form->choose_pick(LoaderPick::Stable);
  // The retry clears the picker's selection, so the next list chooses afresh. With the prefill
  // used up, that choice is the recommended 0.16.9.
  form->retry_loader_versions();
  form->loader_versions_arrived(Loader::Fabric, "1.20.6", fabric);
  EXPECT_EQ(form->loader_pick(), LoaderPick::Stable);
  EXPECT_EQ(form->loader_picker().selection, "0.16.9");
}

TEST_F(Form, ASubmitIsSentOnceAfterTheEventAndAFailureLeavesThePickersDisabled) {
  auto form = make();
  int closings = 0;
  QObject::connect(form.get(), &NewGameForm::closing, [&] { ++closings; });
  form->open(&window_);
  form->game_versions_arrived(catalogue);
  // Vanilla makes the form ready to submit without a loader answer.
  form->choose_loader(Loader::Vanilla);
  form->submit();
  // Ignored because the form is already busy, which is why one intent is counted below.
  form->submit();
  EXPECT_TRUE(form->busy());
  EXPECT_TRUE(submits().empty());  // deferred
  // Runs the queued call that hands the request to the host.
  QCoreApplication::processEvents();
  ASSERT_EQ(submits().size(), 1u);
  EXPECT_EQ(submits()[0].name, live::loader_label(Loader::Vanilla) + " 1.21.4");
  EXPECT_TRUE(form->game_picker().disabled);

  form->fail_submit({"Couldn't create it; you can try again", "name is empty"});
  EXPECT_FALSE(form->busy());
  ASSERT_TRUE(form->error());
  EXPECT_EQ(form->error()->details, "name is empty");
  EXPECT_TRUE(form->game_picker().disabled);
  EXPECT_TRUE(form->loader_picker().disabled);
  form->pick_game_version("1.21.3");  // a disabled picker changes nothing
  EXPECT_EQ(form->game_version(), "1.21.4");

  // The failure cleared the busy state but not the choices, so the same request can be built and
  // sent again. Submitting also clears the old error.
  form->submit();
  QCoreApplication::processEvents();
  EXPECT_EQ(submits().size(), 2u);
  EXPECT_FALSE(form->error());
  form->finish_submit();
  // The signal is delivered directly on the same thread, so the count is right without processing
  // events.
  EXPECT_EQ(closings, 1);
}

// The results are indexes into the list of choices. A search looks through hidden choices too,
// ignores outer spaces and letter case, and finds "W14" in 24w14a; with no search, the flag
// decides between the default choices and all of them.
TEST(ListingRule, SearchesEveryChoiceAndOtherwiseShowsTheDefaultOnes) {
  const std::vector<Choice> choices = {{"24w14a", "Snapshot", false}, {"1.21.4", {}, true}, {"1.21.4-rc1", {}, false}};
  EXPECT_EQ(listed_choices(choices, "", false), (std::vector<std::size_t>{1}));
  EXPECT_EQ(listed_choices(choices, "", true), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(listed_choices(choices, "  1.21.4 ", false), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(listed_choices(choices, "W14", false), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(listed_choices(choices, "1.7", true).empty());

  PickerState picker;
  picker.selection = "1.21.4";
  picker.set_choices(choices, "24w14a");
  // The preferred 24w14a gives way to a selection the new list still holds.
  EXPECT_EQ(picker.selection, "1.21.4");  // listed, so kept
  picker.set_choices(std::vector<Choice>{{"1.0", {}, true}}, std::nullopt);
  // 1.21.4 isn't in the new list and no preferred version is given, so nothing stays selected.
  EXPECT_EQ(picker.selection, std::nullopt);
}

}  // namespace
}  // namespace tervane_ui::features::new_game
