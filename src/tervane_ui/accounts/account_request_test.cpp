/*
 * Runs the name and UUID rules over tables of inputs and expected results, with no window or Qt
 * application. Each row carries a label that is printed when it fails, so a new case needs just a
 * new row. Expected messages are built with the same loader the code under test uses, which keeps
 * the tests independent of the wording.
 */
#include "tervane_ui/accounts/account_request.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::accounts {
namespace {

using Kind = NameRefusal::Kind;

TEST(NameRefusal, FollowsTheRulesInTheirOrderOverScalarValues) {
  struct Case {
    const char* what;
    std::string name;
    std::optional<NameRefusal> refusal;
  };
  // The length limit is probed from both sides, with 16 and 17 letters. Seventeen hyphens break
  // two rules at once, which pins the order: length is reported before any character. In the
  // decomposed name the plain "e" passes and the mark after it is refused. The white space row
  // includes U+3000, so trimming has to know more than ASCII spaces; otherwise that row would give
  // Character instead of Empty.
  const std::vector<Case> cases{
      {"plain", "Steve", std::nullopt},
      {"white space around", "  Steve \t", std::nullopt},
      {"16 characters", "abcdefghijklmnop", std::nullopt},
      {"17 characters", "abcdefghijklmnopq", NameRefusal{Kind::TooLong, 0}},
      {"17 refused characters: length first", std::string(17, '-'), NameRefusal{Kind::TooLong, 0}},
      // 16 two-byte characters are 32 bytes but 16 characters: refused by character, not length.
      {"16 accented", [] {
         std::string s;
         for (int i = 0; i < 16; ++i) s += "\u00e9";
         return s;
       }(),
       NameRefusal{Kind::Character, U'\u00e9'}},
      {"an accented letter", "Andr\u00e9", NameRefusal{Kind::Character, U'\u00e9'}},
      {"an inner space", "Ste ve", NameRefusal{Kind::Character, U' '}},
      {"a hyphen", "a-b", NameRefusal{Kind::Character, U'-'}},
      {"a full stop", "a.b", NameRefusal{Kind::Character, U'.'}},
      {"only the first refused one", "a.b-c", NameRefusal{Kind::Character, U'.'}},
      {"a decomposed e acute", "Rene\u0301", NameRefusal{Kind::Character, U'\u0301'}},
      {"empty", "", NameRefusal{Kind::Empty, 0}},
      {"all white space", " \u3000 ", NameRefusal{Kind::Empty, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(name_refusal(c.name), c.refusal) << c.what;
}

TEST(NameProblem, NamesTheRefusedCharacterAndTheLimit) {
  const auto& words = i18n::current_loader();
  EXPECT_EQ(name_problem("Steve"), std::nullopt);
  EXPECT_EQ(name_problem(" "), std::string(i18n::text("account-name-required")));
  // The message carries the limit, 16, and not the 17 characters that were typed.
  EXPECT_EQ(name_problem("abcdefghijklmnopq"), words.format("account-name-too-long", {{"count", std::int64_t{16}}}));
  // A space is no combining mark, so it is shown without the dotted circle.
  EXPECT_EQ(name_problem("Ste ve"), words.format("account-name-invalid-char", {{"character", std::string(" ")}}));
  // A lone combining accent stands on a dotted circle rather than on the quotation mark.
  EXPECT_EQ(name_problem("Rene\u0301"),
            words.format("account-name-invalid-char", {{"character", std::string("\u25CC\u0301")}}));
}

TEST(RequestFrom, SendsTheTrimmedNameAndTheUuidAsTyped) {
  // 10 + 6 + 6 + 10 = 32 digits, with both letter cases present, so that any change of case on the
  // way would show.
  const std::string digits = "0123456789abcdefABCDEF0123456789";
  const std::string dashed = "01234567-89ab-cdef-ABCD-ef0123456789";
  struct Case {
    const char* what;
    std::string name;
    std::string uuid;
    bool advanced;
    std::optional<AccountRequest> request;
  };
  // The refused rows each break one thing. Dropping the first digit leaves 31 and appending one
  // gives 33; putting "g" in place of the first keeps the length at 32, so the letter alone is at
  // fault. The misplaced hyphens still surround 32 digits, but grouped 7-5-4-4-12.
  const std::vector<Case> cases{
      {"name only", "  Steve ", "", false, AccountRequest{"Steve", std::nullopt}},
      {"32 digits in mixed case", "Steve", digits, true, AccountRequest{"Steve", digits}},
      {"the dashed form", "Steve", dashed, true, AccountRequest{"Steve", dashed}},
      {"trimmed, hyphens and case kept", "Steve", "  " + dashed + " ", true, AccountRequest{"Steve", dashed}},
      {"a blank UUID field", "Steve", "   ", true, AccountRequest{"Steve", std::nullopt}},
      {"a hidden UUID is ignored", "Steve", "not a uuid", false, AccountRequest{"Steve", std::nullopt}},
      {"31 digits", "Steve", digits.substr(1), true, std::nullopt},
      {"33 digits", "Steve", digits + "0", true, std::nullopt},
      {"a letter that is not hex", "Steve", "g" + digits.substr(1), true, std::nullopt},
      {"all zeros", "Steve", std::string(32, '0'), true, std::nullopt},
      {"all zeros dashed", "Steve", "00000000-0000-0000-0000-000000000000", true, std::nullopt},
      {"hyphens misplaced", "Steve", "0123456-789ab-cdef-abcd-ef0123456789", true, std::nullopt},
      {"a hyphen too many", "Steve", "01234567-89ab-cdef-abcd-ef01-23456789", true, std::nullopt},
      {"a refused name", "Ste ve", digits, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request_from(c.name, c.uuid, c.advanced), c.request) << c.what;
    // With the options open and a good name, a missing request can come from the UUID alone, so
    // uuid_refused has to agree. The row with the refused name is skipped, as its UUID is valid.
    if (c.advanced && !c.request && !name_refusal(c.name)) {
      EXPECT_TRUE(uuid_refused(c.uuid)) << c.what;
    }
  }
  // The loop calls uuid_refused just for refused UUIDs, so the accepted blank field is checked
  // here.
  EXPECT_FALSE(uuid_refused("  "));
}

}  // namespace
}  // namespace tervane_ui::accounts
