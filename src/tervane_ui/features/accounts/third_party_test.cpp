// The Accounts page's third-party sign-in and authentication-server management, run through the
// real launcher service against a scripted authentication server on loopback.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/accounts/credentials.hpp"
#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/fake_yggdrasil.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/auth_servers/servers_dialog.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/third_party_login/dialog.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::accounts {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using tervane_core::accounts::yggdrasil::AuthServer;
using tervane_core::launcher_service::LauncherService;
using tervane_ui::auth_servers::ServersDialog;
using tervane_ui::testing::pump_until;
using tervane_ui::third_party_login::ThirdPartyDialog;
namespace third_party_phase = tervane_ui::third_party_login::phase;
namespace lookup = tervane_ui::auth_servers::lookup;
using namespace std::chrono_literals;

// Drives the sign-in and servers dialogs through their input fields and keys, while the service
// behind them talks to a fake server registered before the page is built. Two accounts select the
// two routes: one with a single character signs in at once, one with two makes the core keep a
// pending sign-in until a choice is made. Dialogs and results arrive from a worker, so tests pump
// the event loop until they appear, then check toasts, settings and keyring. One test builds a
// dialog alone and collects the intents it sends.
const std::string alex_id = "0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a";
const std::string third_party_kai_id = "1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b";
const std::string sam_id = "2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c";

// Handles events already queued on this thread and does not wait for the worker. Before a check
// that nothing happened, it gives a late event the chance to show up.
void settle_third_party() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::string say_third_party(std::string_view id, i18n::Args args = {}) {
  return i18n::current_loader().format(id, args);
}

// Each test gets its own data folder, keyring, server and window, so neither accounts nor rows
// carry over.
class ThirdPartyTest : public ::testing::Test {
 protected:
  ThirdPartyTest() {
    ygg_.add_account({.login = "alex@example.org", .password = "pw", .characters = {{alex_id, "Alex"}}, .properties = {}});
    // The password is three spaces, so code that trimmed it would be refused by the server. The
    // two characters force the choice step.
    ygg_.add_account({.login = "two@example.org",
                      .password = "   ",
                      .characters = {{third_party_kai_id, "Kai"}, {sam_id, "Sam"}},
                      .properties = {}});
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.credentials = keyring_;
    // Trusts certificates from `authority_`, which a test needs when it starts an https server of
    // its own.
    options.transport = std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create({.ca_file = authority_.ca_file()}));
    auto opened = LauncherService::open(std::move(options));
    // Fatal assertions cannot be used in a constructor; throwing makes GoogleTest report the test
    // as failed.
    if (!opened) throw std::runtime_error(opened.error().message());
    worker_ = testing::worker_over(std::move(*opened));
    // Added before a dialog opens, so the list is preset first, this server second. Tests rely on
    // it being row 1.
    auto added = worker_.service->accounts().add_auth_server(
        AuthServer{.address = ygg_.api_root(), .name = "Loopback", .links = {}, .non_email_login = true});
    if (!added) throw std::runtime_error(added.error().message());
    window_.resize(1280, 800);
    root_ = new kit::OverlayRoot(&window_);
    accounts_ = new Accounts(&window_);
    accounts_->set_worker(worker_);
    window_.show();
    // The toast queue is shared by the whole process, so leftovers from an earlier test are
    // dropped here.
    toast::posted().take_all();
  }

  ~ThirdPartyTest() override {
    // Delivers events still queued while the window and the service exist; the members are
    // destroyed only after this body.
    settle_third_party();
    toast::posted().take_all();
  }

  template <class Dialog>
  Dialog* wait_dialog() {
    // The dialog does not open within the call that asks for it, since its content is first read
    // on a worker. The test is on the type, so while another kind of dialog is on top the wait
    // goes on. After ten seconds the result is null.
    pump_until([&] { return dynamic_cast<Dialog*>(root_->dialog()) != nullptr; }, 10s);
    return dynamic_cast<Dialog*>(root_->dialog());
  }

  ThirdPartyDialog* open_sign_in() {
    accounts_->answer(live::LiveIntent(live::intent::SignInThirdParty{}), &window_);
    return wait_dialog<ThirdPartyDialog>();
  }

  ServersDialog* open_servers() {
    accounts_->answer(live::LiveIntent(live::intent::ManageServers{}), &window_);
    return wait_dialog<ServersDialog>();
  }

  static void press(QWidget* dialog, const std::string& id) {
    auto* key = dialog->findChild<key::KeyButton*>(QString::fromStdString(id));
    // A missing key ends only this helper; the calling test carries on with the failure recorded.
    ASSERT_NE(key, nullptr) << id;
    key->click();
  }

  // Fills the form for the loopback server (row 1, after the preset) and sends it.
  static void sign_in(ThirdPartyDialog* dialog, const char* login, const char* password) {
    dialog->choose_server(1);
    dialog->login_input()->setText(QString::fromUtf8(login));
    dialog->password_input()->setText(QString::fromUtf8(password));
    press(dialog, "tp-go");
  }

  std::vector<std::string> toasts_until(std::size_t count) {
    // Collected across polls, as each poll empties the queue. The list can be shorter than `count`
    // after a timeout, or longer when several arrive together.
    std::vector<std::string> seen;
    pump_until(
        [&] {
          for (auto& toast : toast::posted().take_all()) seen.push_back(std::move(toast.message));
          return seen.size() >= count;
        },
        10s);
    return seen;
  }

  // What is on disk, not the service's copy. A missing file reads as empty text.
  std::string stored_settings() const {
    std::ifstream in(dir_.path() / "data" / "settings.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The server's address is part of the key, so the same character id at two servers makes two
  // accounts. Alex's key is "ali:", the 32 characters of `alex_id`, "@" and the API root.
  std::string account_key(const std::string& id) const { return "ali:" + id + "@" + ygg_.api_root(); }

  QApplication& app_ = testing::test_app();  // before the window
  tk::TempDir dir_;
  tk::TestAuthority authority_;
  tk::HttpServer ygg_server_;
  // Given "/api/" as its root, which is why requests are counted under paths such as
  // /api/authserver/authenticate.
  tk::FakeYggdrasil ygg_{ygg_server_, "/api/"};
  std::shared_ptr<tervane_core::accounts::MemoryCredentials> keyring_ =
      std::make_shared<tervane_core::accounts::MemoryCredentials>();
  runtime::Worker worker_;
  // Declared after the worker and the servers, so it is destroyed before them.
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  Accounts* accounts_ = nullptr;
};

TEST_F(ThirdPartyTest, OneCharacterSignsInAtOnceAndTheToastNamesIt) {
  ThirdPartyDialog* dialog = open_sign_in();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->password_input()->echoMode(), QLineEdit::Password);
  // The spaces around the name have to be trimmed, as the fake knows the account without them.
  sign_in(dialog, "  alex@example.org ", "pw");
  EXPECT_EQ(toasts_until(1), std::vector{say_third_party("account-signed-in", {{"name", "Alex"}})});
  settle_third_party();
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_NE(stored_settings().find(account_key(alex_id)), std::string::npos);
}

TEST_F(ThirdPartyTest, TwoCharactersAskForAChoiceAndTheSecondIsStored) {
  ThirdPartyDialog* dialog = open_sign_in();
  ASSERT_NE(dialog, nullptr);
  sign_in(dialog, "two@example.org", "   ");  // a password of spaces goes as typed
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<third_party_phase::Choosing>(dialog->phase()); }, 10s));
  // The names count from 0, so this is the second character in the list, Sam.
  auto* second = dialog->findChild<QWidget*>(QStringLiteral("tp-character-1"));
  ASSERT_NE(second, nullptr);
  QTest::mouseClick(second, Qt::LeftButton);
  // The same key that sent the password now confirms the choice.
  press(dialog, "tp-go");
  EXPECT_EQ(toasts_until(1), std::vector{say_third_party("account-signed-in", {{"name", "Sam"}})});
  const std::string stored = stored_settings();
  EXPECT_NE(stored.find(account_key(sam_id)), std::string::npos);
  EXPECT_NE(stored.find("\"Sam\""), std::string::npos);
  // The character not chosen leaves no trace in the settings.
  EXPECT_EQ(stored.find(third_party_kai_id), std::string::npos);
}

TEST_F(ThirdPartyTest, AWrongPasswordShowsInTheDialogWithoutAToast) {
  ThirdPartyDialog* dialog = open_sign_in();
  ASSERT_NE(dialog, nullptr);
  sign_in(dialog, "alex@example.org", "wrong");
  ASSERT_TRUE(pump_until([&] { return dialog->failure().has_value(); }, 10s));
  EXPECT_EQ(dialog->failure()->message, i18n::text("account-yggdrasil-credentials"));
  // Back in the editing phase, so the form can be sent again.
  EXPECT_EQ(dialog->phase(), third_party_login::Phase(third_party_phase::Editing{}));
  EXPECT_EQ(dialog->login_input()->text(), "alex@example.org");  // kept for another try
  // A toast that came a little late would be missed without this.
  settle_third_party();
  EXPECT_TRUE(toast::posted().take_all().empty());
}

// Every way the choice can end without a choice leaves nothing pending in the core: a later
// `Choose` with that number is refused.
TEST_F(ThirdPartyTest, AChoiceThatEndsWithoutAChoiceLeavesNothingPending) {
  // The values are used as numbers below, so the order of the names matters: they run from 0 to 3.
  enum class End { CancelKey, Escape, Destroyed, GoneBeforeTheList };
  // `GoneBeforeTheList` has to be last. Each pass makes one pending sign-in, numbered 1, 2, 3 and
  // 4. The first three passes read their number from the dialog; the last has no dialog to ask and
  // computes it as 3 + 1 = 4.
  for (End end : {End::CancelKey, End::Escape, End::Destroyed, End::GoneBeforeTheList}) {
    SCOPED_TRACE(static_cast<int>(end));
    ThirdPartyDialog* dialog = open_sign_in();
    ASSERT_NE(dialog, nullptr);
    sign_in(dialog, "two@example.org", "   ");
    std::uint64_t pending = 0;
    if (end == End::GoneBeforeTheList) {
      delete dialog;  // the character list arrives with no dialog to show it
      // Numbers count up from 1, one per pending sign-in.
      pending = static_cast<std::uint64_t>(static_cast<int>(end)) + 1;
      // The same number serves as the count of requests, since each pass sends one: the fourth has
      // reached the server when the count is 4.
      ASSERT_TRUE(pump_until([&] { return ygg_server_.requests("/api/authserver/authenticate") == pending; }, 10s));
      // The condition is never true, so this pumps for the whole half second. The refusal checked
      // below would otherwise be tested before the page had given the sign-in up.
      pump_until([] { return false; }, 500ms);  // the answer's way back to the page
    } else {
      ASSERT_TRUE(
          pump_until([&] { return std::holds_alternative<third_party_phase::Choosing>(dialog->phase()); }, 10s));
      // Read before the dialog is closed or deleted, because the number goes with it.
      pending = std::get<third_party_phase::Choosing>(dialog->phase()).pending;
      if (end == End::CancelKey) press(dialog, "tp-cancel");
      if (end == End::Escape) QTest::keyClick(dialog->login_input(), Qt::Key_Escape);
      if (end == End::Destroyed) delete dialog;
      settle_third_party();
      EXPECT_EQ(root_->dialog(), nullptr);
    }
    // Sam is a real character of this account, so a refusal can only be due to the pending number.
    auto chosen = worker_.service->accounts().third_party_choose(
        pending, *tervane_core::accounts::ProfileId::parse(sam_id));
    ASSERT_FALSE(chosen);
    EXPECT_EQ(live::account_failure(chosen.error()).message, i18n::text("account-failure-no-pending"));
  }
}

TEST_F(ThirdPartyTest, AddAuthServerOpensTheServersDialogOverTheForm) {
  ThirdPartyDialog* dialog = open_sign_in();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "tp-manage");
  auto* servers = wait_dialog<ServersDialog>();
  ASSERT_NE(servers, nullptr);
  // The form stays alive beneath the servers dialog and does not have to be rebuilt.
  EXPECT_EQ(root_->covered_dialogs(), std::vector<QWidget*>{dialog});
  press(servers, "servers-close");
  settle_third_party();
  EXPECT_EQ(root_->dialog(), dialog);  // the form comes back as it was

  // A dialog beneath another closes itself, never the one on top.
  press(dialog, "tp-manage");
  servers = wait_dialog<ServersDialog>();
  ASSERT_NE(servers, nullptr);
  // Asked of the covered form while the servers dialog is on top: the form has to leave the
  // covered list, and the top must not change.
  dialog->request_close();
  settle_third_party();
  EXPECT_EQ(root_->dialog(), servers);
  EXPECT_TRUE(root_->covered_dialogs().empty());
}

TEST(ThirdPartyDialog, ReturnTwiceSendsOnceWithTheNameTrimmedAndThePasswordAsTyped) {
  testing::test_app();
  std::vector<third_party_login::ThirdPartyIntent> sent;
  // No service and no overlay: the callback only records, so what is sent can be compared field by
  // field.
  ThirdPartyDialog dialog([&](third_party_login::ThirdPartyIntent intent) { sent.push_back(std::move(intent)); },
                          {AuthServer{.address = "http://127.0.0.1:1/api/", .name = {}, .links = {}, .non_email_login = false}});
  dialog.login_input()->setText(QStringLiteral("   "));
  dialog.password_input()->setText(QStringLiteral("x"));
  QTest::keyClick(dialog.password_input(), Qt::Key_Return);
  EXPECT_TRUE(sent.empty());  // a name of spaces is no name
  dialog.login_input()->setText(QStringLiteral(" alex "));
  dialog.password_input()->setText(QStringLiteral("  "));
  QTest::keyClick(dialog.password_input(), Qt::Key_Return);
  // The first Return has already sent the form and no answer comes back here, so the second has to
  // be ignored.
  QTest::keyClick(dialog.password_input(), Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<third_party_login::intent::SignIn>(sent[0]),
            (third_party_login::intent::SignIn{.address = "http://127.0.0.1:1/api/", .login = "alex", .password = "  "}));
  // The dialog is never shown, so `isVisible` would be false for each of its labels. `isVisibleTo`
  // tells whether this one would appear together with the dialog.
  EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("tp-insecure"))->isVisibleTo(&dialog));
}

TEST_F(ThirdPartyTest, FindingAPlainHttpServerWarnsAndAddsIt) {
  tk::HttpServer other_server;
  tk::FakeYggdrasil other{other_server, "/api/"};
  // Typed without the /api/ path; the lookup has to find the API root by itself, as the address
  // checked below shows.
  const std::string typed = "http://127.0.0.1:" + std::to_string(other_server.port()) + "/";
  ServersDialog* dialog = open_servers();
  ASSERT_NE(dialog, nullptr);
  dialog->address_input()->setText(QString::fromStdString(typed));
  QTest::keyClick(dialog->address_input(), Qt::Key_Return);
  QTest::keyClick(dialog->address_input(), Qt::Key_Return);  // a lookup runs: nothing more sent
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<lookup::Found>(dialog->lookup()); }, 10s));
  EXPECT_EQ(std::get<lookup::Found>(dialog->lookup()).server.address, other.api_root());
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("server-insecure"))->isVisibleTo(dialog));
  // Found but not yet added: looking a server up does not change the list.
  EXPECT_FALSE(dialog->found_is_listed());
  press(dialog, "server-add");
  EXPECT_EQ(toasts_until(1), std::vector{say_third_party("account-server-added", {{"name", "Fake Skins"}})});
  // The preset, the fixture's server and the new one, which is appended last.
  ASSERT_EQ(dialog->rows().size(), 3u);
  EXPECT_EQ(dialog->rows()[2].url, other.api_root());

  // The same address again is recognised; the comparison is exact.
  dialog->address_input()->setText(QString::fromStdString(typed));
  dialog->locate();
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<lookup::Found>(dialog->lookup()); }, 10s));
  EXPECT_TRUE(dialog->found_is_listed());
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("server-listed"))->isVisibleTo(dialog));
  for (std::string near : {other.api_root().substr(0, other.api_root().size() - 1), std::string("HTTP") + other.api_root().substr(4)}) {
    dialog->address_input()->setText(QStringLiteral("x"));
    // Starts a lookup so that the dialog is waiting for an answer. The made-up answer is handed
    // over at once, before the event loop can deliver a real one.
    dialog->locate();
    dialog->located(AuthServer{.address = near, .name = {}, .links = {}, .non_email_login = false});
    EXPECT_FALSE(dialog->found_is_listed()) << near;
  }
  // An answer no lookup waits for changes nothing.
  dialog->listed(dialog->rows());
  // Handing over the rows has ended the lookup, so `located` reports false and the lookup stays
  // idle.
  EXPECT_FALSE(dialog->located(AuthServer{.address = "https://late.example/", .name = {}, .links = {}, .non_email_login = false}));
  EXPECT_EQ(dialog->lookup(), auth_servers::Lookup(lookup::Idle{}));
}

TEST_F(ThirdPartyTest, TheBuiltInRowHasNoRemoveKeyAndAnAddressWithoutSchemeGoesOverHttps) {
  ServersDialog* dialog = open_servers();
  ASSERT_NE(dialog, nullptr);
  // Worked out from the service's own endpoints, so the expected text follows the address in use.
  const auto preset = tervane_core::accounts::yggdrasil::little_skin(worker_.service->endpoints()).address;
  ASSERT_FALSE(dialog->rows().empty());
  EXPECT_TRUE(dialog->rows()[0].builtin);
  EXPECT_FALSE(dialog->rows()[1].builtin);
  auto* detail = dialog->findChild<QWidget*>(QStringLiteral("server-row-0"))->findChild<QLabel*>(QStringLiteral("server-row-detail"));
  EXPECT_EQ(detail->text().toStdString(), say_third_party("account-server-builtin", {{"url", preset}}));
  // The key is left out altogether, not merely disabled.
  EXPECT_EQ(dialog->findChild<key::KeyButton*>(QStringLiteral("server-remove-0")), nullptr);
  EXPECT_NE(dialog->findChild<key::KeyButton*>(QStringLiteral("server-remove-1")), nullptr);

  // Its certificate comes from the authority the fixture's transport trusts, so the https lookup
  // can succeed.
  tk::HttpServer secure_server{authority_};
  tk::FakeYggdrasil secure{secure_server, "/api/"};
  // Host and port alone. The server speaks only https, so the lookup succeeds only if that scheme
  // is filled in.
  dialog->address_input()->setText(QString::fromStdString("127.0.0.1:" + std::to_string(secure_server.port())));
  dialog->locate();
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<lookup::Found>(dialog->lookup()); }, 10s));
  EXPECT_EQ(std::get<lookup::Found>(dialog->lookup()).server.address, secure.api_root());
  EXPECT_TRUE(secure.api_root().starts_with("https://"));
  EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("server-insecure"))->isVisibleTo(dialog));
}

TEST_F(ThirdPartyTest, RemovingAServerRemovesItsAccountsEvenWhenTheDialogClosesMeanwhile) {
  auto& core = worker_.service->accounts();
  // Signed in through the core directly, as only the removal is under test. Alex comes first and
  // is thereby the selected account, which the removal then has to replace.
  ASSERT_TRUE(core.third_party_sign_in(ygg_.api_root(), "alex@example.org", "pw"));
  auto pending = core.third_party_sign_in(ygg_.api_root(), "two@example.org", "   ");
  ASSERT_TRUE(pending);
  ASSERT_TRUE(core.third_party_choose(std::get<tervane_core::accounts_service::Choose>(*pending).pending,
                                      *tervane_core::accounts::ProfileId::parse(third_party_kai_id)));
  // An account that does not belong to the server, so it must survive and can take over the
  // selection.
  ASSERT_TRUE(core.add_account("Steve", std::nullopt));
  ASSERT_EQ(worker_.service->settings()->snapshot().selected_account, account_key(alex_id));

  ServersDialog* dialog = open_servers();
  ASSERT_NE(dialog, nullptr);
  // Alex and Kai; Steve is not counted under this server.
  ASSERT_EQ(dialog->rows()[1].accounts, 2u);
  press(dialog, "server-remove-1");
  // The key removes nothing yet: a question now lies on top, and its confirm key starts the
  // removal.
  auto* alert = root_->dialog();
  ASSERT_NE(alert, dialog);
  press(alert, "alert-confirm");
  settle_third_party();
  ASSERT_EQ(root_->dialog(), dialog);
  press(dialog, "servers-close");  // closed while the removal runs
  EXPECT_EQ(toasts_until(1), std::vector{say_third_party("account-server-removed")});
  const auto settings = worker_.service->settings()->snapshot();
  // Three accounts less the server's two leaves Steve, who must now be the selected one, as a
  // selection pointing at a removed account would name nothing.
  ASSERT_EQ(settings.accounts.size(), 1u);
  EXPECT_EQ(settings.selected_account, settings.accounts[0].key());
  // `value()` holds only if the keyring could be read, so nullopt here means that the login is
  // gone, not that reading failed.
  for (const auto& id : {alex_id, third_party_kai_id}) EXPECT_EQ(keyring_->get(account_key(id)).value(), std::nullopt);
}

}  // namespace
}  // namespace tervane_ui::features::accounts
