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

}  // namespace
}  // namespace tervane_core::accounts
