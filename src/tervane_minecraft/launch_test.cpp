/*
 * Tests the pieces a launch plan is put together from: the variables a LaunchContext starts with,
 * splitting and filling of legacy argument strings, rendering of argument templates, and the
 * checks on paths and names. Data moves from text to tokens to filled arguments, and a placeholder
 * still open at the end becomes an error. Inputs are literals, so no release document is read.
 */
#include "tervane_minecraft/launch.hpp"

#include <gtest/gtest.h>

#include "tervane_text/format.hpp"

namespace tervane_minecraft {
namespace {

using release::Variables;

// On failure it yields a marker token, so the comparison in the caller fails too instead of
// matching an empty list.
std::vector<std::string> tokens(std::string_view line) {
  auto result = tokenize_legacy_arguments(line);
  EXPECT_TRUE(result) << line;
  return result.value_or(std::vector<std::string>{"<failed>"});
}

TEST(LaunchContext, presets_seven_variables) {
  // The directory holds a byte that is not valid UTF-8. The literal is split because "b", "a" and
  // "d" are hex digits and would otherwise be read as part of the \xff escape.
  LaunchDirectories directories{"/data/libraries", "/data/versions", "/data/assets", "/data/natives/x",
                                std::filesystem::path("/games/\xff"
                                                      "bad")};
  const LaunchContext context(HostProfile{}, directories);
  // The whole map is compared, so an added preset must be added here. The invalid byte arrives as
  // U+FFFD, written as its three UTF-8 bytes.
  EXPECT_EQ(context.variables(), (Variables{{"assets_root", "/data/assets"},
                                            {"game_assets", "/data/assets"},
                                            {"game_directory",
                                             "/games/\xEF\xBF\xBD"
                                             "bad"},
                                            {"launcher_name", "Tervanex"},
                                            {"launcher_version", "0.2.4"},
                                            {"library_directory", "/data/libraries"},
                                            {"natives_directory", "/data/natives/x"}}));
  // Later settings win: a preset can be overridden, and a feature set twice keeps its last value.
  const LaunchContext extended = LaunchContext(HostProfile{}, directories)
                                     .with_value("launcher_name", "Other")
                                     .with_value("auth_player_name", "Steve")
                                     .with_feature("is_demo_user", false)
                                     .with_feature("is_demo_user", true);
  EXPECT_EQ(extended.variables().at("launcher_name"), "Other");
  EXPECT_EQ(extended.variables().at("auth_player_name"), "Steve");
  EXPECT_EQ(extended.host().features, (std::map<std::string, bool>{{"is_demo_user", true}}));
}

TEST(LegacyArguments, tokenize_like_a_shell_line) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokens("--username ${auth_player_name} --session ${auth_session}"),
            (V{"--username", "${auth_player_name}", "--session", "${auth_session}"}));
  EXPECT_EQ(tokens("  --a   x  "), (V{"--a", "x"}));
  EXPECT_EQ(tokens("a \"b c\" d"), (V{"a", "b c", "d"}));
  // Quotes do not end a token, so text on both sides of an empty pair joins up.
  EXPECT_EQ(tokens("a\"\"b"), (V{"ab"}));
  // An empty pair by itself gives no token, whereas a quoted blank in the next check gives one.
  EXPECT_EQ(tokens("\"\""), V{});
  EXPECT_EQ(tokens("' '"), V{" "});
  EXPECT_EQ(tokens("\"it's\""), V{"it's"});
  EXPECT_EQ(tokens("'say \"hi\"'"), V{"say \"hi\""});
  // Outside quotes a backslash makes the next character literal; at the end of the line it has
  // nothing to act on and is kept.
  EXPECT_EQ(tokens("a\\ b"), V{"a b"});
  EXPECT_EQ(tokens("\\\"a"), V{"\"a"});
  EXPECT_EQ(tokens("a b\\"), (V{"a", "b\\"}));
  // U+3000 and U+00A0 separate tokens like a blank does. The zero width space U+200B in the next
  // check does not count as white space and stays in the token.
  EXPECT_EQ(tokens("a\xE3\x80\x80"
                   "b\xC2\xA0"
                   "c"),
            (V{"a", "b", "c"}));
  EXPECT_EQ(tokens("a\xE2\x80\x8B"
                   "b"),
            V{"a\xE2\x80\x8B"
              "b"});

  // In the last input the line ends right after a backslash inside quotes, and the open quote is
  // what gets reported.
  for (const char* open : {"\"abc", "a 'b", "\"ab\\"}) {
    auto result = tokenize_legacy_arguments(open);
    ASSERT_FALSE(result) << open;
    EXPECT_EQ(result.error().message(), "legacy argument string has an open quote");
  }
}

TEST(LegacyArguments, render_refuses_unfilled_placeholders) {
  // The value of evil is itself a placeholder. Expansion runs once, so ${x} is left in the result
  // and refused as missing rather than looked up. "${literal" has no closing brace and passes as
  // plain text.
  const Variables vars{{"name", "Steve"}, {"evil", "${x}"}};
  const std::vector<std::string> good{"--username", "${name}", "${literal"};
  EXPECT_EQ(*render_legacy_tokens(good, vars), (std::vector<std::string>{"--username", "Steve", "${literal"}));
  const std::vector<std::string> missing{"${name}", "${auth_uuid}"};
  EXPECT_EQ(render_legacy_tokens(missing, vars).error().message(), "launch variable auth_uuid is missing");
  const std::vector<std::string> injected{"${evil}"};
  EXPECT_EQ(render_legacy_tokens(injected, vars).error(), LaunchError(LaunchError::Kind::MissingVariable, "x"));
}

TEST(RejectUnresolvedVariable, looks_at_the_first_placeholder_only) {
  EXPECT_TRUE(reject_unresolved_variable("plain"));
  EXPECT_TRUE(reject_unresolved_variable("${open"));
  // A closing brace counts only after the opening, so this text holds no placeholder. "${}" does,
  // with an empty name.
  EXPECT_TRUE(reject_unresolved_variable("} before ${"));
  EXPECT_EQ(reject_unresolved_variable("a${}b").error().detail(), "");
  EXPECT_EQ(reject_unresolved_variable("x${first} ${second}").error().detail(), "first");
}

TEST(RenderTemplates, default_lists_and_missing_values) {
  const Variables vars{{"natives_directory", "/n"},
                       {"launcher_name", "Tervanex"},
                       {"launcher_version", "0.2.4"},
                       {"classpath", "a.jar:b.jar"}};
  EXPECT_EQ(*render_templates(default_jvm_arguments(), HostProfile{}, vars),
            (std::vector<std::string>{"-Djava.library.path=/n", "-Dminecraft.launcher.brand=Tervanex",
                                      "-Dminecraft.launcher.version=0.2.4", "-cp", "a.jar:b.jar"}));
  // No feature is on, so the rules drop the size arguments before their absent variables could
  // matter.
  EXPECT_TRUE(render_templates(default_game_arguments(), HostProfile{}, vars)->empty());
  const HostProfile custom = HostProfile{}.with_feature("has_custom_resolution", true);
  EXPECT_EQ(render_templates(default_game_arguments(), custom, vars).error().message(),
            "launch variable resolution_width is missing");
  Variables sized = vars;
  sized["resolution_width"] = "1280";
  sized["resolution_height"] = "720";
  EXPECT_EQ(*render_templates(default_game_arguments(), custom, sized),
            (std::vector<std::string>{"--width", "1280", "--height", "720"}));
}

TEST(JoinRelative, stays_inside_the_root) {
  EXPECT_EQ(*join_relative("/lib", "com/x/1.0/x-1.0.jar"), std::filesystem::path("/lib/com/x/1.0/x-1.0.jar"));
  // Doubled slashes and inner "." segments vanish because std::filesystem compares paths by their
  // elements; a leading "." remains, as the next check shows.
  EXPECT_EQ(*join_relative("/lib", "a//b/./c"), std::filesystem::path("/lib/a/b/c"));
  EXPECT_EQ(*join_relative("/lib", "./a"), std::filesystem::path("/lib/./a"));
  // Besides climbing and absolute paths, this covers inputs such as "." and "a/..", which would
  // name the root itself instead of a file below it.
  for (const char* escape : {"../x.jar", "/etc/x", "a/../../x", "a/..", ".", "./", ".//.", ""}) {
    auto joined = join_relative("/lib", escape);
    ASSERT_FALSE(joined) << escape;
    EXPECT_EQ(joined.error().message(), fmt::format("library path escapes the library root: {}", escape));
  }
}

TEST(PlainName, refuses_anything_but_one_name) {
  EXPECT_TRUE(is_plain_name("1.20.1-forge-47.1.0"));
  EXPECT_TRUE(is_plain_name("fabric loader 1.20"));
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length, so "a\0b" is tested with three characters. As a plain C
  // string it would end at "a" and pass.
  for (std::string_view bad : {""sv, "."sv, ".."sv, "a/b"sv, "a\\b"sv, "/abs"sv, "a\0b"sv}) {
    EXPECT_FALSE(is_plain_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace tervane_minecraft
