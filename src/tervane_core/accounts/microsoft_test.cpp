/*
 * Runs the sign-in client against a scripted fake on a local HTTP server and checks the requests
 * it sends, the pauses it takes and the error texts it returns. The longer tests follow one path:
 * request a device code, wait until the sign-in yields tokens, then trade the access token for a
 * game login. The fixture replaces the client's sleep and clock with a counter, so long waits
 * finish at once and can be compared as lists. Scripted poll answers are used up in order, after
 * which the fake grants the sign-in. A fault injected for a path replaces the fake's answer there.
 */
#include "tervane_core/accounts/microsoft.hpp"

#include <cstdlib>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/fake_microsoft.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::accounts::microsoft {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using namespace std::chrono_literals;

// Member order matters: the server is built first because the fake and the endpoints take it, and
// the client follows the transport and endpoints it is given. gtest builds a new fixture for each
// TEST_F, so scripts, faults and the clock start afresh.
class Microsoft : public ::testing::Test {
 protected:
  // Points all four services at one server, so requests are told apart by path alone.
  static Endpoints on(const tk::HttpServer& server) {
    Endpoints out;
    for (auto* field : {&out.microsoft_login, &out.xbox_user_auth, &out.xbox_xsts, &out.minecraft_services}) {
      *field = server.base_url();
    }
    return out;
  }

  Microsoft() {
    // The hooks below capture the fixture, not the client, so a copy given to another client still
    // moves this same clock.
    client.client_id = "test-client";
    // Time passes only when the client sleeps.
    client.sleep = [this](std::chrono::seconds duration, const tt::CancellationToken& cancel) {
      // The pause is recorded and the clock moved even under a cancelled token; only the false
      // result tells the client to stop.
      slept.push_back(duration);
      elapsed += duration;
      return !cancel.is_cancelled();
    };
    client.monotonic = [this] { return std::chrono::steady_clock::time_point(elapsed); };
  }

  // Every error text a run produced, searched for every secret the fake knows.
  void expect_no_secret_in(const std::vector<std::string>& texts) {
    for (const auto& secret : fake.secrets()) {
      for (const auto& text : texts) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }

  tk::HttpServer server;
  tk::FakeMicrosoft fake{server};
  tt::DefaultTransport transport = *tt::DefaultTransport::create();
  Endpoints endpoints = on(server);
  // The wall clock stands still at 1,000,000 s so that expiry times can be checked exactly. It is
  // separate from the monotonic clock, which times the polling.
  MicrosoftClient client{transport, endpoints, [] { return std::uint64_t{1'000'000}; }};
  std::vector<std::chrono::seconds> slept;
  std::chrono::steady_clock::duration elapsed{};
};

TEST_F(Microsoft, device_code_sign_in_waits_slows_down_and_ends_signed_in) {
  // No interval is set, yet the code must come out with one of 5 s.
  fake.set_interval(std::nullopt);
  fake.script_polls({"authorization_pending", "slow_down", "authorization_pending", "slow_down"});

  auto code = client.request_device_code();
  // The streamed error() is evaluated only when the assertion fails, which matters because reading
  // the error of an expected that holds a value is undefined.
  ASSERT_TRUE(code) << code.error().message();
  EXPECT_EQ(code->user_code, "ABCD-EFGH");
  EXPECT_EQ(code->interval, 5u);
  tt::CancellationToken cancel;
  auto tokens = client.wait_for_sign_in(*code, cancel);
  ASSERT_TRUE(tokens) << tokens.error().message();
  // The client sleeps before each poll, and each slow_down adds 5 s to later pauses: 5 (pending),
  // 5 (slow_down), 10 (pending), 10 (slow_down), 15 (granted).
  EXPECT_EQ(slept, (std::vector<std::chrono::seconds>{5s, 5s, 10s, 10s, 15s}));
  // Bodies are compared as raw text, so field order and form encoding count: a space is sent as +
  // and a colon as %3A.
  EXPECT_EQ(server.received("/consumers/oauth2/v2.0/devicecode").at(0).body,
            "client_id=test-client&scope=XboxLive.signin+offline_access");
  EXPECT_EQ(server.received("/consumers/oauth2/v2.0/token").at(0).body,
            "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&client_id=test-client&device_code=ms-"
            "secret-device-code");

  auto login = client.minecraft_login(tokens->access_token);
  ASSERT_TRUE(login) << login.error().message();
  EXPECT_EQ(login->name, "Player_1");
  EXPECT_EQ(login->id.compact(), "914e9094dd43376aa052b63bf94389aa");
  // The fixed clock's 1,000,000 plus a token life of 86,400 s gives 1,086,400.
  EXPECT_EQ(login->expires_at, 1'000'000u + 86'400u);
  auto user = server.received("/user/authenticate").at(0);
  // The access token travels with a "d=" prefix, and the site name is the test server's host.
  EXPECT_EQ(user.body,
            R"({"Properties":{"AuthMethod":"RPS","SiteName":"127.0.0.1","RpsTicket":"d=ms-secret-access-1"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  EXPECT_EQ(
      server.received("/xsts/authorize").at(0).body,
      R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["ms-secret-xbl-user-token"]},"RelyingParty":"rp://127.0.0.1/","TokenType":"JWT"})");
  EXPECT_EQ(server.received("/minecraft/profile").at(0).header("accept"), "application/json");

  auto renewed = client.refresh(tokens->refresh_token);
  ASSERT_TRUE(renewed) << renewed.error().message();
  EXPECT_EQ(server.received("/consumers/oauth2/v2.0/token").back().body,
            "grant_type=refresh_token&client_id=test-client&refresh_token=ms-secret-refresh-1&scope=XboxLive.signin+"
            "offline_access");
  // The same refresh token is used a second time. It was accepted once, and its refusal now must
  // be reported as a need to sign in again, not as a general failure.
  auto stale = client.refresh(tokens->refresh_token);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().kind(), AuthError::Kind::SignInRequired);
}

TEST_F(Microsoft, device_code_wait_ends_on_expiry_denial_and_cancellation) {
  struct Case {
    std::vector<std::string> polls;
    std::uint64_t expires_in;
    const char* message;
    std::size_t requests;
  };
  // In the first row polls follow pauses ending at 5 s and 10 s; the third pause ends at 15 s,
  // past the 12 s life, so only two requests are sent. In the other rows the first answer ends the
  // wait. access_denied has no sentence of its own and is reported with its status and body.
  const Case cases[] = {
      {{"authorization_pending", "authorization_pending"}, 12, "the sign-in code expired before it was used", 2},
      {{"expired_token"}, 900, "the sign-in code expired before it was used", 1},
      {{"bad_verification_code"}, 900, "the sign-in code expired before it was used", 1},
      {{"authorization_declined"}, 900, "sign-in was declined in the browser", 1},
      {{"access_denied"},
       900,
       R"(unexpected sign-in answer: status 400: {"error":"access_denied","error_description":"scripted"})",
       1},
  };
  for (const auto& c : cases) {
    // A server per row keeps the request counts apart.
    tk::HttpServer own;
    tk::FakeMicrosoft ms(own);
    ms.script_polls(c.polls);
    ms.set_expires_in(c.expires_in);
    MicrosoftClient local(transport, on(own), [] { return std::uint64_t{0}; });
    // These copies still write to the fixture, so the second row starts at 15 s instead of zero.
    // Expiry must therefore be measured from the clock's current reading.
    local.sleep = client.sleep;
    local.monotonic = client.monotonic;
    auto code = local.request_device_code();
    ASSERT_TRUE(code);
    tt::CancellationToken cancel;
    auto result = local.wait_for_sign_in(*code, cancel);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(own.requests("/consumers/oauth2/v2.0/token"), c.requests) << c.message;
  }

  tt::CancellationToken cancel;
  // Cancelled before the wait begins. Requesting the code takes no token and still succeeds, so
  // the wait is what reports the cancellation.
  cancel.cancel();
  auto code = client.request_device_code();
  ASSERT_TRUE(code);
  EXPECT_EQ(client.wait_for_sign_in(*code, cancel).error().message(), "sign-in was cancelled");
}

TEST_F(Microsoft, absurd_code_lifetimes_and_intervals_are_held_to_a_day) {
  // 10^10 s is past what the clock's nanoseconds hold: the deadline used to wrap into the past.
  fake.set_expires_in(10'000'000'000);
  fake.script_polls({"authorization_pending"});
  auto code = client.request_device_code();
  ASSERT_TRUE(code);
  tt::CancellationToken cancel;
  auto tokens = client.wait_for_sign_in(*code, cancel);
  EXPECT_TRUE(tokens) << tokens.error().message();
  // One pending answer and then the grant take two pauses, ending at 5 s and 10 s. A deadline in
  // the past would have given an expiry error instead.
  EXPECT_EQ(slept, (std::vector<std::chrono::seconds>{5s, 5s}));

  // A pause past the code's life ends in its expiry.
  slept.clear();
  // Only the list of pauses was cleared. The clock still reads 10 s, so this code lives until 910
  // s.
  fake.set_expires_in(900);
  fake.set_interval(5'000'000'000);
  fake.script_polls({"authorization_pending"});
  code = client.request_device_code();
  ASSERT_TRUE(code);
  auto expired = client.wait_for_sign_in(*code, cancel);
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().kind(), AuthError::Kind::CodeExpired);
  // The requested pause of 5,000,000,000 s is cut to 900 s, the code's whole life, and that single
  // pause leads to expiry.
  EXPECT_EQ(slept, (std::vector<std::chrono::seconds>{900s}));
}

TEST_F(Microsoft, a_device_code_asking_for_no_pause_between_polls_is_polled_every_five_seconds) {
  // Taken literally, a zero interval would poll without any pause.
  fake.set_interval(0);
  fake.set_expires_in(12);
  fake.script_polls({"authorization_pending", "authorization_pending", "authorization_pending"});
  auto code = client.request_device_code();
  ASSERT_TRUE(code);
  tt::CancellationToken cancel;
  auto expired = client.wait_for_sign_in(*code, cancel);
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().kind(), AuthError::Kind::CodeExpired);
  // The third pause runs its full 5 s to 15 s and is not cut short at 12 s. The code has expired
  // by then, which is why three pauses go with two requests.
  EXPECT_EQ(slept, (std::vector<std::chrono::seconds>{5s, 5s, 5s}));
  EXPECT_EQ(server.requests("/consumers/oauth2/v2.0/token"), 2u);
}

TEST_F(Microsoft, an_absurd_game_token_lifetime_does_not_wrap_round_to_the_past) {
  server.inject("/authentication/login_with_xbox", tk::When::always(),
                tk::Fault::respond(tk::HttpResponse::text(
                    200, R"({"access_token":"ms-secret-minecraft-token","expires_in":18446744073709551615})")));
  auto code = client.request_device_code();
  ASSERT_TRUE(code);
  tt::CancellationToken cancel;
  auto tokens = client.wait_for_sign_in(*code, cancel);
  ASSERT_TRUE(tokens) << tokens.error().message();
  auto login = client.minecraft_login(tokens->access_token);
  ASSERT_TRUE(login) << login.error().message();
  // The lifetime is 2^64 - 1, so plain addition to 1,000,000 would wrap to 999,999 and the token
  // would look long expired. The sum has to stop at the largest value.
  EXPECT_EQ(login->expires_at, std::numeric_limits<std::uint64_t>::max());
}

TEST_F(Microsoft, cancellation_abandons_a_poll_in_flight) {
  tk::Gate gate;
  // Token requests are held before any header is sent, so the wait cannot end through an answer.
  server.inject("/consumers/oauth2/v2.0/token", tk::When::always(), tk::Fault::hold_before_headers(gate));
  auto code = client.request_device_code();
  ASSERT_TRUE(code);
  tt::CancellationToken cancel;
  // Cancels only once a request is waiting at the gate, so the poll is known to be in flight.
  // Declared after the gate and the token, the thread is joined before either is destroyed.
  std::jthread canceller([&] {
    if (gate.wait_for_waiting(1)) cancel.cancel();
  });
  auto result = client.wait_for_sign_in(*code, cancel);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), AuthError::Kind::Cancelled);
}

TEST_F(Microsoft, every_xbox_error_code_has_its_sentence) {
  struct Case {
    std::uint64_t xerr;
    const char* message;
  };
  // The last row is a code without a sentence: it must fall back to the status and body, so that
  // the number stays visible to whoever reads the error.
  const Case cases[] = {
      {2148916233u, "this Microsoft account has no Xbox profile"},
      {2148916235u, "Xbox Live is not available in this region"},
      {2148916236u, "this account needs adult verification on the Xbox site first"},
      {2148916237u, "this account needs adult verification on the Xbox site first"},
      {2148916238u, "this is a child account; an adult must allow it to play online"},
      {2148916234u,
       R"(unexpected sign-in answer: status 401: {"Identity":"0","XErr":2148916234,"Message":"","Redirect":""})"},
  };
  std::vector<std::string> texts;
  for (auto [xerr, message] : cases) {
    // Each code is tried at both steps and must read the same at either. The other step's error is
    // cleared, so the failure comes from the step under test.
    for (bool at_xsts : {false, true}) {
      fake.set_user_error(at_xsts ? std::nullopt : std::optional(xerr));
      fake.set_xsts_error(at_xsts ? std::optional(xerr) : std::nullopt);
      // With an empty script the first poll succeeds and the run gets as far as the Xbox steps.
      fake.script_polls({});
      auto code = client.request_device_code();
      tt::CancellationToken cancel;
      auto tokens = client.wait_for_sign_in(*code, cancel);
      ASSERT_TRUE(tokens);
      auto login = client.minecraft_login(tokens->access_token);
      ASSERT_FALSE(login);
      EXPECT_EQ(login.error().message(), message) << xerr << (at_xsts ? " at XSTS" : " at user auth");
      texts.push_back(login.error().message());
    }
  }
  // A body without an XErr takes the same fallback as an unknown code.
  EXPECT_EQ(xbox_failure(401, "{}").message(), "unexpected sign-in answer: status 401: {}");
  expect_no_secret_in(texts);
}

TEST_F(Microsoft, unreadable_answers_never_show_a_token) {
  std::vector<std::string> texts;
  // Spoils one answer per call. Clearing the old faults first keeps an earlier path from failing
  // ahead of the one under test. The first step that fails adds its text and ends the run, so
  // texts follows the order of the calls; a completed sign-in is itself a failure.
  auto run = [&](const std::string& path, int status, std::string body) {
    server.clear_faults();
    server.inject(path, tk::When::always(), tk::Fault::respond(tk::HttpResponse::text(status, std::move(body))));
    fake.script_polls({});
    auto code = client.request_device_code();
    if (!code) return texts.push_back(code.error().message());
    tt::CancellationToken cancel;
    auto tokens = client.wait_for_sign_in(*code, cancel);
    if (!tokens) return texts.push_back(tokens.error().message());
    auto login = client.minecraft_login(tokens->access_token);
    if (!login) return texts.push_back(login.error().message());
    ADD_FAILURE() << "signed in despite " << path;
  };
  // Each body carries a secret value where a parser message or an excerpt of the answer could
  // quote it.
  run("/consumers/oauth2/v2.0/token", 200, R"({"access_token":"ms-secret-access-1"})");
  run("/consumers/oauth2/v2.0/token", 200, R"({"access_token":5,"refresh_token":"ms-secret-refresh-1"})");
  run("/consumers/oauth2/v2.0/token", 500,
      R"({"access_token":"ms-secret-access-1","refresh_token":"ms-secret-refresh-1"})");
  run("/consumers/oauth2/v2.0/devicecode", 200, R"({"device_code":"ms-secret-device-code","user_code":7})");
  run("/user/authenticate", 200, R"({"Token":"ms-secret-xbl-user-token"})");
  run("/xsts/authorize", 200, R"({"Token":"ms-secret-xsts-token","DisplayClaims":{"xui":[]}})");
  run("/authentication/login_with_xbox", 200, R"({"access_token":"ms-secret-minecraft-token","expires_in":"soon"})");
  run("/authentication/login_with_xbox", 403, R"({"access_token":"ms-secret-minecraft-token"})");
  run("/minecraft/profile", 200, R"({"id":"ms-secret-minecraft-token","name":"x"})");
  run("/minecraft/profile", 404, R"({"error":"NOT_FOUND","token":"ms-secret-minecraft-token"})");
  // Stops the test if a run added no text, because the indexes below would then be wrong or past
  // the end.
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "unexpected sign-in answer: the answer has no refresh token");
  EXPECT_TRUE(texts[1].starts_with("unexpected sign-in answer: token: invalid type: integer")) << texts[1];
  EXPECT_EQ(texts[5], "unexpected sign-in answer: the XSTS token has no user hash");
  EXPECT_TRUE(texts[6].starts_with("unexpected sign-in answer: Minecraft login: invalid type: string, expected"))
      << texts[6];
  // This text does quote the answer, with the token's value masked.
  EXPECT_EQ(texts[7], R"(Minecraft services refused this launcher: status 403: {"access_token":"***"})");
  // The token sits in the id itself, so the message has to name the problem without quoting the
  // value.
  EXPECT_EQ(texts[8], "unexpected sign-in answer: the profile id is not valid");
  // Also covers the entries with no check of their own, such as the status 500 answer at index 2.
  expect_no_secret_in(texts);
}

TEST_F(Microsoft, a_token_request_is_never_redirected_to_another_origin) {
  tk::HttpServer elsewhere;
  elsewhere.route("*", "/token", tk::HttpResponse::text(200, "{}"));
  // A 307 keeps the method and body, so following it would hand the refresh token to the second
  // server, whose different port makes it another origin.
  server.inject("/consumers/oauth2/v2.0/token", tk::When::always(),
                tk::Fault::respond(tk::HttpResponse::redirect(307, elsewhere.url("/token"))));
  auto refused = client.refresh("ms-secret-refresh-9");
  ASSERT_FALSE(refused);
  // The refused redirect is reported in the same way as a failed connection.
  EXPECT_EQ(refused.error().kind(), AuthError::Kind::Unreachable);
  EXPECT_EQ(elsewhere.requests("/token"), 0u);
  EXPECT_EQ(refused.error().message().find("ms-secret"), std::string::npos);
}

TEST_F(Microsoft, answers_are_capped_and_described_by_characters) {
  // The JSON is 13 bytes long, so the padding brings the body to exactly 1,048,576 bytes, the
  // largest size accepted. The second refresh gets one byte more and must fail.
  const std::string exact = R"({"error":"x"})" + std::string(1'048'576 - 13, ' ');
  server.inject("/consumers/oauth2/v2.0/token", tk::When::first(1),
                tk::Fault::respond(tk::HttpResponse::text(400, exact)));
  server.inject("/consumers/oauth2/v2.0/token", tk::When::nth({2}),
                tk::Fault::respond(tk::HttpResponse::text(400, exact + " ")));
  EXPECT_TRUE(
      client.refresh("r").error().message().starts_with("unexpected sign-in answer: status 400: {\"error\":\"x\"}"));
  EXPECT_EQ(client.refresh("r").error().message(), "unexpected sign-in answer: the answer is too large");

  std::string wide;
  for (int i = 0; i < 400; ++i) wide += "\xc3\xa9";
  // The 400 two-byte characters make 800 bytes. The excerpt keeps 600 bytes, which is 300
  // characters, so the limit counts characters and cannot split one.
  EXPECT_EQ(describe(500, wide), "status 500: " + wide.substr(0, 600));
  // A byte that is not valid UTF-8 becomes U+FFFD, three bytes long.
  EXPECT_EQ(describe(500, "a\xff"), "status 500: a\xef\xbf\xbd");
}

TEST(MicrosoftSleeper, a_pause_keeps_waiting_and_a_cancellation_ends_the_wait) {
  auto transport = *tt::DefaultTransport::create();
  // This client keeps its own sleep, unlike the fixture's. It sends no request, so empty endpoints
  // will do.
  MicrosoftClient client(transport, Endpoints{}, [] { return std::uint64_t{0}; });
  tt::CancellationToken paused;
  paused.pause();
  // A paused token must not be mistaken for a cancelled one; the zero length keeps the test from
  // waiting.
  EXPECT_TRUE(client.sleep(0s, paused));

  tt::CancellationToken cancel;
  // The thread cancels a copy, which works because copies of a token share their state. It may run
  // before or during the sleep, and both must give false well within the hour.
  std::jthread canceller([cancel]() mutable { cancel.cancel(); });
  EXPECT_FALSE(client.sleep(std::chrono::hours(1), cancel));
}

TEST(MicrosoftClientId, reads_the_environment_each_time) {
  ::unsetenv("TERVANE_MS_CLIENT_ID");
  // The variable is removed first, so a value from the calling shell cannot decide the result.
  EXPECT_EQ(client_id(), "5b3e9c21-84af-4d7e-9a16-c2f07d58e4b9");
  ::setenv("TERVANE_MS_CLIENT_ID", "  \t ", 1);
  // A value of nothing but whitespace counts as unset.
  EXPECT_EQ(client_id(), "5b3e9c21-84af-4d7e-9a16-c2f07d58e4b9");
  ::setenv("TERVANE_MS_CLIENT_ID", " my-app ", 1);
  // Any other value is used as it stands, outer spaces included.
  EXPECT_EQ(client_id(), " my-app ");
  ::setenv("TERVANE_MS_CLIENT_ID", "\xff", 1);
  // A lone 0xFF byte is not valid UTF-8, so the built-in id is used again.
  EXPECT_EQ(client_id(), "5b3e9c21-84af-4d7e-9a16-c2f07d58e4b9");
  ::unsetenv("TERVANE_MS_CLIENT_ID");
}

}  // namespace
}  // namespace tervane_core::accounts::microsoft
