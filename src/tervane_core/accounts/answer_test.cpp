#include "tervane_core/accounts/answer.hpp"

#include <gtest/gtest.h>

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

TEST(Origins, compare_scheme_host_and_port) {
  EXPECT_EQ(origin_of("https://Example.org/a"), origin_of("https://example.org:443/b"));
  EXPECT_NE(origin_of("https://example.org/"), origin_of("http://example.org/"));
  EXPECT_NE(origin_of("http://127.0.0.1:1/"), origin_of("http://127.0.0.1:2/"));
  EXPECT_FALSE(origin_of("file:///etc/passwd"));
  EXPECT_EQ(resolve_url("https://a.example/x/y", "/api/"), "https://a.example/api/");
  EXPECT_EQ(resolve_url("https://a.example/x/y", "z"), "https://a.example/x/z");
}

}  // namespace
}  // namespace tervane_core::accounts
