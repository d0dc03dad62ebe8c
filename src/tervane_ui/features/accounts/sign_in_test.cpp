// The Accounts page's Microsoft sign-in and sign-in refresh, run through the real launcher
// service against loopback identity, Xbox, game-login and authentication-server fakes.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/accounts/credentials.hpp"
#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/accounts_service/agent_test_support.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/fake_microsoft.hpp"
#include "tervane_testkit/fake_yggdrasil.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/microsoft_login/sign_in_dialog.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::accounts {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using tervane_core::ServiceError;
using tervane_core::accounts::AuthError;
using tervane_core::launcher_service::LauncherService;
using tervane_ui::microsoft_login::Phase;
using tervane_ui::microsoft_login::SignInDialog;
using tervane_ui::testing::pump_until;
namespace phase = tervane_ui::microsoft_login::phase;
using namespace std::chrono_literals;

// Each test drives the real page and dialog as a user would. The fixture opens a launcher service
// over loopback servers, hands the page a live intent, presses keys found by object name, and
// pumps the Qt event loop until a toast, a dialog phase or a job count shows the outcome. The
// checks then read what was left behind: request counts on the fakes, settings.json and the
// credential store. Timing is steered by two switches, `held_` for the waits between polls and
// `gate_` for a parked server answer. The toast queue and the address opener outlive a test, so
// the fixture empties the one and restores the other.
const std::string player_id = "914e9094dd43376aa052b63bf94389aa";
// The key the account goes by in both the settings and the credential store. It is built from
// `player_id` when the program starts, so it must stay below it: constants in one source file are
// initialised from top to bottom.
const std::string player_key = "msa:" + player_id;
const std::string kai_id = "00112233445566778899aabbccddeeff";
const std::string device_code_path = "/consumers/oauth2/v2.0/devicecode";
const std::string token_path = "/consumers/oauth2/v2.0/token";

// Runs what is already queued on this thread, in several passes because handling one event may
// queue another. It does not wait for other threads; for their results use `pump_until`.
void settle_sign_in() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Builds the expected sentence through the same loader the page uses, so the checks hold in
// whichever language is loaded.
std::string say_sign_in(std::string_view id, i18n::Args args = {}) { return i18n::current_loader().format(id, args); }

// Holds one complete launcher per test: a fresh data folder, the fakes, the service, a window and
// the page. Derived fixtures choose the credential store through the constructor flag.
class MicrosoftSignInTest : public ::testing::Test {
 protected:
  // `system_keyring`: the desktop's credential store instead of one in memory.
  explicit MicrosoftSignInTest(bool system_keyring = false) {
    testing::test_app();
    tervane_core::Endpoints endpoints;
    // The four hosts of the Microsoft chain share one fake server, so tests tell the steps apart
    // by request path.
    for (auto* field :
         {&endpoints.microsoft_login, &endpoints.xbox_user_auth, &endpoints.xbox_xsts, &endpoints.minecraft_services}) {
      *field = ms_server_.base_url();
    }
    // The agent host needs a server of its own because it speaks https with a certificate from
    // `authority_`, while the Microsoft fakes share a plain one.
    endpoints.authlib_injector = agent_host_.base_url();
    tervane_core::accounts_service::testing::serve_agent(agent_host_, 51,
                                                         tervane_core::accounts_service::testing::agent_jar(51));
    // Kai has exactly one character, which lets the third-party sign-in finish in one call;
    // `sign_in_kai` depends on that.
    ygg_.add_account({.login = "kai@example.org", .password = "pw", .characters = {{kai_id, "Kai"}}, .properties = {}});

    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.endpoints = endpoints;
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    // The service shares this store with the fixture, so a test can read it, break it or erase
    // from it without going through the service.
    if (!system_keyring) options.credentials = keyring_;
    // The agent host is https; the launcher's transport trusts the test authority.
    options.transport =
        std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create({.ca_file = authority_.ca_file()}));
    // Polls wait only while the test holds them, and a cancellation ends the wait at once.
    options.sign_in_sleep = [held = held_](std::chrono::seconds, const tt::CancellationToken& cancel) {
      while (held->load() && !cancel.is_cancelled()) (void)cancel.sleep_for(5ms);
      // False tells the sign-in that its wait was cancelled, true that it may poll again. The
      // number of seconds asked for is ignored, so with `held_` off a poll follows without delay.
      return !cancel.is_cancelled();
    };
    auto opened = LauncherService::open(std::move(options));
    // GoogleTest's fatal assertions cannot be used in a constructor, so a service that fails to
    // open is reported by throwing.
    if (!opened) throw std::runtime_error(opened.error().message());
    worker_ = testing::worker_over(std::move(*opened));
    window_.resize(1280, 800);
    root_ = new kit::OverlayRoot(&window_);
    accounts_ = new Accounts(&window_);
    accounts_->set_worker(worker_);
    // With its own job list the fixture can tell when its sign-ins have ended: `finished` and the
    // destructor both wait for this list's `running()` to reach 0.
    accounts_->use_long_jobs(long_jobs_);
    window_.show();
    // Records addresses instead of handing them to a browser. The recorder captures `this`, so the
    // earlier opener, returned here, must be put back before the fixture goes away.
    earlier_opener_ = kit::set_address_opener([this](std::string_view at) { opened_.emplace_back(at); });
    // The queue is shared by the whole process; toasts left by an earlier test would otherwise be
    // counted in this one.
    toast::posted().take_all();
  }

  ~MicrosoftSignInTest() override {
    // Nothing the test held may keep a sign-in running past the test.
    held_->store(false);
    // A request still parked at the gate would keep its job alive, so the gate opens before the
    // wait for the jobs. The opener is restored after that wait, since a running sign-in may still
    // call the recorder.
    gate_.open();
    pump_until([&] { return long_jobs_.running() == 0; });
    settle_sign_in();
    kit::set_address_opener(std::move(earlier_opener_));
    toast::posted().take_all();
  }

  // Live intent 31 as the router hands it over; answers the dialog it opened.
  SignInDialog* open_dialog() {
    accounts_->answer(live::LiveIntent(live::intent::SignInMicrosoft{}), &window_);
    settle_sign_in();
    // Null when no dialog is open or the one on top is of another kind, so callers assert on the
    // result before using it.
    return dynamic_cast<SignInDialog*>(root_->dialog());
  }

  static void press(SignInDialog* dialog, const char* id) {
    auto* key = dialog->findChild<key::KeyButton*>(QString::fromLatin1(id));
    // A failed assertion here leaves only `press`, not the calling test, which goes on to its next
    // line with the failure recorded.
    ASSERT_NE(key, nullptr) << id;
    key->click();
  }

  // Reading consumes: the queue is empty afterwards, and a second call gives only toasts posted
  // since the first.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (auto& toast : toast::posted().take_all()) out.push_back(std::move(toast.message));
    return out;
  }

  // Toasts posted until `count` have arrived.
  std::vector<std::string> toasts_until(std::size_t count) {
    // Since each poll drains the queue, the messages are gathered here across polls. Waiting for 1
    // while two are queued returns both, so comparing the whole list also catches a toast too
    // many. After a timeout the list is simply shorter.
    std::vector<std::string> seen;
    pump_until([&] {
      for (auto& message : toasts()) seen.push_back(std::move(message));
      return seen.size() >= count;
    });
    return seen;
  }

  // The file as it lies on disk, not the service's view of it. A missing file reads as an empty
  // string, in which no secret would be found either, so a check for absence needs a positive
  // check beside it.
  std::string stored_settings() const {
    std::ifstream in(dir_.path() / "data" / "settings.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Looks in the service's current settings and returns a copy, or nullopt when no account has
  // that key.
  std::optional<tervane_core::settings::AccountEntry> entry(std::string_view key) const {
    for (const auto& account : worker_.service->settings()->snapshot().accounts) {
      if (account.key() == key) return account;
    }
    return std::nullopt;
  }

  // Pumps events while it waits, because the jobs' results are delivered on this thread. False
  // means a sign-in was still running after ten seconds.
  bool finished() { return pump_until([&] { return long_jobs_.running() == 0; }, 10s); }

  QApplication& app_ = testing::test_app();  // before the window
  tk::TempDir dir_;
  tk::HttpServer ms_server_;
  // The fake is built on the server above it, so the server has to be declared first; the same
  // goes for `ygg_` and its server, and for `agent_host_` and `authority_`.
  tk::FakeMicrosoft ms_{ms_server_};
  tk::HttpServer ygg_server_;
  tk::FakeYggdrasil ygg_{ygg_server_};
  tk::TestAuthority authority_;
  tk::HttpServer agent_host_{authority_};
  tk::Gate gate_;
  std::shared_ptr<tervane_core::accounts::MemoryCredentials> keyring_ =
      std::make_shared<tervane_core::accounts::MemoryCredentials>();
  // Shared with the sleep function given to the service, which may outlast the fixture's own
  // reference to the flag.
  std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
  runtime::LongJobs long_jobs_{"signin-test"};
  runtime::Worker worker_;
  // Declared after the worker, the job list and the servers, so it is destroyed before them, and
  // what hangs on the window goes while they still exist.
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  Accounts* accounts_ = nullptr;
  std::vector<std::string> opened_;
  kit::AddressOpener earlier_opener_;
};

TEST_F(MicrosoftSignInTest, StartCopiesTheCodeOpensThePageAndTheSecondPollAddsTheAccount) {
  // The script holds one answer; once it is used up, the next poll succeeds.
  ms_.script_polls({"authorization_pending"});
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->phase(), Phase(phase::Intro{}));
  EXPECT_EQ(ms_server_.requests(device_code_path), 0u);  // nothing starts before the key

  press(dialog, "signin-start");
  EXPECT_EQ(toasts_until(1), std::vector{say_sign_in("account-signed-in", {{"name", "Player_1"}})});
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "ABCD-EFGH");
  EXPECT_EQ(opened_, std::vector<std::string>{"https://www.microsoft.com/link"});
  EXPECT_EQ(ms_server_.requests(device_code_path), 1u);
  // One poll answered with authorization_pending and one that brings the tokens: 1 + 1 = 2.
  EXPECT_EQ(ms_server_.requests(token_path), 2u);
  settle_sign_in();
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_FALSE(accounts_->microsoft_sign_in_pending());

  const std::string settings = stored_settings();
  // Shows that the file was written and holds the account, without which the search for secrets
  // below would prove nothing.
  EXPECT_NE(settings.find(player_key), std::string::npos) << settings;
  for (const auto& secret : ms_.secrets()) EXPECT_EQ(settings.find(secret), std::string::npos) << secret;
  auto stored = tervane_core::accounts::StoredLogin::load(*keyring_, player_key);
  // Two layers: the outer one is false when the store could not be read, the inner one when it
  // holds nothing under the key.
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->refresh_token, ms_.refresh_token());
}

TEST_F(MicrosoftSignInTest, CancelWhileWaitingEndsTheSignInSilently) {
  // Set before the dialog opens, so that the sign-in is caught in its wait and cannot finish
  // before the cancel key is pressed.
  held_->store(true);
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<phase::Waiting>(dialog->phase()); }));
  press(dialog, "signin-cancel");
  // The held wait ends only through the cancellation.
  ASSERT_TRUE(finished());
  // Let go only after `finished` has returned; releasing it earlier could end the wait without the
  // cancellation and hide a cancel that does nothing.
  held_->store(false);
  settle_sign_in();
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_FALSE(entry(player_key).has_value());
  // The sign-in stopped before its last exchange, so no game login was asked for.
  EXPECT_EQ(ms_server_.requests("/authentication/login_with_xbox"), 0u);
}

TEST_F(MicrosoftSignInTest, ACodeArrivingAfterCancelOpensNothing) {
  // The server takes the request but sends nothing until the gate opens, which lets the test
  // cancel while the code is still on its way.
  ms_server_.inject(device_code_path, tk::When::always(), tk::Fault::hold_before_headers(gate_));
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  // Without this wait the cancel could come before the request reached the server, and the late
  // answer would not be exercised.
  ASSERT_TRUE(gate_.wait_for_waiting(1));
  press(dialog, "signin-cancel");
  gate_.open();
  ASSERT_TRUE(finished());
  settle_sign_in();
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(root_->dialog(), nullptr);
}

// Each sign-in owns its token: the first one ending late must not take the second one's.
TEST_F(MicrosoftSignInTest, AFirstSignInEndingLateLeavesTheSecondOnesCancelWorking) {
  // Only the first request for a code is parked; the second sign-in gets its code at once and
  // passes the first.
  ms_server_.inject(device_code_path, tk::When::first(1), tk::Fault::hold_before_headers(gate_));
  held_->store(true);
  SignInDialog* first = open_dialog();
  ASSERT_NE(first, nullptr);
  press(first, "signin-start");
  ASSERT_TRUE(gate_.wait_for_waiting(1));
  press(first, "signin-cancel");
  settle_sign_in();

  SignInDialog* second = open_dialog();
  ASSERT_NE(second, nullptr);
  press(second, "signin-start");
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<phase::Waiting>(second->phase()); }));
  // Drops the page opened by the second sign-in, so that an address recorded from here on could
  // only come from the first.
  opened_.clear();

  gate_.open();  // the first sign-in gets its code late and ends cancelled
  // Two jobs were running; a count of 1 means the first has ended and the second still waits.
  ASSERT_TRUE(pump_until([&] { return long_jobs_.running() == 1; }));
  settle_sign_in();
  EXPECT_TRUE(opened_.empty());
  // The first sign-in's ending must not clear the page's record of the second, or the cancel below
  // would reach nothing.
  EXPECT_TRUE(accounts_->microsoft_sign_in_pending());

  press(second, "signin-cancel");
  ASSERT_TRUE(finished()) << "the second sign-in was not cancelled";
  held_->store(false);
  settle_sign_in();
  EXPECT_TRUE(toasts().empty());
  EXPECT_FALSE(entry(player_key).has_value());
}

TEST_F(MicrosoftSignInTest, AnExpiredCodeShowsItsSentenceAndTryAgainGetsANewCode) {
  // The script covers a single poll, so the retry further down meets a fake that grants the
  // sign-in.
  ms_.script_polls({"expired_token"});
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<phase::Failed>(dialog->phase()); }));
  // A failure with the dialog open is shown inside it, which is why no toast is expected.
  EXPECT_EQ(std::get<phase::Failed>(dialog->phase()).failure.message, i18n::text("account-auth-expired"));
  EXPECT_TRUE(toasts().empty());
  EXPECT_FALSE(accounts_->microsoft_sign_in_pending());

  press(dialog, "signin-start");  // "Try again"
  EXPECT_EQ(toasts_until(1), std::vector{say_sign_in("account-signed-in", {{"name", "Player_1"}})});
  // The expired code is not polled again: the retry asks for a second one and opens the page a
  // second time.
  EXPECT_EQ(ms_server_.requests(device_code_path), 2u);
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(MicrosoftSignInTest, AnUnreadableCredentialStoreFailsBeforeAnyCodeIsAskedFor) {
  // Broken only now, after the service has been opened with a working store.
  keyring_->break_with("the keyring is locked");
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<phase::Failed>(dialog->phase()); }));
  EXPECT_EQ(std::get<phase::Failed>(dialog->phase()).failure.message, i18n::text("account-auth-credential-store"));
  // The store is tried before the first request, so the user is not sent off with a code for a
  // sign-in that could not be kept.
  EXPECT_EQ(ms_server_.requests(device_code_path), 0u);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(toasts().empty());
}

// The address comes from the service's answer: one that is not https is shown, never opened.
TEST_F(MicrosoftSignInTest, AVerificationAddressThatIsNotHttpsIsOnlyShown) {
  // Keeps the dialog in its waiting phase while the label and the open key are examined.
  held_->store(true);
  const std::string plain = "http://login.example/link";
  ms_server_.inject(device_code_path, tk::When::always(),
                    tk::Fault::respond(tk::HttpResponse::ok(
                        R"({"device_code":"ms-secret-device-code","user_code":"WXYZ-1234","verification_uri":")" + plain +
                            R"(","expires_in":900,"interval":5})",
                        "application/json")));
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  ASSERT_TRUE(pump_until([&] { return std::holds_alternative<phase::Waiting>(dialog->phase()); }));
  settle_sign_in();
  // The page did not open by itself when the code arrived; the key pressed below must refuse the
  // address as well.
  EXPECT_TRUE(opened_.empty());
  const auto* lead = dialog->findChild<QLabel*>("signin-code-lead");
  ASSERT_NE(lead, nullptr);
  EXPECT_NE(lead->text().toStdString().find(plain), std::string::npos);
  press(dialog, "signin-open");
  EXPECT_TRUE(opened_.empty());
  press(dialog, "signin-cancel");
  EXPECT_TRUE(finished());
}

// Run by keyring_session.sh against a private gnome-keyring; skipped in the ordinary run.
class SystemKeyringSignInTest : public MicrosoftSignInTest {
 protected:
  SystemKeyringSignInTest() : MicrosoftSignInTest(/*system_keyring=*/true) {}
};

TEST_F(SystemKeyringSignInTest, TheSignInIsKeptInTheSystemKeyringAndNowhereElse) {
  const char* mode = std::getenv("TERVANE_KEYRING_TEST");
  // The null test has to come first, since a std::string cannot be made from a null pointer. The
  // skip leaves the test body before a dialog opens or the system keyring is read here.
  if (mode == nullptr || std::string(mode) != "session") GTEST_SKIP() << "run by keyring_session.sh";
  SignInDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "signin-start");
  EXPECT_EQ(toasts_until(1), std::vector{say_sign_in("account-signed-in", {{"name", "Player_1"}})});
  // A second, separate handle on the desktop's store, so the login is read back from there and not
  // from the service's memory.
  tervane_core::accounts::SystemCredentials system;
  auto stored = tervane_core::accounts::StoredLogin::load(system, player_key);
  ASSERT_TRUE(stored) << stored.error().message();
  ASSERT_TRUE(stored->has_value());
  EXPECT_EQ((*stored)->refresh_token, ms_.refresh_token());
  const std::string settings = stored_settings();
  for (const auto& secret : ms_.secrets()) EXPECT_EQ(settings.find(secret), std::string::npos) << secret;
  // This store outlives the test's data folder, so the entry has to be removed by hand.
  EXPECT_TRUE(system.erase(player_key));
}

// Uses the in-memory store through the base fixture's default argument, which lets a test erase a
// login behind the service's back.
class AccountRefreshTest : public MicrosoftSignInTest {
 protected:
  // Kai, signed in at the authentication server; its sign-in is valid.
  std::string sign_in_kai() {
    // A non-fatal check, because fatal assertions are not allowed in a function that returns a
    // value.
    EXPECT_TRUE(worker_.service->accounts().add_auth_server({ygg_.api_root(), "Fake Skins", {}, false}));
    auto signed_in = worker_.service->accounts().third_party_sign_in(ygg_.api_root(), "kai@example.org", "pw");
    if (!signed_in) {
      ADD_FAILURE() << signed_in.error().message();
      return {};
    }
    // Holds because Kai has one character. With several, the result would be a `Choose` and
    // `std::get` would throw.
    return std::get<tervane_core::accounts_service::SignedIn>(*signed_in).key;
  }

  // Does not wait for the renewal; the outcome arrives later as a toast, which the caller
  // collects.
  void refresh(const std::string& key) {
    accounts_->answer(live::LiveIntent(live::intent::RefreshAccount{.account = key}), &window_);
  }

  // Follows from the root the fake serves by default, so it must change if `ygg_` is ever given
  // another one.
  std::string refresh_path() const { return "/api/yggdrasil/authserver/refresh"; }
};

TEST_F(AccountRefreshTest, AServerAccountIsRenewedEvenWithAValidTokenAndLosesItsMark) {
  const std::string key = sign_in_kai();
  // The mark is set by hand while the token is still good, so the test covers two things: the
  // renewal is not skipped, and it clears the mark.
  worker_.service->accounts().flag_sign_in(key);
  ASSERT_TRUE(entry(key)->needs_sign_in);
  refresh(key);
  EXPECT_EQ(toasts_until(1), std::vector<std::string>{std::string(i18n::text("account-refreshed"))});
  EXPECT_EQ(ygg_server_.requests(refresh_path()), 1u);
  EXPECT_FALSE(entry(key)->needs_sign_in);
}

TEST_F(AccountRefreshTest, ADeletedStoredSignInMarksTheAccount) {
  const std::string key = sign_in_kai();
  ASSERT_TRUE(keyring_->erase(key));
  refresh(key);
  EXPECT_EQ(toasts_until(1), std::vector{say_sign_in("account-failure-sign-in-required", {{"name", "Kai"}})});
  EXPECT_TRUE(entry(key)->needs_sign_in);
  // With no stored login there is no token to send, so the server is not contacted.
  EXPECT_EQ(ygg_server_.requests(refresh_path()), 0u);
}

TEST_F(AccountRefreshTest, OfflineGivesTheServersNetworkSentenceAndKeepsTheMark) {
  const std::string key = sign_in_kai();
  worker_.service->accounts().flag_sign_in(key);
  // Stopped only after the sign-in, which needs the server.
  ygg_server_.stop();
  refresh(key);
  EXPECT_EQ(toasts_until(1), std::vector{std::string(i18n::text("account-yggdrasil-network"))});
  // A network failure says nothing about whether the login is still good, so the mark stays as it
  // was.
  EXPECT_TRUE(entry(key)->needs_sign_in);
}

TEST_F(AccountRefreshTest, TwoQuickRefreshesPostTwoToasts) {
  const std::string key = sign_in_kai();
  refresh(key);
  refresh(key);
  const auto seen = toasts_until(2);
  EXPECT_EQ(seen.size(), 2u);
  // Gives a third toast the chance to arrive before the queue is checked once more.
  settle_sign_in();
  EXPECT_TRUE(toasts().empty());
}

// Calls `refresh_toast` directly, without service or window. The same kind of failure has a
// different sentence for Microsoft and for an authentication server: both `unreachable` cases
// carry the same text yet expect different messages.
TEST(RefreshToast, EachErrorKindHasItsSentenceAndTheErrorsOwnAsDetails) {
  testing::test_app();
  using tervane_core::accounts::yggdrasil::YggdrasilError;
  struct Case {
    tervane_core::Result<void> result;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, std::string(i18n::text("account-refreshed"))},
      {std::unexpected(ServiceError::sign_in_again("Alex")),
       say_sign_in("account-failure-sign-in-required", {{"name", "Alex"}})},
      {std::unexpected(ServiceError::sign_in_again_at_server("Kai")),
       say_sign_in("account-failure-sign-in-required", {{"name", "Kai"}})},
      {std::unexpected(ServiceError(AuthError::unreachable("connection refused"))),
       std::string(i18n::text("account-auth-network"))},
      {std::unexpected(ServiceError(AuthError::credential_store("locked"))),
       std::string(i18n::text("account-auth-credential-store"))},
      {std::unexpected(ServiceError(YggdrasilError::unreachable("connection refused"))),
       std::string(i18n::text("account-yggdrasil-network"))},
      {std::unexpected(ServiceError(YggdrasilError::odd_answer("the character has no name"))),
       std::string(i18n::text("account-yggdrasil-malformed"))},
  };
  for (const auto& [result, message] : cases) {
    const toast::Toast toast = refresh_toast(result);
    EXPECT_EQ(toast.message, message);
    if (result) {
      EXPECT_EQ(toast.kind, toast::ToastKind::Success);
      EXPECT_FALSE(toast.technical_details.has_value());
    } else {
      EXPECT_EQ(toast.kind, toast::ToastKind::Error) << message;
      // The sentence shown is the translated one; the error's own wording, such as "connection
      // refused", survives in the details.
      EXPECT_EQ(toast.technical_details, result.error().message());
    }
  }
}

}  // namespace
}  // namespace tervane_ui::features::accounts
