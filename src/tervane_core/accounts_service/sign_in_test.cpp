/*
 * Drives the accounts service against local HTTP fakes of the agent host, the Microsoft services
 * and an authentication server, with an in-memory keyring and a settings file in a temporary
 * folder. The fixture builds this set-up for each test; a test then calls the public operations
 * and compares the returned session, the keyring entry, the settings entry and the request counts
 * of the fakes. Races are made repeatable by faults that stall or hold one chosen answer, so a
 * test decides how far a renewal has got when another operation begins. Expiry is tested by moving
 * the stored time against a fixed clock, not by waiting.
 */
#include "tervane_core/accounts_service/sign_in.hpp"

#include <future>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/accounts_service/agent_test_support.hpp"
#include "tervane_core/accounts_service/injector.hpp"
#include "tervane_core/launching/command_line.hpp"
#include "tervane_testkit/fake_microsoft.hpp"
#include "tervane_testkit/fake_yggdrasil.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::accounts_service {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using settings::AccountEntry;
using namespace std::chrono_literals;

// Both ids are in the form without dashes, because account keys contain that form and the tests
// build expected keys by joining strings.
const std::string alex_id = "0123456789abcdef0123456789abcdef";
const std::string sam_id = "fedcba9876543210fedcba9876543210";

// The order of the members matters: the fakes take their servers, and the agent host and the
// transport take the authority, so each comes after what it uses and is destroyed before it.
class AccountsTest : public ::testing::Test {
 protected:
  AccountsTest() {
    endpoints.authlib_injector = agent_host.base_url();
    // All four Microsoft addresses lead to one server, so the length of its request list covers
    // every step of a Microsoft sign-in or renewal.
    for (auto* field :
         {&endpoints.microsoft_login, &endpoints.xbox_user_auth, &endpoints.xbox_xsts, &endpoints.minecraft_services}) {
      *field = ms_server.base_url();
    }
    // The service, the network and the tests share this one object, so a snapshot taken by a test
    // shows what the service has just written.
    settings = std::make_shared<settings::SharedSettings>(*settings::SettingsStore::open(dir.path(), endpoints));
    network.emplace(transport, settings, dir.path() / "partial");
    // Has to follow the creation of the network, which it dereferences, and come before the server
    // is added through the service below.
    open_accounts(request_limit);
    // This login owns two characters and leads to a choice; the next one owns a single character
    // and is signed in at once.
    ygg.add_account(
        {.login = "alex@example.org", .password = "pw", .characters = {{alex_id, "Alex"}, {sam_id, "Sam"}}});
    ygg.add_account({.login = "solo@example.org", .password = "pw", .characters = {{sam_id, "Sam"}}});
    EXPECT_TRUE(accounts->add_auth_server({ygg.api_root(), "Fake Skins", {}, false}));
    tk::HttpServer* host = &agent_host;
    testing::serve_agent(*host, 51, testing::agent_jar(51));
  }

  // The body runs before any member is destroyed, so the service is gone and background work has
  // ended while the servers and the temporary folder still exist.
  ~AccountsTest() override {
    accounts.reset();
    network->shutdown();
  }

  // May be called again inside a test to get a service with another deadline or keyring. Settings,
  // network and the default keyring stay, while pending sign-ins, their numbering and the
  // once-only agent check start anew. Without a store the fixture's own keyring is used.
  void open_accounts(std::chrono::milliseconds limit, std::shared_ptr<accounts::CredentialStore> store = nullptr) {
    accounts.reset();
    // The clock reads the field at each call, and the sleeper returns at once, so the device-code
    // wait costs no real time. The short sign-out limit keeps a removal from a silent server at
    // about 200 ms instead of the default five seconds.
    accounts.emplace(
        settings, *network, storage::Layout(dir.path()),
        AccountsOptions{.endpoints = endpoints,
                        .credentials = store ? std::move(store) : keyring,
                        .now = [this] { return now; },
                        .sleep = [](std::chrono::seconds, const tt::CancellationToken& c) { return !c.is_cancelled(); },
                        .sign_out_limit = 200ms,
                        .request_limit = limit});
  }

  // Gives a copy of the entry as it is now. A copy taken earlier does not follow later writes, so
  // tests call this again after each operation whose effect on the name or flag they check. An
  // unknown key fails the test but lets it go on with an empty entry.
  AccountEntry account(std::string_view key) {
    for (const auto& entry : settings->snapshot().accounts) {
      if (entry.key() == key) return entry;
    }
    ADD_FAILURE() << "no account " << key;
    return {};
  }

  std::string solo_key() const { return "ali:" + sam_id + "@" + ygg.api_root(); }

  // Relies on the login having one character: with a choice to make, the result would hold the
  // other alternative and `std::get` would throw.
  SignedIn sign_in_solo() {
    auto signed_in = accounts->third_party_sign_in(ygg.api_root(), "solo@example.org", "pw");
    EXPECT_TRUE(signed_in) << signed_in.error().message();
    return std::get<SignedIn>(*signed_in);
  }

  // Makes every later settings write fail: the store writes through "settings.json.tmp".
  void break_settings_writes() { std::filesystem::create_directories(dir.path() / "settings.json.tmp" / "blocked"); }

  tk::TempDir dir;
  tk::TestAuthority authority;
  tk::HttpServer agent_host{authority};
  tk::HttpServer ms_server;
  tk::FakeMicrosoft ms{ms_server};
  tk::HttpServer ygg_server;
  tk::FakeYggdrasil ygg{ygg_server};
  Endpoints endpoints;
  std::uint64_t now = 1'000'000;
  std::chrono::milliseconds request_limit = 30s;
  // Kept by the fixture as well as by the service, so that tests can read and replace stored
  // tokens behind the service's back.
  std::shared_ptr<accounts::MemoryCredentials> keyring = std::make_shared<accounts::MemoryCredentials>();
  std::shared_ptr<const tt::Transport> transport =
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create({.ca_file = authority.ca_file()}));
  std::shared_ptr<settings::SharedSettings> settings;
  // Optional because it needs the settings, which exist only once the constructor body runs.
  std::optional<network::Network> network;
  std::optional<Accounts> accounts;
};

TEST_F(AccountsTest, two_characters_ask_for_a_choice_and_the_choice_is_kept_in_the_keyring_only) {
  auto first = accounts->third_party_sign_in(ygg.api_root(), "alex@example.org", "pw");
  ASSERT_TRUE(first) << first.error().message();
  const auto& choose = std::get<Choose>(*first);
  // Numbering starts at 1 in each new service, so the first sign-in that waits here has a known
  // number.
  EXPECT_EQ(choose.pending, 1u);
  ASSERT_EQ(choose.characters.size(), 2u);
  EXPECT_EQ(choose.characters[1].name, "Sam");

  auto chosen = accounts->third_party_choose(1, choose.characters[1].id);
  ASSERT_TRUE(chosen) << chosen.error().message();
  const std::string key = "ali:" + sam_id + "@" + ygg.api_root();
  EXPECT_EQ(std::get<SignedIn>(*chosen), (SignedIn{key, "Sam"}));

  auto stored = accounts::StoredYggdrasil::load(*keyring, key);
  ASSERT_TRUE(stored && *stored);
  // The stored token comes from the refresh that bound the chosen character. The first answer's
  // token stays in memory with the pending sign-in and is not written.
  EXPECT_TRUE(ygg.is_valid((*stored)->access_token));
  const AccountEntry entry = account(key);
  EXPECT_EQ(entry.login, "alex@example.org");
  const std::string file = tk::file_contents(dir.path() / "settings.json");
  // Finding the id shows that the account did reach the file, so the missing token text below is
  // not merely the result of an empty file.
  EXPECT_NE(file.find(sam_id), std::string::npos);
  EXPECT_EQ(file.find("ygg-secret-"), std::string::npos) << file;

  // The first choice took the waiting sign-in out of the registry, so the same number finds
  // nothing, even with a valid character.
  auto again = accounts->third_party_choose(1, choose.characters[1].id);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(ServiceError::Kind::SignInNotWaiting));
}

TEST_F(AccountsTest, a_wrong_choice_ends_the_pending_sign_in_and_abandoning_drops_it) {
  auto first = accounts->third_party_sign_in(ygg.api_root(), "alex@example.org", "pw");
  auto second = accounts->third_party_sign_in(ygg.api_root(), "alex@example.org", "pw");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::get<Choose>(*second).pending, 2u);

  // This id was not offered. The waiting sign-in is removed before the id is compared, so the
  // right id in the next call is refused too.
  EXPECT_TRUE(accounts->third_party_choose(1, accounts::ProfileId::offline("Nobody"))
                  .error()
                  .is(ServiceError::Kind::SignInNotWaiting));
  EXPECT_TRUE(accounts->third_party_choose(1, *accounts::ProfileId::parse(sam_id))
                  .error()
                  .is(ServiceError::Kind::SignInNotWaiting));
  accounts->third_party_abandon(2);
  // No sign-in has this number; abandoning it must have no effect.
  accounts->third_party_abandon(42);
  EXPECT_TRUE(accounts->third_party_choose(2, *accounts::ProfileId::parse(sam_id))
                  .error()
                  .is(ServiceError::Kind::SignInNotWaiting));

  auto refused = accounts->third_party_sign_in(ygg.api_root(), "alex@example.org", "wrong");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the name or password was refused");
  // Addresses are compared byte for byte, so one extra letter makes the server unknown and the
  // sign-in ends with a settings error before any request.
  auto unknown = accounts->third_party_sign_in(ygg.api_root() + "x", "alex@example.org", "pw");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is(ServiceError::Kind::Settings));
}

TEST_F(AccountsTest, a_launch_session_downloads_and_checks_the_agent_and_gives_its_jvm_arguments) {
  const auto signed_in = sign_in_solo();
  auto session = accounts->session_for(account(signed_in.key));
  ASSERT_TRUE(session) << session.error().message();

  EXPECT_EQ(session->player_name, "Sam");
  EXPECT_EQ(session->uuid, sam_id);
  // The background check of the run may fetch it beside the launch's own download.
  EXPECT_GE(agent_host.requests("/jars/agent-51.jar"), 1u);
  // Signing in does not validate, so the single request belongs to the session. No refresh at all
  // also shows that the server had selected the only character itself, as the sign-in would
  // otherwise have refreshed to bind it.
  EXPECT_EQ(ygg_server.requests("/api/yggdrasil/authserver/validate"), 1u);
  EXPECT_EQ(ygg_server.requests("/api/yggdrasil/authserver/refresh"), 0u);
  const auto jar = dir.path() / "injector" / "authlib-injector.jar";
  EXPECT_EQ(injector::installed(dir.path() / "injector")->build, 51u);
  const auto arguments = session->jvm_arguments();
  ASSERT_EQ(arguments.size(), 3u);
  // The agent argument joins the jar's path and the server address with an equals sign; the jar is
  // the one placed in the injector folder.
  EXPECT_EQ(arguments[0], "-javaagent:" + jar.string() + "=" + ygg.api_root());
  EXPECT_EQ(arguments[1], "-Dauthlibinjector.side=client");
  // What follows the prefix depends on the metadata the server sent, so only the prefix is
  // compared.
  EXPECT_TRUE(arguments[2].starts_with("-Dauthlibinjector.yggdrasil.prefetched=")) << arguments[2];
  // Nothing here started the background check directly; making the session did.
  EXPECT_TRUE(accounts->injector_checked());
}

TEST_F(AccountsTest, a_session_with_refused_tokens_refreshes_and_a_refused_refresh_flags_the_account) {
  const auto signed_in = sign_in_solo();
  auto stored = **accounts::StoredYggdrasil::load(*keyring, signed_in.key);
  // Forcing skips validation altogether and goes straight to the refresh, which is why the count
  // below stays at zero.
  auto forced = accounts->third_party_session(account(signed_in.key), true);
  ASSERT_TRUE(forced) << forced.error().message();
  EXPECT_EQ(ygg_server.requests("/api/yggdrasil/authserver/validate"), 0u);
  EXPECT_NE((**accounts::StoredYggdrasil::load(*keyring, signed_in.key)).access_token, stored.access_token);

  // The old tokens were spent by the refresh.
  ASSERT_TRUE(stored.save(*keyring, signed_in.key));
  // The spent tokens fail validation, the refresh after it is refused as forbidden, and that
  // refusal sets the flag. A server that merely cannot be reached would give its own error and
  // leave the flag alone.
  auto spent = accounts->session_for(account(signed_in.key));
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error().message(), "the account Sam must sign in again");
  EXPECT_TRUE(account(signed_in.key).needs_sign_in);
}

TEST_F(AccountsTest, a_successful_renewal_clears_the_needs_sign_in_flag) {
  const auto signed_in = sign_in_solo();
  // The tokens are still good and only the flag is set, so its disappearance can come only from
  // the renewal.
  accounts->flag_sign_in(signed_in.key);
  ASSERT_TRUE(account(signed_in.key).needs_sign_in);
  ASSERT_TRUE(accounts->refresh_account(signed_in.key));
  EXPECT_FALSE(account(signed_in.key).needs_sign_in);
}

TEST_F(AccountsTest, a_failed_settings_write_on_a_second_sign_in_keeps_the_earlier_keyring_entry) {
  const auto signed_in = sign_in_solo();
  const auto before = *keyring->get(signed_in.key);
  // Flagged, so the second sign-in has something to write.
  accounts->flag_sign_in(signed_in.key);
  // Has to come after the flag is set. Flagging ignores a settings failure, so in the other order
  // the flag would be lost, and the second sign-in would have nothing to write and could not fail.
  break_settings_writes();
  auto again = accounts->third_party_sign_in(ygg.api_root(), "solo@example.org", "pw");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(ServiceError::Kind::Settings));
  // The second sign-in saved its new tokens before the settings refused it, so equality means that
  // the earlier entry was put back.
  EXPECT_EQ(*keyring->get(signed_in.key), before);

  // A new account's entry goes again.
  auto fresh = accounts->third_party_sign_in(ygg.api_root(), "alex@example.org", "pw");
  // Succeeds although settings cannot be written, because a sign-in that waits for a choice writes
  // nothing yet; the failure comes with the choice.
  ASSERT_TRUE(fresh);
  auto chosen = accounts->third_party_choose(std::get<Choose>(*fresh).pending, *accounts::ProfileId::parse(alex_id));
  ASSERT_FALSE(chosen);
  // There was no earlier entry under this key, so undoing the save means erasing it.
  EXPECT_EQ(*keyring->get("ali:" + alex_id + "@" + ygg.api_root()), std::nullopt);
}

TEST_F(AccountsTest, removing_an_account_does_not_wait_beyond_the_limit_for_a_silent_server) {
  const auto signed_in = sign_in_solo();
  // The request arrives but no answer begins, so only the sign-out limit can end the wait.
  ygg_server.inject("/api/yggdrasil/authserver/invalidate", tk::When::always(), tk::Fault::stall_before_headers());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(accounts->remove_account(signed_in.key));
  // The limit in this fixture is 200 ms; the wide bound leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The server was asked to end the session, even though its silence did not stop the local
  // removal.
  EXPECT_EQ(ygg_server.requests("/api/yggdrasil/authserver/invalidate"), 1u);
  EXPECT_EQ(*keyring->get(signed_in.key), std::nullopt);
  EXPECT_TRUE(settings->snapshot().accounts.empty());
  // Removing an account that is already gone is reported as an error, not treated as done.
  EXPECT_TRUE(accounts->remove_account(signed_in.key).error().is(ServiceError::Kind::Settings));
  ygg_server.stop();
}

TEST_F(AccountsTest, a_stalled_refresh_holds_neither_another_account_nor_itself_beyond_its_deadline) {
  // The deadline is short enough to wait for, yet longer than the 1000 ms allowed to the other
  // account's session below, so the two cannot be confused.
  open_accounts(1500ms);
  auto microsoft = accounts->microsoft_sign_in({}, nullptr);
  ASSERT_TRUE(microsoft) << microsoft.error().message();
  const AccountEntry stalled = account(microsoft->first);
  const AccountEntry third_party = account(sign_in_solo().key);
  ASSERT_TRUE(accounts->session_for(third_party));  // the agent is in place before anything is timed

  // The sign-in service accepts the refresh and never answers it.
  const std::string token_path = "/consumers/oauth2/v2.0/token";
  // The sign-in has already used this path, so the stall is counted from the next request onward:
  // after n requests it starts with n + 1.
  const auto grants = ms_server.requests(token_path);
  ms_server.inject(token_path, tk::When::from(grants + 1), tk::Fault::stall_before_headers());
  std::chrono::steady_clock::duration refresh_took{};
  Result<void> refreshed;
  // Declared after the variables it writes, so if an assertion leaves the test early, the thread
  // is joined before they are destroyed.
  std::jthread refresh([&] {
    const auto started = std::chrono::steady_clock::now();
    refreshed = accounts->refresh_account(stalled.key());
    refresh_took = std::chrono::steady_clock::now() - started;
  });
  // Once the request has arrived, the renewal is under way and holds its account's session lock,
  // which is the state the timing below needs.
  ASSERT_TRUE(ms_server.wait_for_requests(token_path, grants + 1));

  const auto started = std::chrono::steady_clock::now();
  auto session = accounts->session_for(third_party);
  const auto session_took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(session) << session.error().message();
  EXPECT_EQ(session->player_name, "Sam");
  refresh.join();

  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  RecordProperty("third_party_session_ms", std::to_string(ms(session_took)));
  RecordProperty("stalled_refresh_ms", std::to_string(ms(refresh_took)));
  std::cout << "third-party session: " << ms(session_took) << " ms; stalled refresh ended after " << ms(refresh_took)
            << " ms\n";
  // Waiting for the stalled renewal would take nearly its whole 1500 ms, so staying under 1000 ms
  // shows that the accounts do not share a lock.
  EXPECT_LT(session_took, 1000ms);
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().message(),
            "could not reach the sign-in service: the service did not answer within 1500 ms");
  // The renewal must use its full deadline and then end; the upper bound allows for a slow machine
  // but not for an endless wait.
  EXPECT_GE(refresh_took, 1500ms);
  EXPECT_LT(refresh_took, 10s);
}

TEST_F(AccountsTest, a_microsoft_session_valid_for_five_more_minutes_sends_no_request) {
  std::vector<std::string> shown;
  auto signed_in = accounts->microsoft_sign_in({}, [&](std::string code, std::string) { shown.push_back(code); });
  ASSERT_TRUE(signed_in) << signed_in.error().message();
  EXPECT_EQ(shown.size(), 1u);
  const AccountEntry entry = account(signed_in->first);
  auto stored = **accounts::StoredLogin::load(*keyring, signed_in->first);

  // With the clock at 1000000 this expires at 1000301, more than 300 seconds ahead, so the stored
  // token is used as it is.
  stored.expires_at = now + 301;
  ASSERT_TRUE(stored.save(*keyring, signed_in->first));
  const auto requests = ms_server.received().size();
  // The entry was copied earlier and says nothing of expiry; the service reads the time from the
  // keyring at each call.
  auto fresh = accounts->session_for(entry);
  ASSERT_TRUE(fresh) << fresh.error().message();
  EXPECT_EQ(fresh->access_token, stored.access_token);
  EXPECT_EQ(ms_server.received().size(), requests);

  // One second less, 1000300, is exactly 300 seconds ahead and already counts as due for renewal.
  stored.expires_at = now + 300;
  ASSERT_TRUE(stored.save(*keyring, signed_in->first));
  auto renewed = accounts->session_for(entry);
  ASSERT_TRUE(renewed) << renewed.error().message();
  EXPECT_GT(ms_server.received().size(), requests);
  // One request is the sign-in's and one the renewal's, so the first session did not ask for a
  // token.
  EXPECT_EQ(ms_server.requests("/consumers/oauth2/v2.0/token"), 2u);
  EXPECT_EQ(tk::file_contents(dir.path() / "settings.json").find("ms-secret-"), std::string::npos);
}

TEST_F(AccountsTest, a_microsoft_renewal_clears_the_flag_and_a_failed_re_sign_in_keeps_the_stored_sign_in) {
  auto signed_in = accounts->microsoft_sign_in({}, nullptr);
  ASSERT_TRUE(signed_in) << signed_in.error().message();
  accounts->flag_sign_in(signed_in->first);
  ASSERT_TRUE(accounts->refresh_account(signed_in->first));
  EXPECT_FALSE(account(signed_in->first).needs_sign_in);

  // Taken after the renewal, which replaced the stored tokens; an earlier copy would not match
  // what has to be put back.
  const auto before = *keyring->get(signed_in->first);
  accounts->flag_sign_in(signed_in->first);
  // The flag is set first so that the next sign-in has a change to write; otherwise the blocked
  // settings file would not matter.
  break_settings_writes();
  auto again = accounts->microsoft_sign_in({}, nullptr);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(ServiceError::Kind::Settings));
  EXPECT_EQ(*keyring->get(signed_in->first), before);
}

TEST_F(AccountsTest, offline_sessions_need_no_request_and_renewing_them_changes_nothing) {
  ASSERT_TRUE(accounts->add_account("Player_1", std::nullopt));
  // An offline account's key is its bare name. It has no tokens to renew, so this succeeds without
  // doing anything.
  ASSERT_TRUE(accounts->refresh_account("Player_1"));
  auto session = accounts->session_for(account("Player_1"));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->access_token, "917bfdb0361538e8b3e549978c95c3a6");
  EXPECT_TRUE(session->jvm_arguments().empty());
  // The session does carry an access token, but an offline one is not treated as a secret and
  // needs no masking.
  EXPECT_TRUE(launch_secrets(*session).empty());
  EXPECT_EQ(accounts->refresh_account("nobody").error().message(), "no account \"nobody\"");
}

TEST_F(AccountsTest, a_shown_command_line_masks_the_session_token_wherever_it_appears) {
  const auto signed_in = sign_in_solo();
  auto session = accounts->session_for(account(signed_in.key));
  ASSERT_TRUE(session) << session.error().message();
  // Older releases pass the token inside "--session token:<token>:<uuid>".
  const std::vector<std::string> command{"java", "--session", "token:" + session->access_token + ":" + session->uuid,
                                         "--accessToken", session->access_token};
  // The token stands once inside a longer argument and once alone, so masking must work on parts
  // of arguments and not only on whole ones.
  const auto shown = launching::shown_command_line(command, launch_secrets(*session));
  EXPECT_EQ(shown.find(session->access_token), std::string::npos) << shown;
  // The agent's arguments do not contain the token, so they add nothing to mask.
  for (const auto& argument : session->jvm_arguments()) {
    EXPECT_EQ(argument.find(session->access_token), std::string::npos);
  }
}

}  // namespace
}  // namespace tervane_core::accounts_service

namespace tervane_core::accounts_service {
namespace {

TEST_F(AccountsTest, a_microsoft_renewal_follows_a_new_player_name_and_flags_another_profile) {
  auto signed_in = accounts->microsoft_sign_in({}, nullptr);
  ASSERT_TRUE(signed_in) << signed_in.error().message();
  const std::string key = signed_in->first;
  // Cuts the four characters in front of the id, which leaves the profile id that the fake is told
  // to rename.
  const std::string id = key.substr(4);

  ms.set_profile(id, "Renamed");
  // A session whose tokens are still valid needs no request, so the new name is checked only after
  // the forced renewal below.
  auto renamed = accounts->session_for(account(key));
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(accounts->refresh_account(key));
  EXPECT_EQ(account(key).name, "Renamed");

  const auto before = **accounts::StoredLogin::load(*keyring, key);
  // From here the same Microsoft sign-in answers with another player's profile, which must not
  // take over the account stored under this key.
  ms.set_profile(sam_id, "Sam");
  auto other = accounts->refresh_account(key);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "the Microsoft account Renamed must sign in again");
  EXPECT_TRUE(account(key).needs_sign_in);
  const auto after = **accounts::StoredLogin::load(*keyring, key);
  EXPECT_EQ(after.access_token, before.access_token);
  EXPECT_EQ(after.expires_at, before.expires_at);
  // The refresh was granted before the profile turned out wrong, so its new refresh token is kept
  // in place of the used one. The access token and its expiry stay, since the new ones would
  // belong to the other player.
  EXPECT_NE(after.refresh_token, before.refresh_token);
}

TEST_F(AccountsTest, removing_an_account_while_its_session_is_renewed_leaves_no_token_behind) {
  const auto sign_in_microsoft = [&] {
    auto signed_in = accounts->microsoft_sign_in({}, nullptr);
    EXPECT_TRUE(signed_in) << signed_in.error().message();
    return signed_in ? signed_in->first : std::string();
  };
  const auto remove_account = [&](const std::string& key) { return accounts->remove_account(key); };
  struct Case {
    std::string kind;
    std::function<std::string()> sign_in;
    tk::HttpServer* server;
    std::string held_path;  // answered by the service, its answer held on the way
    std::function<Result<void>(const std::string& key)> remove;
  };
  // The last row removes the authentication server itself, so a further row that signs in there
  // would fail unless it added the server again.
  const std::vector<Case> cases{
      {"microsoft", sign_in_microsoft, &ms_server, "/user/authenticate", remove_account},
      {"third party", [&] { return sign_in_solo().key; }, &ygg_server, "/api/yggdrasil/authserver/refresh",
       remove_account},
      {"third party with its server", [&] { return sign_in_solo().key; }, &ygg_server,
       "/api/yggdrasil/authserver/refresh",
       [&](const std::string&) { return accounts->remove_auth_server(ygg.api_root()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string key = c.sign_in();
    ASSERT_TRUE(accounts->session_for(account(key)));  // the agent is in place
    tk::Gate gate;
    c.server->inject(c.held_path, tk::When::from(c.server->requests(c.held_path) + 1), tk::Fault::hold_after(1, gate));
    auto renewal = std::async(std::launch::async, [&] { return accounts->refresh_account(key); });
    // The service has now handled the request, but the renewal has not yet received the answer. A
    // removal that finished here would be undone when the renewal stored its tokens.
    ASSERT_TRUE(gate.wait_for_waiting(1));
    auto removal = std::async(std::launch::async, [&] { return c.remove(key); });
    // Without waiting for the session the removal is done at once, before the session goes on.
    (void)removal.wait_for(2s);
    gate.open();
    (void)renewal.get();
    const auto removed = removal.get();
    ASSERT_TRUE(removed) << removed.error().message();
    // The fault matches every later request on its path, and the next row may use the same path
    // with a new gate, so it has to go before this gate does.
    c.server->clear_faults();
    EXPECT_EQ(*keyring->get(key), std::nullopt);
    for (const auto& entry : settings->snapshot().accounts) EXPECT_NE(entry.key(), key);
  }
}

// A keyring that runs a hook before each write.
class HookedKeyring final : public accounts::CredentialStore {
 public:
  explicit HookedKeyring(std::shared_ptr<accounts::CredentialStore> inner) : inner_(std::move(inner)) {}
  std::expected<std::optional<std::string>, accounts::AuthError> get(std::string_view key) override {
    return inner_->get(key);
  }
  std::expected<void, accounts::AuthError> set(std::string_view key, std::string_view value) override {
    // Runs on the writing thread and may block it, which lets a test stop a caller just before its
    // write. Reads and removals do not run the hook.
    if (before_set) before_set();
    return inner_->set(key, value);
  }
  std::expected<void, accounts::AuthError> erase(std::string_view key) override { return inner_->erase(key); }

  std::function<void()> before_set;

 private:
  std::shared_ptr<accounts::CredentialStore> inner_;
};

// The order to rule out: a sign-in reads the old entry, a renewal spends that refresh token and
// stores a new one, then the sign-in fails in the settings and puts the old entry back. The
// account would be left with a token the service no longer accepts. Taking the session lock around
// read, write and undo makes the sign-in wait for the renewal.
TEST_F(AccountsTest, a_failed_re_sign_in_during_a_renewal_never_puts_back_a_spent_refresh_token) {
  const auto hooked = std::make_shared<HookedKeyring>(keyring);
  open_accounts(request_limit, hooked);
  auto signed_in = accounts->microsoft_sign_in({}, nullptr);
  ASSERT_TRUE(signed_in) << signed_in.error().message();
  const std::string key = signed_in->first;
  const std::string spent = (**accounts::StoredLogin::load(*keyring, key)).refresh_token;
  accounts->flag_sign_in(key);  // so the re-sign-in has something to write
  break_settings_writes();

  // The renewal's refresh is granted and its answer held on the way.
  const std::string token_path = "/consumers/oauth2/v2.0/token";
  tk::Gate gate;
  // Only this one request is held, so the sign-in's own token request on the same path passes
  // freely.
  ms_server.inject(token_path, tk::When::nth({ms_server.requests(token_path) + 1}), tk::Fault::hold_after(1, gate));
  std::atomic<std::thread::id> renewer{};
  // Shared, because the hook waits for the result and the test body collects it too.
  auto renewal = std::async(std::launch::async, [&] {
                   renewer = std::this_thread::get_id();
                   return accounts->refresh_account(key);
                 }).share();
  ASSERT_TRUE(gate.wait_for_waiting(1));
  // The re-sign-in's first keyring write lets the renewal finish, between the sign-in's read of
  // the earlier entry and its putting that entry back.
  std::atomic<bool> hooked_once{false};
  // Set while the renewal is held at the gate and before the second sign-in starts, so no thread
  // is inside a keyring write at this moment.
  hooked->before_set = [&, renewal] {
    // The renewal's own save has to pass, or it would wait for itself to end. The exchange lets
    // only the first write from elsewhere wait.
    if (std::this_thread::get_id() == renewer.load() || hooked_once.exchange(true)) return;
    gate.open();
    renewal.wait();
  };
  auto again = std::async(std::launch::async, [&] { return accounts->microsoft_sign_in({}, nullptr); });
  // A sign-in that waits for the renewal waits for the gate too.
  (void)again.wait_for(2s);
  // Needed when the sign-in is still waiting for the session lock: it has not reached the hook
  // then, and nothing else would release the renewal.
  gate.open();
  // The fake honours only its latest grant, the re-sign-in's, so the renewal's game login may
  // be refused; its new refresh token was stored before that.
  (void)renewal.get();
  const auto failed = again.get();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is(ServiceError::Kind::Settings));
  EXPECT_NE((**accounts::StoredLogin::load(*keyring, key)).refresh_token, spent);
  // The hook refers to variables of this test, while the keyring lives on in the service until the
  // fixture is torn down.
  hooked->before_set = nullptr;
}

TEST_F(AccountsTest, the_background_agent_check_starts_once_per_run) {
  auto chain = network->chain();
  ASSERT_TRUE(chain);
  accounts->check_injector_update(*chain, dir.path() / "injector");
  accounts->check_injector_update(*chain, dir.path() / "injector");
  // Waits for the background job.
  network->shutdown();
  // Two calls led to one request, so the second was ignored; the build installed below shows that
  // the one job ran to its end.
  EXPECT_EQ(agent_host.requests("/artifact/latest.json"), 1u);
  EXPECT_EQ(injector::installed(dir.path() / "injector")->build, 51u);
}

}  // namespace
}  // namespace tervane_core::accounts_service
