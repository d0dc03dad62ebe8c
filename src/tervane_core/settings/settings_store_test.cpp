/*
 * Checks the settings store against a real `settings.json` in a temporary folder. The fixture
 * opens a store, attaches a context hub and subscribes a receiver, so a test can compare three
 * things after a change: the document in memory, the document read back from disk and whether the
 * hub was woken. A parameterised test runs the setters through successful calls; the tests after
 * it cover failed writes, no-op rules, refused values, account and server bookkeeping, opening and
 * the shared lock. A test that saves during its preparation must mark the receiver as seen before
 * it checks that nothing was announced.
 */
#include "tervane_core/settings/settings_store.hpp"

#include <fstream>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::settings {
namespace {

namespace fs = std::filesystem;
using accounts::ProfileId;

using tervane_testkit::file_contents;

// The outcome of an operation that gives a value, without the value.
template <class T>
SettingsResult<> drop_value(SettingsResult<T> result) {
  // Some setters give an account key or a list of keys, and such a result does not convert to the
  // `SettingsResult<>` that the case tables store. The error is passed on whole, so its kind and
  // message can still be checked.
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

// Repeats one digit 32 times, so `id_of('a')` is the id of 32 letters a. `digit` must be a hex
// digit, because the parse result is dereferenced without a check.
ProfileId id_of(char digit) { return *ProfileId::parse(std::string(32, digit)); }

// With the name alone this gives an offline account without a profile id. Fields not set here,
// such as `login`, `skin` and `needs_sign_in`, keep the defaults of `AccountEntry`, which the
// whole-document comparisons rely on.
AccountEntry account(std::string name, std::optional<std::string> uuid = std::nullopt,
                     AccountKind kind = AccountKind::Offline, std::optional<std::string> server = std::nullopt) {
  AccountEntry entry;
  entry.name = std::move(name);
  entry.uuid = std::move(uuid);
  entry.kind = kind;
  entry.server = std::move(server);
  return entry;
}

// Gives each test its own folder with an opened store, a hub and a receiver. `reopen` can run
// again within a test to load whatever the file then holds, and it replaces all three objects
// together.
class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override { reopen(); }

  void reopen() {
    auto opened = SettingsStore::open(dir.path());
    // ASSERT macros return from the enclosing function, so the helpers that use them must return
    // void.
    ASSERT_TRUE(opened) << opened.error().message();
    store.emplace(std::move(*opened));
    // The hub starts from the selection and instance just loaded, so values already in the file do
    // not count as a change.
    hub.emplace(store->settings().current_instance, store->settings().selected_account);
    // The store takes the hub by value. The receiver subscribed through the fixture's own hub
    // still sees the store's saves, so copies of a hub share their state.
    store->publish_to(*hub);
    receiver.emplace(hub->subscribe());
  }

  // Starts from `document` as if it had been saved before.
  void start_with(const LauncherSettings& document) {
    // Writes the file directly, not through the store, and then reopens. The receiver is therefore
    // new as well, and the preparation leaves no pending change that could be taken for one made
    // by the setter under test.
    LauncherSettings copy = document;
    ASSERT_TRUE(storage::persist::save(dir.path() / "settings.json", copy, 1));
    reopen();
  }

  // Opens a second store on the same folder, so the result comes from the file and not from the
  // memory of `store`. EXPECT is used because ASSERT cannot return from a function that gives a
  // value.
  LauncherSettings on_disk() const {
    auto reread = SettingsStore::open(dir.path());
    EXPECT_TRUE(reread);
    return reread->settings();
  }

  fs::path file() const { return dir.path() / "settings.json"; }

  // Members are destroyed in reverse order, so the folder outlives the store, hub and receiver.
  // Those three are optionals because they can only be built once `reopen` has run.
  tervane_testkit::TempDir dir;
  std::optional<SettingsStore> store;
  std::optional<context::ContextHub> hub;
  std::optional<context::ContextReceiver> receiver;
};

// One successful setter call with its expected effect. `wakes` is false for changes the hub does
// not follow, such as memory or preferences, even though these are saved to the file.
struct SetterCase {
  const char* name;
  std::function<SettingsResult<>(SettingsStore&)> apply;
  std::function<void(LauncherSettings&)> expected;  // applied to the document before
  bool wakes;
};

// Test names show the case, not the bytes of its functions.
void PrintTo(const SetterCase& c, std::ostream* out) { *out << c.name; }

class EverySetter : public SettingsStoreTest, public testing::WithParamInterface<SetterCase> {};

// The prepared document has one offline account, Steve, who is selected. The expected document is
// a copy of what the store loaded with the case's edit applied, and whole documents are compared,
// so a setter that also touches another field fails the test.
TEST_P(EverySetter, saves_the_changed_document_and_wakes_the_hub_only_on_change) {
  LauncherSettings before;
  before.accounts = {account("Steve")};
  before.selected_account = "Steve";
  start_with(before);
  LauncherSettings expected = store->settings();
  GetParam().expected(expected);
  // Saved documents carry schema 1, the number `start_with` passes to `persist::save`, so a case
  // does not have to state it.
  expected.schema = 1;

  auto done = GetParam().apply(*store);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(store->settings(), expected);
  EXPECT_EQ(on_disk(), expected);
  EXPECT_EQ(receiver->has_changed(), GetParam().wakes);
}

// Kept at namespace scope so that both captureless lambdas of the set_plugin case can use the same
// value.
const PluginState enabled_plugin = [] {
  PluginState state;
  state.enabled = true;
  return state;
}();

// The last argument turns each case name into the test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SettingsStore, EverySetter,
    testing::Values(
        SetterCase{"set_memory", [](SettingsStore& s) { return s.set_memory(512, 1048576); },
                   [](LauncherSettings& d) {
                     d.default_min_memory_mb = 512;
                     // 1048576 is the largest value accepted; the refusal test below shows 1048577
                     // being turned down.
                     d.default_max_memory_mb = 1048576;
                   },
                   false},
        SetterCase{"set_plugin", [](SettingsStore& s) { return s.set_plugin("modrinth", enabled_plugin); },
                   [](LauncherSettings& d) { d.plugins["modrinth"] = enabled_plugin; }, true},
        SetterCase{"accept_terms", [](SettingsStore& s) { return s.accept_terms(); },
                   [](LauncherSettings& d) { d.terms_accepted = 1; }, false},
        SetterCase{"remove_account", [](SettingsStore& s) { return s.remove_account("Steve"); },
                   [](LauncherSettings& d) {
                     d.accounts.clear();
                     // Steve was the only account, so no other can take over the selection.
                     d.selected_account.reset();
                   },
                   true},
        SetterCase{"select_account", [](SettingsStore& s) { return s.select_account("Steve"); },
                   [](LauncherSettings&) {}, false},
        SetterCase{"set_java_roots", [](SettingsStore& s) { return s.set_java_roots({"/opt/java"}); },
                   [](LauncherSettings& d) { d.extra_java_roots = {"/opt/java"}; }, true},
        SetterCase{"add_auth_server",
                   [](SettingsStore& s) {
                     return s.add_auth_server({"https://auth.test/", "Test", false});
                   },
                   [](LauncherSettings& d) {
                     d.auth_servers = {{"https://auth.test/", "Test", false}};
                   },
                   true},
        SetterCase{"set_auto_update", [](SettingsStore& s) { return s.set_auto_update(false); },
                   [](LauncherSettings& d) { d.auto_update = false; }, false},
        SetterCase{"set_java_source", [](SettingsStore& s) { return s.set_java_source(JavaSource::OracleGraalVm); },
                   [](LauncherSettings& d) { d.java_source = JavaSource::OracleGraalVm; }, true},
        SetterCase{"set_preferences",
                   [](SettingsStore& s) {
                     Preferences p;
                     p.look.font_scale = 110;
                     return s.set_preferences(p);
                   },
                   [](LauncherSettings& d) { d.preferences.look.font_scale = 110; }, false},
        SetterCase{"set_account_skin", [](SettingsStore& s) { return s.set_account_skin("Steve", LittleSkin{}); },
                   [](LauncherSettings& d) { d.accounts[0].skin = LittleSkin{}; }, true},
        SetterCase{"set_mirror_rules",
                   [](SettingsStore& s) {
                     return s.set_mirror_rules({{" https://a/ ", "https://m/"}});
                   },
                   [](LauncherSettings& d) {
                     // The rule is stored exactly as given, outer spaces included, unlike the
                     // launch wrapper further down, which is trimmed before it is saved.
                     d.mirrors = {{" https://a/ ", "https://m/"}};
                   },
                   false},
        SetterCase{"set_disabled_java", [](SettingsStore& s) { return s.set_disabled_java({"/usr/lib/jvm/x"}); },
                   [](LauncherSettings& d) { d.disabled_java = {"/usr/lib/jvm/x"}; }, true},
        SetterCase{"set_needs_sign_in", [](SettingsStore& s) { return s.set_needs_sign_in("Steve", true); },
                   [](LauncherSettings& d) { d.accounts[0].needs_sign_in = true; }, true},
        SetterCase{"sign_in_microsoft",
                   [](SettingsStore& s) { return drop_value(s.sign_in_microsoft(id_of('a'), "Alex")); },
                   [](LauncherSettings& d) {
                     // The new account goes to the end of the list and Steve stays selected: a
                     // sign-in does not take over an existing selection.
                     d.accounts.push_back(account("Alex", std::string(32, 'a'), AccountKind::Microsoft));
                   },
                   true},
        SetterCase{"remove_auth_server",
                   [](SettingsStore& s) {
                     (void)s.add_auth_server({"https://auth.test/", std::nullopt, false});
                     (void)s.sign_in_third_party("https://auth.test/", id_of('b'), "Bee", "bee@test");
                     // Removing the server also removes the account signed in there, so the
                     // document ends up as it began. The hub still counts as changed, because the
                     // receiver reports that something was published and does not compare the
                     // first state with the last.
                     return drop_value(s.remove_auth_server("https://auth.test/"));
                   },
                   [](LauncherSettings&) {}, true},
        SetterCase{"add_offline_account", [](SettingsStore& s) { return s.add_offline_account("Alex", std::nullopt); },
                   [](LauncherSettings& d) { d.accounts.push_back(account("Alex")); }, true},
        SetterCase{"set_download_source",
                   [](SettingsStore& s) { return s.set_download_source(DownloadSourcePreference::MirrorFirst); },
                   [](LauncherSettings& d) {
                     d.download_source = DownloadSourcePreference::MirrorFirst;
                     // Choosing a source also updates the separate `prefer_mirrors` flag, so the
                     // two fields change together.
                     d.prefer_mirrors = true;
                   },
                   false},
        SetterCase{"set_launch_defaults",
                   [](SettingsStore& s) {
                     LaunchTuning t;
                     t.wrapper = "  gamemoderun ";
                     return s.set_launch_defaults(t);
                   },
                   [](LauncherSettings& d) { d.launch.wrapper = "gamemoderun"; }, false},
        SetterCase{"sign_in_third_party",
                   [](SettingsStore& s) {
                     return drop_value(s.sign_in_third_party("https://auth.test/", id_of('c'), "Cee", "c@test"));
                   },
                   [](LauncherSettings& d) {
                     // The server was not added beforehand, and the expected document has no entry
                     // for it: a sign-in neither needs the server in `auth_servers` nor puts it
                     // there.
                     auto entry = account("Cee", std::string(32, 'c'), AccountKind::ThirdParty, "https://auth.test/");
                     entry.login = "c@test";
                     d.accounts.push_back(entry);
                   },
                   true},
        SetterCase{"set_current_instance", [](SettingsStore& s) { return s.set_current_instance("pack"); },
                   [](LauncherSettings& d) { d.current_instance = "pack"; }, true},
        SetterCase{"set_auto_install_java", [](SettingsStore& s) { return s.set_auto_install_java(false); },
                   [](LauncherSettings& d) { d.auto_install_java = false; }, true},
        SetterCase{"set_release_notes_seen", [](SettingsStore& s) { return s.set_release_notes_seen("9.9.9"); },
                   [](LauncherSettings& d) { d.release_notes_seen = "9.9.9"; }, false},
        SetterCase{"set_download_concurrency", [](SettingsStore& s) { return s.set_download_concurrency(32); },
                   [](LauncherSettings& d) { d.download_concurrency = 32; }, false},
        SetterCase{"set_auto_download_block_assets",
                   [](SettingsStore& s) { return s.set_auto_download_block_assets(false); },
                   [](LauncherSettings& d) { d.auto_download_block_assets = false; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes one good save, blocks the temporary file, and checks that refused writes leave the
// document, the file's bytes and the hub as that save left them.
TEST_F(SettingsStoreTest, a_failed_write_leaves_file_memory_and_hub_unchanged) {
  ASSERT_TRUE(store->set_current_instance("kept"));
  const auto saved_text = file_contents(file());
  const auto saved = store->settings();
  // Clears the change announced by the first save, so that `has_changed` below speaks only for the
  // failed ones.
  receiver->borrow_and_mark();
  // A folder in the way of the temporary file makes every write fail.
  fs::create_directories(dir.path() / "settings.json.tmp" / "blocker");

  auto failed = store->set_current_instance("other");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SettingsError::Kind::Storage);
  EXPECT_TRUE(failed.error().message().starts_with("settings storage failed: ")) << failed.error().message();
  EXPECT_FALSE(store->add_offline_account("Alex", std::nullopt));
  EXPECT_FALSE(store->sign_in_microsoft(id_of('a'), "Alex"));
  EXPECT_EQ(store->settings(), saved);
  EXPECT_EQ(file_contents(file()), saved_text);
  EXPECT_FALSE(receiver->has_changed());

  // With the obstacle gone the same store must save again, which shows that a failure does not
  // leave it stuck.
  fs::remove_all(dir.path() / "settings.json.tmp");
  ASSERT_TRUE(store->set_current_instance("other"));
  EXPECT_EQ(on_disk().current_instance, "other");
}

TEST_F(SettingsStoreTest, no_op_changes_do_not_touch_the_file) {
  ASSERT_TRUE(store->set_current_instance("pack"));
  ASSERT_TRUE(store->accept_terms());
  ASSERT_TRUE(store->add_offline_account("Steve", std::nullopt));
  ASSERT_TRUE(store->set_account_skin("Steve", LittleSkin{}));
  // With the file deleted, any write would create it again, so its absence at the end proves that
  // every call below skipped the save.
  fs::remove(file());
  receiver->borrow_and_mark();
  EXPECT_TRUE(store->set_current_instance("pack"));
  // `value()` throws when nothing is set, so this relies on the document already holding a version
  // although the test never stored one.
  EXPECT_TRUE(store->set_release_notes_seen(store->settings().release_notes_seen.value()));
  EXPECT_TRUE(store->accept_terms());
  EXPECT_TRUE(store->set_account_skin("Steve", LittleSkin{}));
  EXPECT_TRUE(store->set_needs_sign_in("Steve", false));
  // The built-in server is recognised by its address and is not added to the list. `Endpoints{}`
  // matches the default that `open` used in the fixture.
  EXPECT_TRUE(store->add_auth_server({Endpoints{}.little_skin_api_root(), std::nullopt, false}));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(receiver->has_changed());
}

TEST_F(SettingsStoreTest, refuses_bad_values_before_writing) {
  struct Case {
    std::function<SettingsResult<>(SettingsStore&)> apply;
    const char* message;
  };
  // Several cases sit just past a limit: 1048577 MB, 33 downloads against a maximum of 32, and a
  // name of 17 letters against 16. Messages are compared in full, so rewording an error means
  // changing it here too.
  const Case cases[] = {
      {[](SettingsStore& s) { return s.set_memory(1024, 512); }, "memory values are out of range"},
      {[](SettingsStore& s) { return s.set_memory(0, std::nullopt); }, "memory values are out of range"},
      {[](SettingsStore& s) { return s.set_memory(std::nullopt, 1048577); }, "memory values are out of range"},
      {[](SettingsStore& s) { return s.set_download_concurrency(0); }, "downloads at once must be 1 to 32"},
      {[](SettingsStore& s) { return s.set_download_concurrency(33); }, "downloads at once must be 1 to 32"},
      {[](SettingsStore& s) {
         // Three spaces are not an empty string, yet the prefix is refused, so the check ignores
         // surrounding blanks.
         return s.set_mirror_rules({{"https://a/", "   "}});
       },
       "mirror prefixes must not be empty"},
      {[](SettingsStore& s) {
         LaunchTuning t;
         // Only the width is set; a window size is accepted with both sides or not at all.
         t.window_width = 800;
         return s.set_launch_defaults(t);
       },
       "window size needs both width and height, each 1 to 16384"},
      {[](SettingsStore& s) { return s.select_account("nobody \"x\""); }, "no account \"nobody \\\"x\\\"\""},
      {[](SettingsStore& s) { return drop_value(s.remove_auth_server("https://none/")); },
       "no authentication server \"https://none/\""},
      {[](SettingsStore& s) { return s.add_offline_account("abcdefghijklmnopq", std::nullopt); },
       "profile name is longer than 16"},
      {[](SettingsStore& s) { return s.add_offline_account("a-b", std::nullopt); }, "profile name contains '-'"},
      {[](SettingsStore& s) { return s.add_offline_account("Alex", "xyz"); }, "profile id must be 32 hex digits"},
  };
  for (const auto& c : cases) {
    auto refused = c.apply(*store);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
  }
  // Opening without a file does not create one, so a file here would mean that a refused change
  // had been written.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(store->settings(), LauncherSettings{});
  // A minimum without a maximum is valid, as is leaving both unset, while zero is refused on
  // either side.
  EXPECT_TRUE(validate_memory(2048, std::nullopt));
  EXPECT_FALSE(validate_memory(std::nullopt, 0));
  EXPECT_TRUE(validate_memory(std::nullopt, std::nullopt));
}

TEST_F(SettingsStoreTest, unset_memory_and_concurrency_are_written_as_null) {
  ASSERT_TRUE(store->set_memory(std::nullopt, std::nullopt));
  ASSERT_TRUE(store->set_download_concurrency(std::nullopt));
  auto text = file_contents(file());
  // The key must be present with an explicit null, not left out. The search is on raw text, so it
  // also depends on the single space the writer puts after the colon.
  EXPECT_NE(text.find("\"default_max_memory_mb\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"download_concurrency\": null"), std::string::npos) << text;
}

// The first account added becomes the selected one and a later one does not replace it. Removing
// the selected account moves the selection to one that remains, and removing the last clears it.
TEST_F(SettingsStoreTest, keeps_the_selection_in_step_with_the_accounts) {
  ASSERT_TRUE(store->add_offline_account("Steve", std::nullopt));
  ASSERT_TRUE(store->add_offline_account("Alex", "  "));
  EXPECT_EQ(store->settings().selected_account, "Steve");
  // A profile id made only of blanks counts as not given, so it is not refused as malformed.
  EXPECT_FALSE(store->settings().accounts[1].uuid.has_value());
  ASSERT_TRUE(store->remove_account("Steve"));
  EXPECT_EQ(store->settings().selected_account, "Alex");
  ASSERT_TRUE(store->remove_account("Alex"));
  EXPECT_FALSE(store->settings().selected_account.has_value());
}

TEST_F(SettingsStoreTest, refuses_duplicate_accounts) {
  ASSERT_TRUE(store->add_offline_account("Steve", std::nullopt));
  auto microsoft = store->sign_in_microsoft(id_of('a'), "Alex");
  ASSERT_TRUE(microsoft);
  // The key of a Microsoft account is built from its profile id, not its name, so it survives a
  // rename.
  EXPECT_EQ(*microsoft, "msa:" + std::string(32, 'a'));

  // Offline names are compared without regard to case, so STEVE collides with Steve.
  EXPECT_EQ(store->add_offline_account("STEVE", std::nullopt).error().message(), "account \"STEVE\" already exists");
  // A Microsoft account's name is no obstacle, its id is.
  EXPECT_TRUE(store->add_offline_account("Alex", std::nullopt));
  EXPECT_EQ(store->add_offline_account("Other", std::string(32, 'a')).error().message(),
            "profile id " + std::string(32, 'a') + " is already used");

  // Signing in again refreshes the one account.
  ASSERT_TRUE(store->set_needs_sign_in(*microsoft, true));
  // The same id finds the existing account: its name becomes Alex2, the sign-in flag is cleared
  // and the key stays the same.
  EXPECT_EQ(store->sign_in_microsoft(id_of('a'), "Alex2").value(), *microsoft);
  const auto* refreshed = store->settings().account(*microsoft);
  ASSERT_NE(refreshed, nullptr);
  EXPECT_EQ(refreshed->name, "Alex2");
  EXPECT_FALSE(refreshed->needs_sign_in);

  ASSERT_TRUE(store->sign_in_third_party("https://one/", id_of('b'), "Bee", "bee"));
  // The same id at another server is refused and not treated as a refresh, because a profile id
  // may belong to only one account.
  EXPECT_EQ(store->sign_in_third_party("https://two/", id_of('b'), "Bee", "bee").error().message(),
            "profile id " + std::string(32, 'b') + " is already used");
  // A skin can be set only on offline accounts; for another kind the key is reported as unknown
  // although the account exists.
  EXPECT_EQ(store->set_account_skin(*microsoft, LittleSkin{}).error().message(),
            "no account \"msa:" + std::string(32, 'a') + "\"");
}

TEST_F(SettingsStoreTest, removing_a_server_removes_its_accounts_and_moves_the_selection) {
  ASSERT_TRUE(store->add_auth_server({"https://one/", std::nullopt, false}));
  ASSERT_TRUE(store->add_auth_server({"https://two/", std::nullopt, false}));
  ASSERT_TRUE(store->add_auth_server({"https://one/", "Renamed", true}));
  EXPECT_EQ(store->settings().auth_servers,
            (std::vector<AuthServerEntry>{{"https://one/", "Renamed", true}, {"https://two/", std::nullopt, false}}));
  auto first = store->sign_in_third_party("https://one/", id_of('1'), "A", "a");
  ASSERT_TRUE(store->sign_in_third_party("https://two/", id_of('2'), "B", "b"));
  auto third = store->sign_in_third_party("https://one/", id_of('3'), "C", "c");
  EXPECT_EQ(store->settings().selected_account, *first);

  auto removed = store->remove_auth_server("https://one/");
  ASSERT_TRUE(removed);
  // Accounts A and C used the removed server. Their keys come back in list order, and B, which
  // stands between them, is left alone.
  EXPECT_EQ(*removed, (std::vector<std::string>{*first, *third}));
  // A was selected and is gone, so the selection moves to B. A third-party key joins the profile
  // id and the server address with an at sign.
  EXPECT_EQ(store->settings().selected_account, "ali:" + std::string(32, '2') + "@https://two/");
  EXPECT_EQ(store->settings().auth_servers.size(), 1u);
}

TEST_F(SettingsStoreTest, opening_refuses_a_newer_document_and_sets_an_unreadable_one_aside) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // store opens it.
  std::ofstream(file()) << R"({"schema": 2})";
  auto newer = SettingsStore::open(dir.path());
  ASSERT_FALSE(newer);
  EXPECT_EQ(newer.error().message(), "settings written by a newer launcher (schema 2)");

  // Opening the stream truncates the file, so the newer document is replaced completely by text
  // that does not parse.
  std::ofstream(file()) << "{ not json";
  auto recovered = SettingsStore::open(dir.path());
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->settings(), LauncherSettings{});
  EXPECT_EQ(recovered->set_aside_path(), dir.path() / "settings.json.broken");
}

TEST_F(SettingsStoreTest, shared_settings_serialise_changes) {
  // The store moves into the wrapper together with its attached hub. The fixture's `store` is left
  // moved from and must not be used afterwards.
  SharedSettings shared(std::move(*store));
  {
    // The inner scope ends the guard before `snapshot` is called. `snapshot` takes the same
    // non-recursive mutex, so calling it on this thread while the guard lived would deadlock.
    auto locked = shared.lock();
    ASSERT_TRUE(locked->set_current_instance("pack"));
  }
  EXPECT_EQ(shared.snapshot().current_instance, "pack");
}

}  // namespace
}  // namespace tervane_core::settings
