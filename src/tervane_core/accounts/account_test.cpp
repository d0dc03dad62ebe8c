#include "tervane_core/accounts/account.hpp"

#include <atomic>

#include <gtest/gtest.h>

#include "tervane_minecraft/launch.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::accounts {
namespace {

TEST(ProfileId, derives_the_offline_id_from_the_name) {
  auto id = ProfileId::offline("Player_1");
  EXPECT_EQ(id.compact(), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(id.display(), "914e9094-dd43-376a-a052-b63bf94389aa");
  EXPECT_NE(ProfileId::offline("player_1"), id);
}

TEST(ProfileId, offline_ids_follow_the_games_rule_for_any_name) {
  // MD5 of "OfflinePlayer:" + the UTF-8 name, stamped as a version 3 UUID.
  struct Case {
    const char* name;
    const char* compact;
  };
  for (auto [name, compact] :
       {Case{"Player_1", "914e9094dd43376aa052b63bf94389aa"}, Case{"player_1", "6c3d929504733ed5ab9ccb5aa7c56f4d"},
        Case{"Notch", "b50ad385829d3141a2167e7d7539ba7f"}, Case{"", "fc5bc365aedf30a88b8904e462e29bde"},
        Case{"a b", "b0a035fdc7d0387fbcaeee04bc1df1b0"}, Case{"J\xc3\xb6rg", "b553537074ec3fe7b71ed028db6cef2b"},
        Case{"\xe5\x90\x8d\xe5\xad\x97", "93c8e0f33cd4348c91997e2857eff640"},
        Case{"\xc3\x9cn\xc3\xaf"
             "c\xc3\xb6"
             "d\xc3\xa9_\xce\xa9",
             "dca7990c45993cd6bffc8c5fc85fa5f6"}}) {
    auto id = ProfileId::offline(name);
    EXPECT_EQ(id.compact(), compact) << name;
    EXPECT_EQ(id.bytes()[6] >> 4, 3) << name;
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80) << name;
  }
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

  struct Case {
    const char* name;
    const char* message;
  };
  for (auto [name, message] :
       {Case{"  ", "profile name is empty"}, Case{"abcdefghijklmnopq", "profile name is longer than 16"},
        Case{"a-b", "profile name contains '-'"}, Case{"a\tb", "profile name contains '\\t'"},
        Case{"a'b", "profile name contains '\\''"}, Case{"e\xcc\x81", "profile name contains '\\u{301}'"},
        Case{"Jos\xc3\xa9", "profile name contains '\xc3\xa9'"}}) {
    auto refused = OfflineProfile::create(name);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().message(), message);
  }
}

TEST(ProfileId, keeps_leading_zeros_and_normalises_case) {
  auto id = ProfileId::parse(" 0123ABCD-4567-89ab-CDEF-0123456789AB ");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->compact(), "0123abcd456789abcdef0123456789ab");
  EXPECT_EQ(fmt::format("{}", *id), "0123abcd-4567-89ab-cdef-0123456789ab");
  EXPECT_EQ(ProfileId::parse("0123abcd456789abcdef0123456789ab"), id);
  EXPECT_FALSE(ProfileId::parse("00000000-0000-0000-0000-000000000000"));
  EXPECT_FALSE(ProfileId::parse("0123abcd456789ab cdef0123456789ab"));
}

tervane_minecraft::LaunchContext empty_context() {
  return tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile{}, tervane_minecraft::LaunchDirectories{});
}

TEST(AuthSession, constructors_fill_the_launch_variables) {
  auto offline = OfflineProfile::create("Player_1");
  ASSERT_TRUE(offline);
  auto context = offline->session().apply(empty_context().with_value("clientid", "stale"));
  const auto& vars = context.variables();
  EXPECT_EQ(vars.at("auth_player_name"), "Player_1");
  EXPECT_EQ(vars.at("auth_uuid"), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(vars.at("auth_access_token"), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(vars.at("auth_session"), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(vars.at("user_type"), "msa");
  EXPECT_EQ(vars.at("clientid"), "");
  EXPECT_EQ(vars.at("auth_xuid"), "");
  EXPECT_EQ(vars.at("user_properties"), "{}");

  auto online = AuthSession::online("Steve", offline->id, "token-1");
  auto online_vars = online.apply(empty_context()).variables();
  EXPECT_EQ(online_vars.at("auth_access_token"), "token-1");
  EXPECT_EQ(online_vars.at("auth_xuid"), "");
  EXPECT_TRUE(online.jvm_arguments().empty());
}

TEST(AuthSession, third_party_properties_are_one_sorted_compact_object) {
  auto id = ProfileId::offline("x");
  auto session = AuthSession::third_party("Alex", id, "t", {{"textures", "abc"}, {"a", "b\""}},
                                          Injection{"/data/injector.jar", "https://skins.example/api/", "{}"});
  EXPECT_EQ(session.user_properties, R"({"a":["b\""],"textures":["abc"]})");
  EXPECT_EQ(AuthSession::third_party("Alex", id, "t", {}, Injection{}).user_properties, "{}");
}

TEST(AuthSession, injection_gives_the_agent_arguments) {
  auto session = AuthSession::online("Steve", ProfileId::offline("Steve"), "t")
                     .with_injection(Injection{"/first.jar", "https://one/", std::nullopt})
                     .with_injection(Injection{"/data/injector.jar", "https://skins.example/api/", R"({"meta":{}})"});
  EXPECT_EQ(session.jvm_arguments(),
            (std::vector<std::string>{"-javaagent:/data/injector.jar=https://skins.example/api/",
                                      "-Dauthlibinjector.side=client",
                                      "-Dauthlibinjector.yggdrasil.prefetched=eyJtZXRhIjp7fX0="}));
  EXPECT_EQ(injector::jvm_arguments("/a.jar", "http://127.0.0.1:1/", std::nullopt).size(), 2u);
  session = std::move(session).with_notes({"skin not loaded"});
  EXPECT_EQ(session.notes, std::vector<std::string>{"skin not loaded"});
}

TEST(Keepalive, releases_its_value_with_the_last_owner) {
  struct Counted {
    std::shared_ptr<std::atomic<int>> alive;
    explicit Counted(std::shared_ptr<std::atomic<int>> a) : alive(std::move(a)) { ++*alive; }
    Counted(Counted&& other) noexcept : alive(other.alive) { ++*alive; }
    ~Counted() { --*alive; }
  };
  auto alive = std::make_shared<std::atomic<int>>(0);
  {
    auto session = OfflineProfile::create("Player_1")->session();
    auto keep = Keepalive::hold(Counted(alive));
    EXPECT_EQ(*alive, 1);
    session = std::move(session).with_keepalive(keep);
    keep = Keepalive::hold(0);
    EXPECT_EQ(*alive, 1);
    AuthSession moved = std::move(session);
    EXPECT_EQ(*alive, 1);
  }
  EXPECT_EQ(*alive, 0);
}

}  // namespace
}  // namespace tervane_core::accounts
