// The Accounts page's looks, wardrobe listings and faces, through the real launcher service:
// offline accounts on local skin files, a Microsoft account signed in at the loopback identity
// fakes, its profile and textures from the loopback profile service.
#include <QCoreApplication>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/accounts/account.hpp"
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
#include "tervane_ui/skin_view/skin_view.hpp"
#include "tervane_ui/skin_view/skin_viewer.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::features::accounts {
namespace look_test {

namespace tk = tervane_testkit;
namespace skin = tervane_core::appearance::skin;
using tervane_core::settings::LocalSkin;
using tervane_ui::testing::pump_until;

const std::string look_player = "914e9094dd43376aa052b63bf94389aa";

using skin::testing::grey_skin_png;

class AccountLooksTest : public ::testing::Test {
 protected:
  AccountLooksTest() {
    testing::test_app();
    auto options = testing::identity_options(dir_.path() / "data", server_.base_url());
    service_ = testing::open_service(std::move(options));
    if (!service_) throw std::runtime_error("no service");
    accounts_ = std::make_unique<Accounts>();
    accounts_->set_worker(testing::worker_over(service_));
  }

  ~AccountLooksTest() override {
    accounts_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string sign_in() {
    auto signed_in = service_->accounts().microsoft_sign_in({}, nullptr);
    EXPECT_TRUE(signed_in) << signed_in.error().message();
    // From here on the profile service is the test's.
    profiles_.emplace(server_, look_player);
    return signed_in ? signed_in->first : std::string();
  }
  // An offline account wearing a local skin file of this shade.
  std::filesystem::path add_offline(const std::string& name, std::optional<std::uint8_t> shade) {
    EXPECT_TRUE(service_->accounts().add_account(name, std::nullopt));
    if (!shade) return {};
    const auto png = grey_skin_png(*shade);
    auto file = dir_.write(name + ".png", std::string(png.begin(), png.end()));
    EXPECT_TRUE(service_->appearance().set_account_skin(name, LocalSkin{.model = skin::SkinModel::Wide, .skin = file, .cape = std::nullopt}));
    return file;
  }
  std::string import(std::uint8_t shade) {
    const auto png = grey_skin_png(shade);
    auto added = service_->appearance().import_library_skin(
        dir_.write("lib" + std::to_string(shade) + ".png", std::string(png.begin(), png.end())), std::nullopt);
    EXPECT_TRUE(added) << added.error().message();
    return added ? added->id : std::string();
  }
  void feed(bool loaded = true) {
    const auto& endpoints = service_->endpoints();
    accounts_->set_inputs({.accounts = live::account_rows(service_->settings()->snapshot(),
                                                          {endpoints.little_skin_api_root(), endpoints.little_skin}),
                           .loaded = loaded});
  }
  std::size_t row_of(const std::string& key) const {
    const auto& rows = accounts_->inputs().accounts;
    return static_cast<std::size_t>(
        std::ranges::find(rows, key, &live::AccountRow::key) - rows.begin());
  }
  // Shows the row in the detail, as a click and the next render do.
  const AccountViewer& show(const std::string& key) {
    accounts_->select(row_of(key));
    accounts_->ensure_viewer();
    return *accounts_->viewer();
  }
  // Both stages of every listing started for the viewer have landed.
  bool listed(const AccountViewer& viewer) const {
    return accounts_->listings_running() == 0 && viewer.pictures_applied == viewer.listings_started;
  }
  static bool ready(const AccountViewer& viewer) {
    return std::holds_alternative<skin_view::Ready>(viewer.skin_viewer->state());
  }

  tk::TempDir dir_;
  tk::HttpServer server_;
  tk::FakeMicrosoft microsoft_{server_};
  std::optional<tk::FakeProfiles> profiles_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::unique_ptr<Accounts> accounts_;
};

TEST_F(AccountLooksTest, AnOfflineSkinShowsWithTwoLibraryThumbnailsAndNoProfileRead) {
  add_offline("Steve", 40);
  import(1);
  import(2);
  feed();
  const AccountViewer& viewer = show("Steve");
  ASSERT_NE(viewer.wardrobe, nullptr);
  ASSERT_TRUE(pump_until([&] { return ready(viewer) && viewer.wardrobe->skin_pictures().size() == 2; }));
  const auto& look = std::get<skin_view::Ready>(viewer.skin_viewer->state()).look;
  ASSERT_NE(look.skin, nullptr);
  EXPECT_EQ(viewer.wardrobe->library().size(), 2u);
  // Offline: no profile, no capes, no worn set.
  EXPECT_FALSE(viewer.wardrobe->profile());
  EXPECT_TRUE(viewer.wardrobe->cape_textures().empty());
  EXPECT_EQ(server_.requests("/minecraft/profile"), 0u);
}

TEST_F(AccountLooksTest, EachAccountKindGetsItsViewsAndAViewerLivesWhileItsChoiceStays) {
  const std::string microsoft = sign_in();
  add_offline("Steve", 40);
  ASSERT_TRUE(service_->settings()->lock()->sign_in_third_party(
      server_.url("/ygg/"), *tervane_core::accounts::ProfileId::parse("00112233445566778899aabbccddeeff"), "Kai",
      "kai@example.org"));
  feed();
  const auto kai = accounts_->inputs().accounts.back().key;

  const struct {
    std::string key;
    bool wardrobe;
    bool form;
  } kinds[] = {{microsoft, true, false}, {"Steve", true, true}, {kai, false, false}};
  for (const auto& kind : kinds) {
    const AccountViewer& viewer = show(kind.key);
    EXPECT_EQ(viewer.wardrobe != nullptr, kind.wardrobe) << kind.key;
    EXPECT_EQ(viewer.skin_dialog != nullptr, kind.form) << kind.key;
    if (viewer.wardrobe) {
      EXPECT_EQ(viewer.wardrobe->online(), kind.key == microsoft);
    }
  }

  // The same account and choice: the same viewer, no new read.
  const AccountViewer& steve = show("Steve");
  ASSERT_TRUE(pump_until([&] { return ready(steve); }));
  const auto serial = steve.serial;
  ASSERT_TRUE(service_->settings()->lock()->set_needs_sign_in(microsoft, true));
  feed();
  accounts_->ensure_viewer();
  EXPECT_EQ(accounts_->viewer()->serial, serial);
  EXPECT_EQ(accounts_->viewer()->skin_viewer->generation(), 1u);
  // Another cape path on the same skin: a new viewer reads the look again.
  const auto cape_png = skin::testing::png(skin::testing::filled(64, 32, {200, 0, 0, 255}));
  const auto cape = dir_.write("cape.png", std::string(cape_png.begin(), cape_png.end()));
  const auto& choice = std::get<LocalSkin>(accounts_->inputs().accounts[row_of("Steve")].look.value());
  ASSERT_TRUE(service_->settings()->lock()->set_account_skin(
      "Steve", LocalSkin{.model = choice.model, .skin = choice.skin, .cape = cape}));
  feed();
  accounts_->ensure_viewer();
  EXPECT_EQ(accounts_->viewer()->serial, serial + 1);
  EXPECT_EQ(accounts_->look_serial(), serial + 1);
  ASSERT_TRUE(pump_until([&] { return ready(*accounts_->viewer()); }));
  EXPECT_NE(std::get<skin_view::Ready>(accounts_->viewer()->skin_viewer->state()).look.cape, nullptr);
}

TEST_F(AccountLooksTest, ALateLookOfAnEarlierViewerIsDropped) {
  const std::string a = sign_in();
  add_offline("Steve", 40);
  feed();
  // The list's faces read the Microsoft profile too: let them land, then drop the profile they
  // cached, so the viewer's own read is the one the gate holds. A face read that got past the
  // gate first would leave the viewer a fresh profile and nothing to hold.
  ASSERT_TRUE(pump_until([&] { return accounts_->face_loads_running() == 0; }));
  service_->appearance().forget(a);
  tk::Gate gate;
  server_.inject("/minecraft/profile", tk::When::always(), tk::Fault::hold_before_headers(gate));
  const std::uint64_t n = accounts_->look_serial();
  EXPECT_EQ(show(a).serial, n + 1);
  ASSERT_TRUE(gate.wait_for_waiting(1));
  EXPECT_EQ(show("Steve").serial, n + 2);
  const AccountViewer& again = show(a);
  EXPECT_EQ(again.serial, n + 3);
  gate.open();
  // Every read of both viewers has answered and landed.
  ASSERT_TRUE(pump_until([&] { return accounts_->looks_running() == 0 && ready(again); }));
  EXPECT_EQ(accounts_->viewer()->serial, n + 3);
  // One look applied to this viewer: the earlier viewer's arrived and was dropped.
  EXPECT_EQ(again.skin_viewer->generation(), 1u);
}

TEST_F(AccountLooksTest, AFailedReadAfterAShownLookKeepsItWithTheStaleNotice) {
  const auto file = add_offline("Steve", 40);
  feed();
  const AccountViewer& viewer = show("Steve");
  ASSERT_TRUE(pump_until([&] { return ready(viewer); }));
  std::filesystem::remove(file);
  accounts_->load_look(viewer.key, viewer.serial);
  ASSERT_TRUE(pump_until([&] { return viewer.skin_viewer->stale().has_value(); }));
  EXPECT_TRUE(ready(viewer));
  EXPECT_EQ(viewer.skin_viewer->stale().value().message, i18n::text("skin-view-failed"));
  skin_view::SkinView view(*viewer.skin_viewer);
  view.refresh();
  EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("skin-view-stale-technical")), nullptr);
}

TEST_F(AccountLooksTest, AMicrosoftListingReadsTheProfileCapesAndWornSkins) {
  const std::string key = sign_in();
  const std::string worn = import(7);
  import(8);
  const std::string gone = import(9);
  // One library picture unreadable: only it lacks a thumbnail.
  std::filesystem::remove(service_->appearance().library_skin(gone)->path);
  const auto cape_png = skin::testing::png(skin::testing::filled(64, 32, {200, 0, 0, 255}));
  const std::string cape_url = profiles_.value().texture("cape", cape_png);
  const std::string skin_url = profiles_.value().texture("worn", grey_skin_png(7));
  profiles_.value().set(tk::profile_json(look_player, tk::skin_json("s", skin_url, "ACTIVE", "CLASSIC"),
                                  tk::cape_json("c1", cape_url, "ACTIVE", "Migrator")));
  feed();
  const AccountViewer& viewer = show(key);
  ASSERT_TRUE(pump_until([&] { return viewer.wardrobe->skin_pictures().size() == 2 && !viewer.wardrobe->worn().empty(); }));
  EXPECT_EQ(viewer.wardrobe->library().size(), 3u);
  EXPECT_FALSE(viewer.wardrobe->skin_textures().contains(gone));
  EXPECT_EQ(viewer.wardrobe->worn(), std::set<std::string>{worn});
  EXPECT_TRUE(viewer.wardrobe->cape_textures().contains("c1"));
  ASSERT_TRUE(viewer.wardrobe->profile());
  EXPECT_FALSE(viewer.wardrobe->stale());

  // Without the profile: nothing of it is read or replaced.
  const auto reads = profiles_.value().reads();
  accounts_->list_wardrobe(key, viewer.serial, false);
  ASSERT_TRUE(pump_until([&] { return listed(viewer); }));
  EXPECT_EQ(profiles_.value().reads(), reads);
  EXPECT_TRUE(viewer.wardrobe->profile());
  EXPECT_EQ(viewer.wardrobe->worn(), std::set<std::string>{worn});

  // A comparison that fails counts as not worn: an empty set, not the old one.
  profiles_.value().set(tk::profile_json(look_player, tk::skin_json("s", server_.url("/texture/missing"), "ACTIVE", "CLASSIC")));
  ASSERT_TRUE(service_->appearance().refresh_account_profile(service_->accounts(), key, {}));
  accounts_->list_wardrobe(key, viewer.serial, true);
  ASSERT_TRUE(pump_until([&] { return viewer.wardrobe->worn().empty(); }));
}

TEST_F(AccountLooksTest, OnlyAPassingBlockOfTheProfileServiceGivesTheStaleNote) {
  const std::string key = sign_in();
  feed();
  const AccountViewer& viewer = show(key);
  ASSERT_TRUE(pump_until([&] { return listed(viewer); }));
  const struct {
    int status;
    bool stale;
  } cases[] = {{503, true}, {403, false}, {401, false}};
  for (const auto& c : cases) {
    // A fresh state with the profile cached, then a strict read that the service refuses.
    service_->appearance().forget(key);
    profiles_.value().set(tk::profile_json(look_player));
    ASSERT_TRUE(service_->appearance().account_profile(service_->accounts(), key));
    profiles_.value().refuse(c.status);
    EXPECT_FALSE(service_->appearance().refresh_account_profile(service_->accounts(), key, {}));
    accounts_->list_wardrobe(key, viewer.serial, true);
    ASSERT_TRUE(pump_until([&] { return listed(viewer); }));
    EXPECT_EQ(viewer.wardrobe->stale().has_value(), c.stale) << c.status;
    if (c.stale) {
      EXPECT_EQ(viewer.wardrobe->stale().value().message, i18n::text("account-look-error-refused"));
    }
  }
}

TEST_F(AccountLooksTest, AnOlderListingThatLandsLateIsDropped) {
  const std::string key = sign_in();
  feed();
  const AccountViewer& viewer = show(key);
  ASSERT_TRUE(pump_until([&] { return listed(viewer); }));
  // The first listing is held at the profile; a newer one, without the profile, sees the new skin.
  service_->appearance().forget(key);
  tk::Gate gate;
  server_.inject("/minecraft/profile", tk::When::always(), tk::Fault::hold_before_headers(gate));
  accounts_->list_wardrobe(key, viewer.serial, true);
  ASSERT_TRUE(gate.wait_for_waiting(1));
  const std::string imported = import(5);
  accounts_->list_wardrobe(key, viewer.serial, false);
  ASSERT_TRUE(pump_until([&] { return viewer.wardrobe->library().size() == 1; }));
  // The held listing read the library before the import; landing now would hide the new skin.
  gate.open();
  ASSERT_TRUE(pump_until([&] { return accounts_->listings_running() == 0; }));
  ASSERT_EQ(viewer.wardrobe->library().size(), 1u);
  EXPECT_EQ(viewer.wardrobe->library()[0].id, imported);
}

TEST_F(AccountLooksTest, FacesWaitForTheListThenLoadInOrderOnceEach) {
  const auto file = add_offline("Steve", 40);
  add_offline("Alex", std::nullopt);
  add_offline("Noor", 60);
  feed(false);
  EXPECT_TRUE(accounts_->face_loads().empty());
  feed(true);
  ASSERT_TRUE(pump_until([&] { return accounts_->face_loads_running() == 0 && accounts_->face_loads().size() == 3; }));
  EXPECT_EQ(accounts_->face_loads(), (std::vector<std::string>{"Steve", "Alex", "Noor"}));
  ASSERT_NE(face_of(accounts_->faces(), "Steve"), nullptr);
  EXPECT_EQ(face_of(accounts_->faces(), "Steve")->size(), QSize(64, 64));
  // No skin: the entry stays empty and the avatar shows the letter.
  EXPECT_TRUE(accounts_->faces().contains("Alex"));
  EXPECT_EQ(face_of(accounts_->faces(), "Alex"), nullptr);

  // Another change of the list asks nothing again; a row that left and came back is asked.
  ASSERT_TRUE(service_->settings()->lock()->remove_account("Noor"));
  feed();
  EXPECT_FALSE(accounts_->faces().contains("Noor"));
  ASSERT_TRUE(service_->accounts().add_account("Noor", std::nullopt));
  feed();
  ASSERT_TRUE(pump_until([&] { return accounts_->face_loads_running() == 0; }));
  EXPECT_EQ(accounts_->face_loads(), (std::vector<std::string>{"Steve", "Alex", "Noor", "Noor"}));
  static_cast<void>(file);
}

TEST_F(AccountLooksTest, AFailedFaceIsNotAskedAgainAndALateOneForARemovedRowIsNotStored) {
  const std::string key = sign_in();
  const auto file = add_offline("Steve", 40);
  std::filesystem::remove(file);
  tk::Gate gate;
  server_.inject("/minecraft/profile", tk::When::always(), tk::Fault::hold_before_headers(gate));
  feed();
  ASSERT_TRUE(gate.wait_for_waiting(1));
  // The Microsoft account leaves while its face is read.
  ASSERT_TRUE(service_->settings()->lock()->remove_account(key));
  feed();
  gate.open();
  ASSERT_TRUE(pump_until([&] { return accounts_->face_loads_running() == 0; }));
  EXPECT_FALSE(accounts_->faces().contains(key));
  // Steve's picture is gone: silent, empty, and not asked again while listed.
  EXPECT_TRUE(accounts_->faces().contains("Steve"));
  EXPECT_EQ(face_of(accounts_->faces(), "Steve"), nullptr);
  ASSERT_TRUE(service_->accounts().add_account("Alex", std::nullopt));
  feed();
  ASSERT_TRUE(pump_until([&] { return accounts_->face_loads_running() == 0; }));
  EXPECT_EQ(std::ranges::count(accounts_->face_loads(), std::string("Steve")), 1);
}

}  // namespace look_test
}  // namespace tervane_ui::features::accounts
