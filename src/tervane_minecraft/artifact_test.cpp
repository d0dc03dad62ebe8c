/*
 * Checks coordinates through the public functions: a table of accepted texts with their derived
 * forms, a list of refused texts, the classifier change, and the JSON form. Expected strings are
 * written out in full, so a change in the printed text, file name or folder layout shows up here.
 */
#include "tervane_minecraft/artifact.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_text/format.hpp"

namespace tervane_minecraft {
namespace {

TEST(PackageCoordinate, parses_prints_and_derives_paths) {
  struct Case {
    const char* text;
    const char* printed;
    const char* file_name;
    const char* repository_path;
  };
  // The rows cover a plain coordinate, a classifier, another extension and inner spaces, which are
  // kept. The `@jar` row prints without its extension because "jar" is the default, so text and
  // printed form differ there.
  const Case cases[] = {
      {"net.minecraft:launchwrapper:1.12", "net.minecraft:launchwrapper:1.12", "launchwrapper-1.12.jar",
       "net/minecraft/launchwrapper/1.12/launchwrapper-1.12.jar"},
      {"org.lwjgl:lwjgl:3.3.1:natives-osx", "org.lwjgl:lwjgl:3.3.1:natives-osx", "lwjgl-3.3.1-natives-osx.jar",
       "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-osx.jar"},
      {"org.lwjgl:lwjgl:3.3.1:natives-osx@zip", "org.lwjgl:lwjgl:3.3.1:natives-osx@zip", "lwjgl-3.3.1-natives-osx.zip",
       "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-osx.zip"},
      {"a.b:c:1@jar", "a.b:c:1", "c-1.jar", "a/b/c/1/c-1.jar"},
      {"plain:artifact:2.0", "plain:artifact:2.0", "artifact-2.0.jar", "plain/artifact/2.0/artifact-2.0.jar"},
      {"g:a b:1.0 beta", "g:a b:1.0 beta", "a b-1.0 beta.jar", "g/a b/1.0 beta/a b-1.0 beta.jar"},
  };
  for (const Case& c : cases) {
    auto coordinate = PackageCoordinate::from_str(c.text);
    ASSERT_TRUE(coordinate) << c.text;
    EXPECT_EQ(coordinate->to_string(), c.printed);
    // Formatting the coordinate itself must give the same text as `to_string`.
    EXPECT_EQ(fmt::format("{}", *coordinate), c.printed);
    EXPECT_EQ(coordinate->file_name(), c.file_name);
    EXPECT_EQ(coordinate->repository_path(), c.repository_path);
  }
  const auto parsed = PackageCoordinate::from_str("net.minecraft:launchwrapper:1.12");
  EXPECT_EQ(*parsed, (PackageCoordinate{"net.minecraft", "launchwrapper", "1.12", std::nullopt, "jar"}));
}

TEST(PackageCoordinate, refuses_malformed_texts_whole) {
  // Too few or too many parts, an empty part in each position, an empty extension and a second at
  // sign.
  for (const char* text : {"a:b", "a:b:c:d:e", "a::c", ":b:c", "a:b:", "a:b:c@", "a:b:c@x@y", "", "a:b:c:"}) {
    auto coordinate = PackageCoordinate::from_str(text);
    ASSERT_FALSE(coordinate) << text;
    EXPECT_EQ(coordinate.error().message(), fmt::format("invalid package coordinate: {}", text));
  }
}

TEST(PackageCoordinate, with_variant_sets_or_removes_the_classifier) {
  const auto base = *PackageCoordinate::from_str("g:a:1");
  EXPECT_EQ(base.with_variant("natives-linux").file_name(), "a-1-natives-linux.jar");
  // Setting and then removing the classifier must leave the other fields untouched, hence equality
  // with the base.
  EXPECT_EQ(base.with_variant("natives-linux").with_variant(std::nullopt), base);
}

TEST(PackageCoordinate, json_form_is_the_text_form) {
  auto list = tervane_json::read<std::vector<PackageCoordinate>>(R"(["g:a:1", "g:b:2:c@zip"])");
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(*tervane_json::write_compact(*list), R"(["g:a:1","g:b:2:c@zip"])");

  // The reader adds the position after the coordinate message, so only the beginning is compared.
  auto bad = tervane_json::read<std::vector<PackageCoordinate>>(R"(["g:a:1", "g:a"])");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("invalid package coordinate: g:a at line 1")) << bad.error().message();

  // A number fails on its JSON type before any coordinate is parsed.
  auto number = tervane_json::read<std::vector<PackageCoordinate>>(R"(["g:a:1", 3])");
  ASSERT_FALSE(number);
  EXPECT_TRUE(number.error().message().starts_with("invalid type:")) << number.error().message();
}

}  // namespace
}  // namespace tervane_minecraft
