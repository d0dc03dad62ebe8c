// The wardrobe's changes through the real launcher service: a Microsoft account signed in at
// the loopback identity fakes, whose profile service accepts or refuses skins and capes per
// test; offline accounts on local files.
#include <QCoreApplication>
#include <QLineEdit>
#include <chrono>

#include <gtest/gtest.h>

#include "tervane_core/accounts/credentials.hpp"
#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_testkit/fake_microsoft.hpp"
#include "tervane_testkit/fake_profiles.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/skin_dialog/skin_dialog.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::features::accounts {
namespace wardrobe_work_test {

namespace tk = tervane_testkit;
namespace skin = tervane_core::appearance::skin;
namespace action = wardrobe::action;
using namespace std::chrono_literals;
using tervane_ui::testing::pump_until;

// The fake profile service and the profiles built in `wearing` share this id, so both describe one
// player.
const std::string player = "914e9094dd43376aa052b63bf94389aa";

using skin::testing::grey_skin_png;

// Drives a real launcher service and the `Accounts` controller against loopback fakes. A test
// signs in or adds an account, imports skins, shows the account, requests wardrobe actions and
// waits for the background runs to end before it checks the counters on the fakes.
class WardrobeWorkTest : public ::testing::Test {
 protected:
  // With the default of zero the confirming read follows a change at once; `WardrobePauseTest`
  // passes a long delay to hold a run in its pause.
  explicit WardrobeWorkTest(std::chrono::milliseconds confirm_delay = 0ms) {
    testing::test_app();
    auto options = testing::identity_options(dir_.path() / "data", server_.base_url());
    options.confirm_delay = confirm_delay;
    service_ = testing::open_service(std::move(options));
    // A fatal gtest assertion cannot be used in a constructor, so a throw keeps the null service
    // from being used below.
    if (!service_) throw std::runtime_error("no service");
    accounts_ = std::make_unique<Accounts>();
    accounts_->set_worker(testing::worker_over(service_));
    accounts_->on_event([this](const AccountsEvent& event) {
      if (event.kind == AccountsEvent::Kind::ListChanged) ++list_changes_;
    });
    // Posted toasts are shared by the whole process; taking them here keeps those of an earlier
    // test out of the checks that none were posted.
    toast::posted().take_all();
  }

  // The controller goes first. Objects it handed to `deleteLater` need an explicit flush because
  // no event loop is running any more, and the flush happens while the service and the fakes still
  // exist.
  ~WardrobeWorkTest() override {
    accounts_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Returns the account key, or an empty string when the sign-in fails. It also creates
  // `profiles_`, so it must run before `wearing` or any other use of that fake.
  std::string sign_in() {
    auto signed_in = service_->accounts().microsoft_sign_in({}, nullptr);
    EXPECT_TRUE(signed_in) << signed_in.error().message();
    profiles_.emplace(server_, player);
    profiles_.value().accept_skins();
    profiles_.value().accept_capes();
    return signed_in ? signed_in->first : std::string();
  }
  // Writes a skin of one grey shade to the temporary folder; the tests tell pictures apart by
  // their shade.
  std::filesystem::path picture(const std::string& name, std::uint8_t shade) {
    const auto png = grey_skin_png(shade);
    return dir_.write(name, std::string(png.begin(), png.end()));
  }
  // Adds a picture to the library and pairs it with a cape, returning its library id or an empty
  // string on failure. Shade 7 is read from "lib7.png". The default pairing leaves the worn cape
  // alone, so wearing such a skin sends no cape change.
  std::string import(std::uint8_t shade, skin::PairedCape cape = {}) {
    auto added = service_->appearance().import_library_skin(picture("lib" + std::to_string(shade) + ".png", shade),
                                                            std::nullopt);
    EXPECT_TRUE(added) << added.error().message();
    if (!added) return {};
    EXPECT_TRUE(service_->appearance().set_library_skin_cape(added->id, std::move(cape)));
    return added->id;
  }
  // The profile as the service shows it after a change: this shade is the active skin.
  void wearing(std::uint8_t shade, const std::string& variant = "CLASSIC") {
    // Shade 7 is served as texture "worn7" and listed as the active skin "s7". The single cape is
    // inactive, so the profile offers "cape-1" without wearing it.
    const std::string url = profiles_.value().texture("worn" + std::to_string(shade), grey_skin_png(shade));
    profiles_.value().set(tk::profile_json(player, tk::skin_json("s" + std::to_string(shade), url, "ACTIVE", variant),
                                    tk::cape_json("cape-1", url, "INACTIVE", "Migrator")));
  }
  // Rebuilds the account rows from the current settings. An account added since the last call has
  // no row until this runs.
  void feed() {
    const auto& endpoints = service_->endpoints();
    accounts_->set_inputs({.accounts = live::account_rows(service_->settings()->snapshot(),
                                                          {endpoints.little_skin_api_root(), endpoints.little_skin}),
                           .loaded = true});
  }
  // Shows the account in the detail and waits for its first listing.
  wardrobe::Wardrobe& show(const std::string& key) {
    feed();
    const auto& rows = accounts_->inputs().accounts;
    // `select` takes a row index, so the key is looked up first; a key without a row would give
    // the row count, one past the last row.
    accounts_->select(static_cast<std::size_t>(std::ranges::find(rows, key, &live::AccountRow::key) - rows.begin()));
    accounts_->ensure_viewer();
    wardrobe::Wardrobe& shown = *accounts_->viewer()->wardrobe;
    EXPECT_TRUE(settle());
    return shown;
  }
  // Every run, listing and look read has ended.
  bool settle() {
    // The three counters are checked together because a finished run can start a listing: waiting
    // for the runs alone could return before that listing ended.
    return pump_until([&] {
      return accounts_->wardrobe_runs() == 0 && accounts_->listings_running() == 0 &&
             accounts_->looks_running() == 0;
    });
  }
  // For tests that need only the end state. Those that look at a state in between call `request`
  // and pump for it themselves.
  bool run(wardrobe::Wardrobe& shown, wardrobe::WardrobeAction request) {
    shown.request(std::move(request), nullptr);
    return settle();
  }
  // Empty when there is no failure, so comparing it with a text also proves that a failure is
  // shown.
  std::string failure_text(const wardrobe::Wardrobe& shown) const {
    return shown.failure().has_value() ? shown.failure().value().message : std::string();
  }

  // Members are destroyed in reverse order: the controller and the service go before the fakes,
  // the fakes before the server they are built on, and the folder with the data goes last.
  tk::TempDir dir_;
  tk::HttpServer server_;
  tk::FakeMicrosoft microsoft_{server_};
  std::optional<tk::FakeProfiles> profiles_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::unique_ptr<Accounts> accounts_;
  // Counts `ListChanged` events; tests set it to zero just before the step they measure.
  int list_changes_ = 0;
};

// The skin is accepted and its paired cape refused, so one run ends with a confirmed skin, a
// failure and a retry.
TEST_F(WardrobeWorkTest, AMicrosoftWearWithARefusedCapeOffersTheRetryAndTheConfirmationEndsThePending) {
  const std::string key = sign_in();
  const std::string id = import(7, skin::PairedCape::cape("cape-1"));
  wearing(1);
  wardrobe::Wardrobe& shown = show(key);
  profiles_.value().refuse_capes(400);
  // The confirmation reads the profile with the library skin on.
  wearing(7);
  // Not `run`, because the retry is to be seen as soon as it is offered.
  shown.request(action::Wear{.id = id}, nullptr);
  ASSERT_TRUE(pump_until([&] { return shown.retry().has_value(); }));
  // The retry holds the cape step alone; repeating the whole `Wear` would upload the skin a second
  // time.
  EXPECT_EQ(shown.retry().value(), wardrobe::WardrobeAction(action::Cape{.id = "cape-1"}));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(shown.pending());
  EXPECT_FALSE(shown.busy());
  // The retry stays offered; the failure is the cape's.
  EXPECT_TRUE(shown.retry());
  EXPECT_FALSE(failure_text(shown).empty());
  // The fake counts the refused cape request too, so one of each means that neither step was
  // repeated.
  EXPECT_EQ(profiles_.value().skin_changes(), 1u);
  EXPECT_EQ(profiles_.value().cape_changes(), 1u);
  // The active skin in the profile is shade 7, the same picture as the library entry, so that
  // entry is marked as worn.
  EXPECT_EQ(shown.worn(), std::set<std::string>{id});
  // The failure belongs to the wardrobe itself and is not repeated as a toast.
  EXPECT_TRUE(toast::posted().take_all().empty());
}

// The same library skin is worn by two kinds of account: online it costs one upload, offline it is
// written to the settings without touching the profile service.
TEST_F(WardrobeWorkTest, WearingWithKeepMakesOneChangeAndAnOfflineWearNone) {
  const std::string key = sign_in();
  const std::string id = import(7);
  wardrobe::Wardrobe& online = show(key);
  wearing(7);
  ASSERT_TRUE(run(online, action::Wear{.id = id}));
  EXPECT_EQ(profiles_.value().skin_changes(), 1u);
  EXPECT_EQ(profiles_.value().cape_changes(), 0u);
  EXPECT_FALSE(online.pending());
  EXPECT_FALSE(online.failure());

  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  wardrobe::Wardrobe& offline = show("Steve");
  // Taken after `show`, whose own first listing would otherwise be counted with the effects of the
  // `Wear`.
  const auto reads = profiles_.value().reads();
  const auto listings = accounts_->viewer()->listings_started;
  list_changes_ = 0;
  ASSERT_TRUE(run(offline, action::Wear{.id = id}));
  EXPECT_EQ(profiles_.value().skin_changes(), 1u);
  EXPECT_EQ(profiles_.value().reads(), reads);
  // With no online profile to confirm, the run ends with one new listing and one `ListChanged`.
  EXPECT_EQ(accounts_->viewer()->listings_started, listings + 1);
  EXPECT_EQ(list_changes_, 1);
  EXPECT_FALSE(offline.busy());
  // The settings are checked directly: the offline skin is kept on the account as a local skin.
  const auto settings = service_->settings()->snapshot();
  const auto steve = std::ranges::find(settings.accounts, std::string("Steve"), [](const auto& a) { return a.key(); });
  ASSERT_NE(steve, settings.accounts.end());
  ASSERT_TRUE(steve->skin.has_value());
  EXPECT_TRUE(std::holds_alternative<tervane_core::settings::LocalSkin>(steve->skin.value()));
}

TEST_F(WardrobeWorkTest, RunsThatFailOrAreRefusedWordTheirFailure) {
  const std::string key = sign_in();
  // Written straight into the settings, so this account needs no sign-in exchange with a server.
  ASSERT_TRUE(service_->settings()->lock()->sign_in_third_party(
      server_.url("/ygg/"), *tervane_core::accounts::ProfileId::parse("00112233445566778899aabbccddeeff"), "Kai",
      "kai@example.org"));
  feed();
  // The account just added is the last row.
  const std::string kai = accounts_->inputs().accounts.back().key;
  const std::string id = import(3);
  for (const wardrobe::WardrobeAction& request :
       {wardrobe::WardrobeAction(action::Wear{.id = id}),
        wardrobe::WardrobeAction(action::WearDraft{
            .id = id, .model = skin::SkinModel::Slim, .cape = {}, .texture = std::nullopt})}) {
    // Called directly and not through the page, so it blocks this thread and the raw `RunFailure`
    // can be checked. Both wearing a skin and wearing an edited draft must be refused as read-only
    // for this account.
    auto ran = run_wardrobe_action(*service_, kai, request);
    ASSERT_FALSE(ran);
    EXPECT_EQ(live::account_failure(ran.error().error).message, i18n::text("account-look-error-read-only"));
  }

  // No active skin to save.
  wardrobe::Wardrobe& shown = show(key);
  ASSERT_TRUE(run(shown, action::SaveCurrent{}));
  EXPECT_EQ(failure_text(shown), i18n::text("account-look-error-missing"));
  EXPECT_FALSE(shown.busy());
  // A refused cape on its own is a plain failure: nothing waits for a confirmation.
  profiles_.value().refuse_capes(400);
  // Read after the first listing, so that any further read could only come from the run below.
  const auto reads = profiles_.value().reads();
  ASSERT_TRUE(run(shown, action::ApplyCurrent{.model = skin::SkinModel::Wide,
                                             .model_changed = false,
                                             .cape_changed = true,
                                             .cape = skin::PairedCape::hidden(),
                                             .texture = std::nullopt}));
  EXPECT_TRUE(shown.failure());
  EXPECT_FALSE(shown.pending());
  EXPECT_FALSE(shown.retry());
  EXPECT_FALSE(shown.busy());
  // No skin step succeeded before the cape was refused, so there is no change to confirm and the
  // profile is not read again.
  EXPECT_EQ(profiles_.value().reads(), reads);
}

// Covers both ends of `ApplyCurrent`: a change that turns out to be none, and a new file whose
// upload succeeds before the cape step fails.
TEST_F(WardrobeWorkTest, ApplyingTheCurrentLook) {
  const std::string key = sign_in();
  wearing(5, "SLIM");
  wardrobe::Wardrobe& shown = show(key);
  // Only the model, and it is already worn: no upload, and the wardrobe is free again.
  ASSERT_TRUE(run(shown, action::ApplyCurrent{.model = skin::SkinModel::Slim,
                                             .model_changed = true,
                                             .cape_changed = false,
                                             .cape = {},
                                             .texture = std::nullopt}));
  // The profile already says SLIM, so asking for `Slim` is settled without a request, even with
  // `model_changed` set.
  EXPECT_EQ(profiles_.value().skin_changes(), 0u);
  EXPECT_FALSE(shown.busy());
  EXPECT_FALSE(shown.pending());
  EXPECT_FALSE(shown.failure());

  // A new file with a refused cape: the skin went up, the cape is offered again.
  profiles_.value().refuse_capes(400);
  // The skin step comes before the cape step, so the picture of shade 90 is uploaded once although
  // the cape is then refused.
  shown.request(action::ApplyCurrent{.model = skin::SkinModel::Wide,
                                     .model_changed = true,
                                     .cape_changed = true,
                                     .cape = skin::PairedCape::cape("cape-2"),
                                     .texture = picture("new.png", 90)},
                nullptr);
  ASSERT_TRUE(pump_until([&] { return shown.retry().has_value(); }));
  EXPECT_EQ(shown.retry().value(), wardrobe::WardrobeAction(action::Cape{.id = "cape-2"}));
  wearing(90);
  ASSERT_TRUE(settle());
  EXPECT_EQ(profiles_.value().skin_changes(), 1u);
  EXPECT_FALSE(shown.busy());
}

// Replacing the picture moves the entry to a new id, so the model and the cape have to be stored
// under that id and not the one the draft was opened with.
TEST_F(WardrobeWorkTest, ASavedDraftWithANewPictureKeepsItsModelAndCapeOnTheNewId) {
  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  const std::string id = import(3);
  wardrobe::Wardrobe& shown = show("Steve");
  ASSERT_TRUE(run(shown, action::SaveDraft{.id = id,
                                          .model = skin::SkinModel::Slim,
                                          .cape = skin::PairedCape::cape("c"),
                                          .texture = picture("draft.png", 60)}));
  EXPECT_FALSE(shown.failure());
  // One entry means the new picture took the place of the old one and was not added beside it.
  ASSERT_EQ(shown.library().size(), 1u);
  const skin::LibrarySkin& saved = shown.library().front();
  EXPECT_NE(saved.id, id);
  EXPECT_EQ(saved.model, skin::SkinModel::Slim);
  EXPECT_EQ(saved.cape, skin::PairedCape::cape("c"));
}

// The bad file sits between two good ones: the one before it stays in the library and the one
// after it is never tried.
TEST_F(WardrobeWorkTest, AnImportStopsAtTheFirstBadFileAndTheListingShowsWhatCameIn) {
  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  wardrobe::Wardrobe& shown = show("Steve");
  const auto first = picture("first.png", 10);
  const auto bad = dir_.write("bad.png", "not a picture");
  const auto third = picture("third.png", 30);
  ASSERT_TRUE(run(shown, action::Import{.paths = {first, bad, third}}));
  EXPECT_EQ(failure_text(shown), i18n::text("account-look-error-picture"));
  ASSERT_EQ(shown.library().size(), 1u);
  // The entry is named after its file, without the extension.
  EXPECT_EQ(shown.library().front().name, "first");
  // The service's own library is checked as well, so the third file is known to be absent there
  // and not just missing from the view.
  EXPECT_EQ(service_->appearance().skin_library()->size(), 1u);
  EXPECT_FALSE(shown.busy());
}

// A minute's delay keeps a run waiting for its confirmation long enough for a test to act during
// the pause.
class WardrobePauseTest : public WardrobeWorkTest {
 protected:
  WardrobePauseTest() : WardrobeWorkTest(60s) {}
};

TEST_F(WardrobePauseTest, AnotherAccountChosenDuringThePauseEndsTheRunSilently) {
  const std::string key = sign_in();
  const std::string id = import(7);
  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  wardrobe::Wardrobe& online = show(key);
  // `run` would wait for the whole pause to end, so the request is made on its own.
  online.request(action::Wear{.id = id}, nullptr);
  // `pending` marks the point where the change has gone out and waits for its confirmation.
  ASSERT_TRUE(pump_until([&] { return online.pending().has_value(); }));
  const auto reads = profiles_.value().reads();
  wardrobe::Wardrobe& offline = show("Steve");
  // Choosing another account ended the paused run: it no longer counts as running, made no
  // confirming read, and left no failure on the wardrobe now shown.
  EXPECT_EQ(accounts_->wardrobe_runs(), 0u);
  EXPECT_EQ(profiles_.value().reads(), reads);
  EXPECT_FALSE(offline.failure());
  EXPECT_FALSE(offline.busy());
}

TEST_F(WardrobeWorkTest, SavingTheOfflineFormReloadsTheLookAndRowsWithoutAToast) {
  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  show("Steve");
  skin_dialog::SkinDialog* dialog = accounts_->viewer()->skin_dialog.data();
  ASSERT_NE(dialog, nullptr);
  dialog->choose_kind(skin_dialog::SkinKind::Local);
  // The file exists but holds no picture, so the save fails after it was submitted; the dialog
  // keeps the failure and the account rows are not reloaded.
  dialog->skin_input()->setText(QString::fromStdString(dir_.write("gone.png", "no picture").string()));
  list_changes_ = 0;
  dialog->submit();
  ASSERT_TRUE(pump_until([&] { return !dialog->form().saving(); }));
  ASSERT_TRUE(dialog->form().failure());
  EXPECT_EQ(list_changes_, 0);

  dialog->skin_input()->setText(QString::fromStdString(picture("mine.png", 44).string()));
  dialog->submit();
  // The end of saving and the list change are separate signals, so both are awaited before the
  // result is checked.
  ASSERT_TRUE(pump_until([&] { return !dialog->form().saving() && list_changes_ == 1; }));
  EXPECT_FALSE(dialog->form().failure());
  ASSERT_TRUE(settle());
  // Steve is the only account here, so the last one is the account that was saved.
  EXPECT_TRUE(service_->settings()->snapshot().accounts.back().skin.has_value());
  EXPECT_TRUE(toast::posted().take_all().empty());
}

}  // namespace wardrobe_work_test
}  // namespace tervane_ui::features::accounts
