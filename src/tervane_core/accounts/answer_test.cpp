#include "tervane_core/accounts/answer.hpp"

#include <gtest/gtest.h>

#include "tervane_core/accounts/scripted_transport.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::accounts {
namespace {

TEST(Excerpt, masks_the_values_of_secret_members) {
  struct Case {
    const char* body;
    const char* shown;
  };
  for (auto [body, shown] : {
           Case{R"({"access_token" : "a\"b", "name":"Alex"})", R"({"access_token" : "***", "name":"Alex"})"},
           Case{R"({"RpsTicket":"d=x","user_code":"ABCD","XErr":5})",
                R"({"RpsTicket":"***","user_code":"***","XErr":5})"},
           Case{R"({"password":"unterminated)", R"({"password":"***")"},
           Case{R"(["accessToken","kept as an array element"])", R"(["accessToken","kept as an array element"])"},
           Case{"<html>token: abc</html>", "<html>token: abc</html>"},
           // A name is read as the JSON reader reads it, escapes and all.
           Case{R"({"\u0074oken":"abc","refresh\u005ftoken":"d\"e","\u006eame":"Alex"})",
                R"({"\u0074oken":"***","refresh\u005ftoken":"***","\u006eame":"Alex"})"},
           // Tokens listed, or kept in an object, under a secret name.
           Case{R"({"UserTokens":["t1", "t2"],"Properties":{"SandboxId":"RETAIL"}})",
                R"({"UserTokens":["***", "***"],"Properties":{"SandboxId":"RETAIL"}})"},
           Case{R"({"tokens":[["t1"],{"kind":"t2"}],"n":1})", R"({"tokens":[["***"],{"kind":"***"}],"n":1})"},
           Case{R"({"secret":{"value":"t1"},"name":"Alex"})", R"({"secret":{"value":"***"},"name":"Alex"})"},
           Case{R"({"tokens":["t1)", R"({"tokens":["***")"},
           // A request echoed inside an error message, escaped once or twice.
           Case{R"({"error":"bad request: {\"identityToken\":\"XBL3.0 x=1;t1\"}","code":3})",
                R"({"error":"bad request: {\"identityToken\":\"***\"}","code":3})"},
           Case{R"({"echo":"{\"a\":\"{\\\"RpsTicket\\\":\\\"d=t1\\\"}\"}"})",
                R"({"echo":"{\"a\":\"{\\\"RpsTicket\\\":\\\"***\\\"}\"}"})"},
           Case{R"({"error":"say \"hi\"","name":"A\u006cex"})", R"({"error":"say \"hi\"","name":"A\u006cex"})"},
       }) {
    EXPECT_EQ(excerpt(body), shown) << body;
  }
}

TEST(ReaderMessage, drops_quoted_strings_and_keeps_keys) {
  EXPECT_EQ(reader_message(R"(invalid type: string "secret \"x\"", expected u64 at line 1 column 9)"),
            "invalid type: string, expected u64 at line 1 column 9");
  EXPECT_EQ(reader_message("duplicate field `access_token` at line 1 column 40"),
            "duplicate field `access_token` at line 1 column 40");
}

TEST(SendCapped, names_the_origin_of_a_redirect_elsewhere_in_utf8) {
  // The location header is the server's bytes; the origin it names ends up in a shown error.
  fuzzing::ScriptedTransport transport({{307, {{"location", "https://skins\xff.example/next"}}, ""}});
  tervane_transfer::HttpRequest request;
  request.method = tervane_transfer::HttpMethod::Post;
  request.url = "https://login.example/token";
  auto sent = send_capped(transport, request, Secrets::Carried, nullptr,
                          std::chrono::steady_clock::now() + std::chrono::seconds(10));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, SendError::Kind::RedirectedAway);
  EXPECT_TRUE(tervane_text::is_valid_utf8(sent.error().text)) << sent.error().text;
  EXPECT_EQ(sent.error().text, "https://skins\xef\xbf\xbd.example:443");
  EXPECT_EQ(transport.urls(), std::vector<std::string>{"https://login.example/token"});
}

}  // namespace
}  // namespace tervane_core::accounts
