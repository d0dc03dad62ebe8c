#include "tervane_core/accounts/account.hpp"

#include <gtest/gtest.h>

namespace tervane_core::accounts {
namespace {

TEST(ProfileId, derives_the_offline_id_from_the_name) {
  auto id = ProfileId::offline("Player_1");
  EXPECT_EQ(id.compact(), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(id.display(), "914e9094-dd43-376a-a052-b63bf94389aa");
  EXPECT_NE(ProfileId::offline("player_1"), id);
}

TEST(ProfileId, parses_compact_and_dashed_forms) {
  for (const char* text : {"914e9094dd43376aa052b63bf94389aa", " 914E9094-DD43-376A-A052-B63BF94389AA\t"}) {
    auto id = ProfileId::parse(text);
    ASSERT_TRUE(id) << text;
    EXPECT_EQ(id->compact(), "914e9094dd43376aa052b63bf94389aa");
  }
  for (const char* text : {"", "   ", "914e9094dd43376aa052b63bf94389a", "914e9094-dd43376a-a052-b63bf94389aa",
                           "914e9094-dd43-376a-a052-b63bf94389aa-", "914e9094dd43376aa052b63bf94389ag",
                           "00000000000000000000000000000000"}) {
    auto id = ProfileId::parse(text);
    ASSERT_FALSE(id) << text;
    EXPECT_EQ(id.error().message(), "profile id must be 32 hex digits");
  }
}

TEST(OfflineProfile, checks_the_trimmed_name) {
  auto ok = OfflineProfile::with_id("  Player_1 ", std::nullopt);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "Player_1");
  EXPECT_EQ(ok->id, ProfileId::offline("Player_1"));

  struct Case { const char* name; const char* message; };
  for (auto [name, message] : {Case{"  ", "profile name is empty"},
                               Case{"abcdefghijklmnopq", "profile name is longer than 16"},
                               Case{"a-b", "profile name contains '-'"},
                               Case{"a\tb", "profile name contains '\\t'"},
                               Case{"a'b", "profile name contains '\\''"},
                               Case{"e\xcc\x81", "profile name contains '\\u{301}'"},
                               Case{"Jos\xc3\xa9", "profile name contains '\xc3\xa9'"}}) {
    auto refused = OfflineProfile::create(name);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().message(), message);
  }
}

}  // namespace
}  // namespace tervane_core::accounts
