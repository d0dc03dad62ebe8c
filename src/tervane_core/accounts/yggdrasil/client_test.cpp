#include "tervane_core/accounts/yggdrasil/client.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/fake_yggdrasil.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::accounts::yggdrasil {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;

constexpr const char* alex_id = "0123abcd456789abcdef0123456789ab";
constexpr const char* sam_id = "fedcba9876543210fedcba9876543210";

class Yggdrasil : public ::testing::Test {
 protected:
  Yggdrasil() {
    fake.add_account({.login = "alex@example.org",
                      .password = "pa\"ss w\xc3\xb6rd",
                      .characters = {{alex_id, "Alex"}},
                      .properties = {{"textures", "abc"}, {"language", "en"}}});
    fake.add_account(
        {.login = "twins@example.org", .password = "pw", .characters = {{alex_id, "Alex"}, {sam_id, "Sam"}}});
  }

  // Answers every request of `path` with `body`, whatever the route would say.
  void script(const std::string& path, int status, std::string body) {
    server.inject("/api/yggdrasil/" + path, tk::When::always(),
                  tk::Fault::respond(tk::HttpResponse::text(status, std::move(body))));
  }

  tk::HttpServer server;
  tk::FakeYggdrasil fake{server};
  tt::DefaultTransport transport = *tt::DefaultTransport::create();
  YggdrasilClient client{transport, fake.api_root()};
};

TEST_F(Yggdrasil, root_gets_one_trailing_slash) {
  EXPECT_EQ(YggdrasilClient(transport, "https://a.example/api").api_root(), "https://a.example/api/");
  EXPECT_EQ(YggdrasilClient(transport, "https://a.example/api/").api_root(), "https://a.example/api/");
  EXPECT_EQ(YggdrasilClient(transport, "").api_root(), "/");
}

TEST_F(Yggdrasil, authenticate_sends_the_compact_body_and_reads_the_session) {
  auto session = client.authenticate("alex@example.org", "pa\"ss w\xc3\xb6rd", "client-1");
  ASSERT_TRUE(session) << session.error().message();
  EXPECT_EQ(session->client_token, "client-1");
  EXPECT_TRUE(fake.is_valid(session->access_token));
  ASSERT_TRUE(session->selected_profile);
  EXPECT_EQ(session->selected_profile->name, "Alex");
  EXPECT_EQ(session->available_profiles.size(), 1u);
  EXPECT_EQ(session->user_properties, (std::map<std::string, std::string>{{"language", "en"}, {"textures", "abc"}}));

  auto sent = server.received("/api/yggdrasil/authserver/authenticate").at(0);
  EXPECT_EQ(sent.body, R"({"agent":{"name":"Minecraft","version":1},"username":"alex@example.org",)"
                       "\"password\":\"pa\\\"ss w\xc3\xb6rd\",\"clientToken\":\"client-1\",\"requestUser\":true}");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("accept"), "application/json");

  auto wrong = client.authenticate("alex@example.org", "nope", "client-1");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the name or password was refused");
}

TEST_F(Yggdrasil, refresh_binds_a_character_and_validate_invalidate_follow_the_token) {
  auto first = client.authenticate("twins@example.org", "pw", "c");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->selected_profile);
  EXPECT_EQ(first->available_profiles.size(), 2u);

  auto bound = client.refresh(first->access_token, "c", Profile{"Sam", *ProfileId::parse(sam_id)});
  ASSERT_TRUE(bound) << bound.error().message();
  EXPECT_EQ(bound->selected_profile->name, "Sam");
  EXPECT_EQ(server.received("/api/yggdrasil/authserver/refresh").at(0).body,
            "{\"accessToken\":\"" + first->access_token + R"(","clientToken":"c","requestUser":true,)" +
                R"("selectedProfile":{"id":"fedcba9876543210fedcba9876543210","name":"Sam"}})");

  EXPECT_EQ(client.validate(bound->access_token, "c"), true);
  EXPECT_EQ(client.validate(first->access_token, "c"), false);
  EXPECT_TRUE(client.invalidate(bound->access_token, "c"));
  EXPECT_EQ(client.validate(bound->access_token, "c"), false);

  auto stale = client.refresh(first->access_token, "c", std::nullopt);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), "ForbiddenOperationException: Invalid token.");
}

TEST_F(Yggdrasil, refresh_refuses_an_answer_that_binds_another_character) {
  auto other =
      std::string(R"({"accessToken":"t","clientToken":"c","selectedProfile":{"id":")") + alex_id + R"(","name":"x"}})";
  script("authserver/refresh", 200, other);
  auto refused = client.refresh("t0", "c", Profile{"Sam", *ProfileId::parse(sam_id)});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the authentication server answered oddly: the character could not be chosen");
  // The same id under another name is the character asked for.
  EXPECT_TRUE(client.refresh("t0", "c", Profile{"Renamed", *ProfileId::parse(alex_id)}));
}

TEST(YggdrasilAnswers, session_answers_table) {
  struct Case {
    const char* name;
    std::string body;
    std::string error;
  };
  const std::string id = alex_id;
  const Case cases[] = {
      {"empty object", "{}", "the authentication server answered oddly: the client token changed"},
      {"changed client", R"({"accessToken":"a","clientToken":"other"})",
       "the authentication server answered oddly: the client token changed"},
      {"empty access", R"({"accessToken":"","clientToken":"c"})",
       "the authentication server answered oddly: no access token"},
      {"null access", R"({"accessToken":null,"clientToken":"c"})",
       "the authentication server answered oddly: no access token"},
      {"blank", " \n", "the authentication server answered oddly:  \n"},
      {"bad character",
       R"({"accessToken":"a","clientToken":"c","availableProfiles":[{"id":")" + id + R"("},{"id":"zz"}]})",
       "the authentication server answered oddly: a character id is not valid"},
      {"refusal", R"({"error":"ForbiddenOperationException","errorMessage":"Invalid token."})",
       "ForbiddenOperationException: Invalid token."},
      {"blank message", R"({"error":"Oops","errorMessage":"  "})", "Oops"},
      {"number token", R"({"accessToken":5,"clientToken":"c"})",
       "the authentication server answered oddly: {\"accessToken\":5,\"clientToken\":\"***\"}"},
      {"duplicate", R"({"accessToken":"secret-1","accessToken":"secret-2","clientToken":"c"})",
       R"(the authentication server answered oddly: {"accessToken":"***","accessToken":"***","clientToken":"***"})"},
      {"html", "<html>" + std::string(400, 'x'),
       "the authentication server answered oddly: <html>" + std::string(294, 'x')},
      {"invalid utf-8", "\xff", "the authentication server answered oddly: \xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    auto session = session_from(c.body, "c");
    ASSERT_FALSE(session) << c.name;
    EXPECT_EQ(session.error().message(), c.error) << c.name;
  }

  auto ok = session_from(R"({"accessToken":"a","clientToken":"c","x":1,"x":2,"selectedProfile":null,)"
                         R"("availableProfiles":[{"id":")" +
                             id + R"("}],"user":{"properties":[{"name":"p","value":"1"},{"name":"p","value":"2"}]}})",
                         "c");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->available_profiles.at(0).name, "");
  EXPECT_EQ(ok->user_properties.at("p"), "2");
  EXPECT_FALSE(refusal(R"({"error":"  ","errorMessage":"ignored"})"));
  EXPECT_FALSE(refusal(""));
}

TEST_F(Yggdrasil, validate_and_invalidate_read_only_the_body) {
  script("authserver/validate", 500, " ");
  script("authserver/invalidate", 500, "");
  EXPECT_EQ(client.validate("t", "c"), true);
  EXPECT_TRUE(client.invalidate("t", "c"));
  server.clear_faults();
  script("authserver/validate", 200, "<html>down</html>");
  auto odd = client.validate("t", "c");
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().message(), "the authentication server answered oddly: <html>down</html>");
}

TEST_F(Yggdrasil, answers_are_capped_at_one_mebibyte) {
  const std::string exact = "{}" + std::string(1'048'576 - 2, ' ');
  script("authserver/validate", 200, exact);
  EXPECT_EQ(client.validate("t", "c"), true);
  server.clear_faults();
  script("authserver/validate", 200, exact + " ");
  auto large = client.validate("t", "c");
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "the authentication server answered oddly: the answer is too large");
}

TEST_F(Yggdrasil, a_password_is_never_sent_on_to_another_origin) {
  tk::HttpServer elsewhere;
  elsewhere.route("*", "/steal", tk::HttpResponse::text(200, "{}"));
  server.redirect("/moved/authserver/authenticate", 307, elsewhere.url("/steal"));
  YggdrasilClient moved(transport, server.url("/moved/"));
  auto refused = moved.authenticate("alex@example.org", "pw", "c");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), YggdrasilError::Kind::Unreachable);
  EXPECT_EQ(elsewhere.requests("/steal"), 0u);

  // Within the same origin the request goes on, body and all.
  server.redirect("/same/authserver/authenticate", 308, "/api/yggdrasil/authserver/authenticate");
  YggdrasilClient same(transport, server.url("/same"));
  EXPECT_TRUE(same.authenticate("alex@example.org", "pa\"ss w\xc3\xb6rd", "c"));
}

TEST_F(Yggdrasil, unreachable_server) {
  tk::HttpServer gone;
  const auto root = gone.url("/api/");
  gone.stop();
  auto failed = YggdrasilClient(transport, root).validate("t", "c");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("could not reach the authentication server: "))
      << failed.error().message();
}

}  // namespace
}  // namespace tervane_core::accounts::yggdrasil
