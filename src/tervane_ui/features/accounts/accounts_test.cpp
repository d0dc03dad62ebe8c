/*
 * Runs the accounts page in a shown window over a service whose settings live in a temporary
 * directory. open_with writes the settings, builds worker, window and page, then calls feed, which
 * turns the settings snapshot into rows and hands them to Accounts. The page draws what feed last
 * gave it, so a test that changes the settings calls feed again before it looks at the rows. Work
 * done on the worker is awaited with pump_until, while settle just lets queued UI events run. The
 * AccountsView test goes without the fixture and checks page_view on rows made by hand.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/accounts/account_form.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/features/accounts/view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::accounts {
namespace {

using tervane_core::launcher_service::LauncherService;
using tervane_ui::accounts::AccountForm;

using tervane_ui::testing::pump_until;

// Handling one event may post another, so the queue is drained several times. It does not wait for
// work still running on the worker; use pump_until for that.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// An offline account with its own UUID (current), a Microsoft account and an account of an
// authentication server, as a user's settings hold them.
constexpr const char* three_accounts = R"({
  "schema": 1,
  "accounts": [
    {"name": "Steve", "uuid": "0123456789abcdef0123456789abcdef"},
    {"name": "Alex", "uuid": "fedcba9876543210fedcba9876543210", "kind": "microsoft"},
    {"name": "Kai", "uuid": "00112233445566778899aabbccddeeff", "kind": "third_party",
     "server": "https://auth.example/api/yggdrasil/", "login": "kai@example.org"}
  ],
  "auth_servers": [{"url": "https://auth.example/api/yggdrasil/", "name": "Example Auth"}],
  "selected_account": "Steve"
})";

// The chips drawn inside a widget (the kit's controls carry no meta-object of their own).
std::size_t chips_in(const QWidget* widget) {
  // Walks all descendants, not just direct children, and tests each with dynamic_cast. The widget
  // must not be null, so tests assert that a row exists before counting in it.
  std::size_t count = 0;
  for (QWidget* child : widget->findChildren<QWidget*>()) count += dynamic_cast<kit::Chip*>(child) != nullptr ? 1 : 0;
  return count;
}

// Expected texts are formatted through the same loader as the interface, so the checks hold
// whatever wording is loaded.
std::string say(std::string_view id, i18n::Args args = {}) { return i18n::current_loader().format(id, args); }

// Takes the toasts by value so their messages can be moved out; the order of posting is kept.
std::vector<std::string> messages(std::vector<toast::Toast> toasts) {
  std::vector<std::string> out;
  for (auto& toast : toasts) out.push_back(std::move(toast.message));
  return out;
}

class AccountsPageTest : public ::testing::Test {
 protected:
  // Null settings write no file, which gives a launcher without accounts. The function returns
  // void because ASSERT_TRUE can be used in void functions alone.
  void open_with(const char* settings, bool web = false) {
    testing::test_app();
    // The directory has to exist first, since ofstream creates files but not folders.
    std::filesystem::create_directories(data());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the service opens it.
    if (settings != nullptr) std::ofstream(data() / "settings.json") << settings;
    auto options = testing::offline_options(data());
    // The launcher's own HTTP transport when the test talks to a loopback server.
    if (web) options.transport = nullptr;
    auto service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    worker_ = testing::worker_over(std::move(service));
    window_.resize(1280, 800);
    root_ = new kit::OverlayRoot(&window_);
    accounts_ = new Accounts(&window_);
    accounts_->set_worker(worker_);
    page_ = new AccountsPage(*accounts_, [this](live::LiveIntent intent) {
      // The index is recorded before the intent is moved into answer below.
      sent_.push_back(intent.index());
      // The router's part for the kinds this page's controller answers.
      if (std::holds_alternative<live::intent::RemoveAccount>(intent)) accounts_->answer(std::move(intent), &window_);
    });
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    window_.show();
    // The toast list lives outside the fixture, so toasts left from before are dropped and later
    // checks see just this test's own.
    toast::posted().take_all();
    feed();
  }

  void TearDown() override {
    toast::posted().take_all();
  }

  std::filesystem::path data() const { return dir_.path() / "data"; }

  // What the live feed would hand the page now.
  void feed() {
    // Rows are built from the service's current snapshot, so a change in the settings reaches the
    // page at the next call and not before.
    const auto& endpoints = worker_.service->endpoints();
    accounts_->set_inputs({.accounts = live::account_rows(worker_.service->settings()->snapshot(),
                                                          {endpoints.little_skin_api_root(), endpoints.little_skin}),
                           .loaded = true});
    settle();
  }

  // Reads the file itself rather than the snapshot, to prove that a change was written to disk. A
  // missing file gives an empty string.
  std::string stored_settings() const {
    std::ifstream in(data() / "settings.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  template <class W = QWidget>
  W* find(const char* id) const {
    // Searches the whole tree below the window by object name and gives null when nothing matches,
    // which tests use to check that a control is absent.
    return window_.findChild<W*>(QString::fromLatin1(id));
  }

  // An empty string means that no detail is shown.
  std::string detail_name() const {
    auto* name = find("account-detail-name");
    return name == nullptr ? std::string() : name->accessibleName().toStdString();
  }

  // Chooses an entry of the detail's More menu as a click on it would.
  void choose_more(const QString& label) {
    auto* more = find<key::KeyButton>("account-detail-more");
    ASSERT_NE(more, nullptr);
    // The button's own menu builder fills a local menu that is never popped up, so the test does
    // not block in a menu's event loop. Entries are matched by their visible text, so callers pass
    // the localized label.
    QMenu menu;
    more->spec().menu(menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == label) {
        action->trigger();
        settle();
        return;
      }
    }
    FAIL() << "no entry " << label.toStdString();
  }

  QApplication& app_ = testing::test_app();  // before the window
  // Members are destroyed in reverse order, so the directory outlives the worker and the window
  // that use it.
  tervane_testkit::TempDir dir_;
  runtime::Worker worker_;
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  Accounts* accounts_ = nullptr;
  // Adding the page to the window's layout makes it a child of the window, which deletes it.
  AccountsPage* page_ = nullptr;
  // Variant indexes of the intents the page sent, in order. Tests check that it is empty to show
  // that an action stayed inside the page.
  std::vector<std::size_t> sent_;
};

// The settings select Steve, so row 0 alone carries the chip and the detail opens on him.
TEST_F(AccountsPageTest, ListsEveryKindWithTheCurrentChipAndARowClickOnlyMovesTheDetail) {
  open_with(three_accounts);
  for (const char* id : {"account-item-0", "account-item-1", "account-item-2"}) {
    ASSERT_NE(find(id), nullptr) << id;
  }
  EXPECT_EQ(find("account-item-3"), nullptr);
  EXPECT_EQ(chips_in(find("account-item-0")), 1u);
  EXPECT_EQ(chips_in(find("account-item-1")), 0u);
  EXPECT_EQ(chips_in(find("account-item-2")), 0u);
  EXPECT_EQ(detail_name(), "Steve");
  EXPECT_EQ(find<key::KeyButton>("account-make-current"), nullptr);  // Steve is current

  QTest::mouseClick(find("account-item-2"), Qt::LeftButton);
  settle();
  EXPECT_EQ(detail_name(), "Kai");
  EXPECT_EQ(accounts_->selected(), 2u);
  // No intent went out, so the click changed what is shown and left the current account alone.
  EXPECT_TRUE(sent_.empty());
  EXPECT_NE(find<key::KeyButton>("account-make-current"), nullptr);
  EXPECT_NE(find<key::KeyButton>("account-skin-site"), nullptr);
}

TEST_F(AccountsPageTest, ConfirmedRemovalRewritesTheSettingsAndTheFirstRemainingBecomesCurrent) {
  open_with(three_accounts);
  ASSERT_EQ(detail_name(), "Steve");
  choose_more(QString::fromStdString(say("account-menu-remove")));
  ASSERT_NE(root_->dialog(), nullptr);
  EXPECT_EQ(root_->dialog()->objectName(), "account-remove-dialog");
  // Steve has a UUID of his own in the settings, which selects the custom variant of the offline
  // text.
  EXPECT_EQ(find<QLabel>("alert-body")->text().toStdString(), say("account-remove-body-offline-custom"));
  // Cancelling removes nothing.
  find<key::KeyButton>("alert-cancel")->click();
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_TRUE(sent_.empty());

  choose_more(QString::fromStdString(say("account-menu-remove")));
  find<key::KeyButton>("alert-confirm")->click();
  // The removal finishes later, and its toast marks the moment from which the file and the
  // snapshot can be checked.
  ASSERT_TRUE(pump_until([] { return !toast::posted().toasts().empty(); }));
  EXPECT_EQ(messages(toast::posted().take_all()), std::vector<std::string>{say("account-removed", {{"name", std::string("Steve")}})});
  EXPECT_EQ(stored_settings().find("\"Steve\""), std::string::npos);
  // Alex is the first account left. A Microsoft account is selected by "msa:" and its UUID, while
  // an offline one such as Steve is selected by its name.
  EXPECT_EQ(worker_.service->settings()->snapshot().selected_account, "msa:fedcba9876543210fedcba9876543210");

  // The page still holds the three old rows until it is fed; afterwards Alex moves up to row 0 and
  // row 2 is gone.
  feed();
  EXPECT_EQ(find("account-item-2"), nullptr);
  EXPECT_EQ(chips_in(find("account-item-0")), 1u);
  EXPECT_EQ(detail_name(), "Alex");
}

TEST_F(AccountsPageTest, TheDetailTakesTwoColumnsFrom968PixelsOfWindowWidth) {
  open_with(three_accounts);
  // Resizes the window and tells whether the library column starts to the right of the preview and
  // whether it starts below it.
  auto arrangement = [this](int width) {
    window_.resize(width, 800);
    settle();
    // Steve's detail holds his wardrobe: its preview and library columns.
    auto* look = find("wardrobe-preview");
    auto* facts = find("wardrobe-library-column");
    EXPECT_TRUE(look != nullptr && facts != nullptr);
    // A lambda that returns a value cannot use ASSERT, so a missing widget yields a pair that
    // matches neither expected arrangement.
    if (look == nullptr || facts == nullptr) return std::pair{false, false};
    // Both corners are mapped to the window, because positions relative to different parents could
    // not be compared.
    const QPoint at_look = look->mapTo(&window_, QPoint(0, 0));
    const QPoint at_facts = facts->mapTo(&window_, QPoint(0, 0));
    return std::pair{at_facts.x() > at_look.x(), at_facts.y() > at_look.y()};
  };
  EXPECT_EQ(arrangement(967), (std::pair{false, true}));  // one column: the library under the preview
  EXPECT_EQ(page_->shown_layout(), DetailLayout::Stacked);
  EXPECT_EQ(arrangement(968), (std::pair{true, false}));  // two columns side by side
  EXPECT_EQ(page_->shown_layout(), DetailLayout::Columns);
}

TEST_F(AccountsPageTest, TheFirstAccountShowsItsHelpAndBecomesCurrentAndACaseTwinIsRefusedInTheForm) {
  open_with(nullptr);
  EXPECT_NE(find("accounts-empty"), nullptr);
  accounts_->add_offline(std::nullopt, &window_);
  settle();
  auto* form = dynamic_cast<AccountForm*>(root_->dialog());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->first());
  EXPECT_EQ(form->name_line()->text().toStdString(), say("account-name-help-first", {{"count", std::int64_t{16}}}));
  QTest::keyClicks(form->name_input(), "Steve");
  QTest::keyClick(form->name_input(), Qt::Key_Return);
  QTest::keyClick(form->name_input(), Qt::Key_Return);
  // The dialog closes once the account is saved, so the toast and the snapshot are read after this
  // wait.
  ASSERT_TRUE(pump_until([&] { return root_->dialog() == nullptr; }));
  EXPECT_EQ(messages(toast::posted().take_all()), std::vector<std::string>{say("account-added", {{"name", std::string("Steve")}})});
  auto stored = worker_.service->settings()->snapshot();
  ASSERT_EQ(stored.accounts.size(), 1u);
  EXPECT_EQ(stored.selected_account, "Steve");

  // The page must learn of Steve first; the next form then no longer counts as the first one.
  feed();
  accounts_->add_offline(std::nullopt, &window_);
  settle();
  form = dynamic_cast<AccountForm*>(root_->dialog());
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->first());
  // Differs from the stored "Steve" in case alone and is still a duplicate. The failure quotes the
  // name as typed.
  QTest::keyClicks(form->name_input(), "STEVE");
  form->submit();
  ASSERT_TRUE(pump_until([&] { return !form->submitting(); }));
  ASSERT_TRUE(form->failure());
  EXPECT_EQ(form->failure()->message, say("account-failure-duplicate", {{"name", std::string("STEVE")}}));
  // A refusal keeps the same form open with its failure, posts no toast and leaves one account
  // stored.
  EXPECT_EQ(root_->dialog(), form);
  settle();
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_EQ(worker_.service->settings()->snapshot().accounts.size(), 1u);
}

TEST_F(AccountsPageTest, ASkinSiteOpensTheServersHomePageElseTheServerAddress) {
  tervane_testkit::HttpServer server;
  server.serve("/with/", R"({"meta": {"serverName": "With", "links": {"homepage": "https://skins.example/"}}})");
  server.serve("/without/", R"({"meta": {"serverName": "Without"}})");
  // The loopback server is reached over HTTP, so the offline transport is dropped here.
  open_with(nullptr, /*web=*/true);
  std::vector<std::string> opened;
  // The opener records addresses instead of opening a browser. It captures a local vector, so the
  // earlier opener is put back before the test ends.
  auto earlier = kit::set_address_opener([&](std::string_view address) { opened.emplace_back(address); });
  accounts_->answer(live::LiveIntent(live::intent::OpenSkinSite{.account = server.url("/with/")}), &window_);
  ASSERT_TRUE(pump_until([&] { return opened.size() == 1; }));
  EXPECT_EQ(opened[0], "https://skins.example/");
  accounts_->open_skin_site(server.url("/without/"));
  ASSERT_TRUE(pump_until([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[1], server.url("/without/"));
  // LittleSkin's site opens as it is, without asking its server.
  accounts_->open_skin_site(worker_.service->endpoints().little_skin);
  // Checked without pumping events: the address must have been opened during the call itself.
  EXPECT_EQ(opened.size(), 3u);
  // A server that cannot be reached opens nothing and says nothing.
  accounts_->open_skin_site(server.url("/missing/"));
  settle();
  // That nothing happens cannot be awaited as a condition, so a fixed time is given for a late
  // result to show up.
  QTest::qWait(300);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_TRUE(toast::posted().toasts().empty());
  kit::set_address_opener(std::move(earlier));
}

// The shell takes the launch up again where it is, after the form that a launch opened added
// an account; a form opened from anywhere else starts nothing.
TEST(AccountsView, MenusAndRemovalBodiesFollowTheKindOfAccount) {
  testing::test_app();
  auto row = [](const std::string& name, bool microsoft, bool third_party, bool fixed_uuid) {
    live::AccountRow r;
    r.key = name;
    r.name = name;
    r.uuid = "01234567-89ab-cdef-0123-456789abcdef";
    r.kind_label = microsoft ? "Microsoft" : third_party ? "Example Auth" : "Offline";
    r.microsoft = microsoft;
    r.third_party = third_party;
    r.fixed_uuid = fixed_uuid;
    return r;
  };
  AccountsInputs inputs{.accounts = {row("Plain", false, false, false), row("Own", false, false, true),
                                     row("Ms", true, false, false), row("Far", false, true, false)},
                        .loaded = true};
  const std::string copy = say("account-menu-copy-uuid");
  const std::string refresh = say("account-menu-refresh");
  const std::string remove = say("account-menu-remove");
  // Labels are compared in menu order, and body is the id of the removal text, not the text
  // itself.
  struct Case {
    std::size_t index;
    std::vector<std::string> labels;
    std::string body;
  };
  const std::vector<Case> cases{
      {0, {copy, remove}, "account-remove-body-offline"},
      {1, {copy, remove}, "account-remove-body-offline-custom"},
      {2, {copy, refresh, remove}, "account-remove-body-signed-in"},
      {3, {copy, refresh, remove}, "account-remove-body-signed-in"},
  };
  for (const Case& c : cases) {
    const PageView view = page_view(inputs, c.index);
    ASSERT_TRUE(view.detail);
    std::vector<std::string> labels;
    for (const auto& line : view.detail->menu) labels.push_back(line.label);
    EXPECT_EQ(labels, c.labels) << c.index;
    // Removal has to be the last entry; get_if gives null if that entry does anything else.
    const auto* ask = std::get_if<RemoveAsk>(&view.detail->menu.back().does);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->body_id, c.body) << c.index;
  }
  // No current row: the empty subtitle, the first row in the detail, "Make current" offered.
  PageView none = page_view(inputs, std::nullopt);
  EXPECT_EQ(none.subtitle, say("account-subtitle-empty"));
  EXPECT_EQ(none.detail->row, 0u);
  EXPECT_TRUE(none.detail->make_current);
  // Default inputs are not marked as loaded, so there is no subtitle at all, unlike a loaded list
  // without a current account.
  EXPECT_EQ(page_view({}, std::nullopt).subtitle, std::nullopt);  // not loaded yet
  // A pick beyond the list is clamped to the last row.
  EXPECT_EQ(page_view(inputs, 9).detail->row, 3u);
}

// Only a form a launch opened continues the launch, in the window it was opened in.
TEST_F(AccountsPageTest, AFormOpenedForALaunchContinuesItOnceTheAccountIsAdded) {
  open_with(nullptr);
  std::vector<AccountsEvent> events;
  accounts_->on_event([&](const AccountsEvent& event) { events.push_back(event); });
  // Opens a form, fills in the name, submits and waits for the form to close; the last settle lets
  // an event sent after closing arrive. for_launch names the game whose launch waits for the
  // account, or is empty.
  auto add = [&](const std::optional<std::string>& for_launch, const char* name) {
    accounts_->add_offline(for_launch, &window_);
    settle();
    auto* form = dynamic_cast<AccountForm*>(root_->dialog());
    ASSERT_NE(form, nullptr);
    form->name_input()->setText(QString::fromLatin1(name));
    form->submit();
    ASSERT_TRUE(pump_until([&] { return root_->dialog() == nullptr; }));
    settle();
  };
  add(std::nullopt, "Steve");
  EXPECT_TRUE(events.empty());

  // A form closed without adding gives the launch up.
  accounts_->add_offline("stone", &window_);
  settle();
  ASSERT_NE(root_->dialog(), nullptr);
  QTest::keyClick(root_->dialog(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
  EXPECT_TRUE(events.empty());

  add("stone", "Alex");
  // Exactly one event for two forms opened with "stone": the one closed with Escape left nothing
  // behind that this addition could set off.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, AccountsEvent::Kind::ContinueLaunch);
  EXPECT_EQ(events[0].window, &window_);
  EXPECT_EQ(events[0].game, "stone");
  // No toast was taken since open_with, so both additions appear in order and the cancelled form
  // adds none.
  EXPECT_EQ(messages(toast::posted().take_all()),
            (std::vector<std::string>{say("account-added", {{"name", std::string("Steve")}}),
                                      say("account-added", {{"name", std::string("Alex")}})}));

  // A window gone before the form could open opens nothing.
  auto* gone = new QWidget;
  // No event is processed between this call and the delete, so the window is already gone when
  // settle runs whatever the call queued.
  accounts_->add_offline("stone", gone);
  delete gone;
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
}

}  // namespace
}  // namespace tervane_ui::features::accounts
