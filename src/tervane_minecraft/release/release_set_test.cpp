/*
 * Checks how ReleaseSet stores documents and resolves inheritance: the merge rule of each kind of
 * field, the refusal of cycles and missing parents, very long chains, and replacement on insert.
 * The helpers build minimal manifests, libraries and rules in code, so no JSON is involved.
 * Insertion order doesn't matter to resolving, since parents are looked up by id only when resolve
 * runs.
 */
#include "tervane_minecraft/release/release_set.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tervane_minecraft::release {
namespace {

ReleaseManifest release(std::string id, std::optional<std::string> parent = std::nullopt) {
  ReleaseManifest manifest;
  manifest.id = std::move(id);
  manifest.inherits_from = std::move(parent);
  return manifest;
}

LibraryDependency lib(std::string_view name) {
  LibraryDependency library;
  // The result is used unchecked, so name must be a valid coordinate such as g:a:1.
  library.name = *PackageCoordinate::from_str(name);
  return library;
}

CompatibilityRule rule_for(std::string os) {
  CompatibilityRule rule;
  rule.os = PlatformRequirement{std::move(os), std::nullopt, std::nullopt};
  return rule;
}

TEST(ReleaseSet, resolves_a_chain_child_first_for_libraries_parent_first_for_the_rest) {
  // The chain is custom, then loader, then vanilla. Fields are set at different levels so that
  // each merge rule has something to decide: joined lists, a single winner, or the larger number.
  ReleaseManifest grandparent = release("vanilla");
  grandparent.main_class = "net.minecraft.client.main.Main";
  grandparent.libraries = {lib("g:v:1")};
  grandparent.compatibility_rules = {rule_for("osx")};
  grandparent.arguments = ArgumentGroups{std::vector{ArgumentTemplate::plain("--v")}, std::nullopt};
  grandparent.minimum_launcher_version = 21;
  grandparent.downloads = std::map<std::string, DownloadDescriptor>{{"client", DownloadDescriptor{}}};
  grandparent.extra.emplace("shared", tervane_json::Value("vanilla"));
  grandparent.extra.emplace("only_parent", tervane_json::Value(1));
  grandparent.patches = {tervane_json::Value("gp")};

  ReleaseManifest parent = release("loader", "vanilla");
  parent.libraries = {lib("g:p:1")};
  parent.compatibility_rules = {rule_for("linux")};
  parent.arguments =
      ArgumentGroups{std::vector{ArgumentTemplate::plain("--p")}, std::vector{ArgumentTemplate::plain("-P")}};
  parent.minimum_launcher_version = 18;
  // Present but empty, which differs from absent: it hides vanilla's client download instead of
  // letting it through.
  parent.downloads = std::map<std::string, DownloadDescriptor>{};
  parent.extra.emplace("shared", tervane_json::Value("loader"));
  parent.main_class = "";

  ReleaseManifest child = release("custom", "loader");
  child.libraries = {lib("g:c:1")};
  child.compatibility_rules = {rule_for("windows")};
  child.patches = {tervane_json::Value("c")};

  ReleaseSet set;
  set.insert(grandparent);
  set.insert(parent);
  set.insert(child);
  auto merged = set.resolve("custom");
  ASSERT_TRUE(merged) << merged.error().message();

  EXPECT_EQ(merged->id, "custom");
  EXPECT_FALSE(merged->inherits_from);
  // Merging marks the result as root, though none of the three documents sets it.
  EXPECT_EQ(merged->root, true);
  // Libraries run from child to oldest ancestor, while rules, patches and arguments run the other
  // way. The loader has no patches, so only the outer two show up, and its jvm list stands alone
  // because vanilla has none.
  EXPECT_EQ(merged->libraries, (std::vector{lib("g:c:1"), lib("g:p:1"), lib("g:v:1")}));
  EXPECT_EQ(merged->compatibility_rules, (std::vector{rule_for("osx"), rule_for("linux"), rule_for("windows")}));
  EXPECT_EQ(merged->patches, (std::vector{tervane_json::Value("gp"), tervane_json::Value("c")}));
  EXPECT_EQ(merged->arguments->game, (std::vector{ArgumentTemplate::plain("--v"), ArgumentTemplate::plain("--p")}));
  EXPECT_EQ(merged->arguments->jvm, std::vector{ArgumentTemplate::plain("-P")});
  // The larger version wins over the nearer one: the loader asks for 18, vanilla for 21.
  EXPECT_EQ(merged->minimum_launcher_version, 21u);
  EXPECT_EQ(merged->main_class, "");                             // present but empty wins; the launch plan refuses it
  EXPECT_TRUE(merged->downloads && merged->downloads->empty());  // the loader's map wins whole
  EXPECT_EQ(merged->extra.at("shared"), tervane_json::Value("loader"));
  EXPECT_EQ(merged->extra.at("only_parent"), tervane_json::Value(1));

  // The stored child still equals the original, so the merge worked on copies. A release without a
  // parent resolves to an equal copy, with root left unset because nothing was merged.
  EXPECT_EQ(*set.find("custom"), child);
  auto vanilla = set.resolve("vanilla");
  EXPECT_EQ(*vanilla, grandparent);
  EXPECT_FALSE(vanilla->root);
}

TEST(ReleaseSet, minimum_launcher_version_takes_the_larger_or_the_one_present) {
  // Calls inherit_from directly, without a set. An absent version doesn't count as 0 but gives way
  // to the other side, and two absent ones stay absent.
  const auto merged = [](std::optional<std::uint32_t> child, std::optional<std::uint32_t> parent) {
    ReleaseManifest c = release("c", "p");
    c.minimum_launcher_version = child;
    ReleaseManifest p = release("p");
    p.minimum_launcher_version = parent;
    return c.inherit_from(p).minimum_launcher_version;
  };
  EXPECT_EQ(merged(18, 21), 21u);
  EXPECT_EQ(merged(21, 18), 21u);
  EXPECT_EQ(merged(std::nullopt, 18), 18u);
  EXPECT_EQ(merged(7, std::nullopt), 7u);
  EXPECT_EQ(merged(std::nullopt, std::nullopt), std::nullopt);
}

TEST(ReleaseSet, refuses_cycles_and_missing_parents) {
  ReleaseSet set;
  set.insert(release("A", "B"));
  set.insert(release("B", "A"));
  set.insert(release("self", "self"));
  set.insert(release("orphan", "gone"));
  set.insert(release("deep", "A"));
  // The error names the id that is met a second time, not the one asked for: deep leads to A, B
  // and A again, so A is reported. For orphan it names the missing parent, gone. Ids are
  // case-sensitive, so "a" doesn't find "A".
  EXPECT_EQ(set.resolve("A").error().message(), "release inheritance contains a cycle at A");
  EXPECT_EQ(set.resolve("deep").error().message(), "release inheritance contains a cycle at A");
  EXPECT_EQ(set.resolve("self").error().message(), "release inheritance contains a cycle at self");
  EXPECT_EQ(set.resolve("orphan").error().message(), "release gone was not found");
  EXPECT_EQ(set.resolve("a").error().message(), "release a was not found");
}

// A hostile or broken folder of profiles can chain thousands of parents; resolving them must
// not run out of stack.
TEST(ReleaseSet, resolves_and_refuses_very_long_chains) {
  constexpr int levels = 5000;
  ReleaseSet set;
  set.insert(release("r0"));
  // Each release inherits from the one numbered just below it, so resolving r4999 passes through
  // all 5000 documents down to r0.
  for (int i = 1; i < levels; ++i) set.insert(release(fmt::format("r{}", i), fmt::format("r{}", i - 1)));
  auto merged = set.resolve(fmt::format("r{}", levels - 1));
  ASSERT_TRUE(merged) << merged.error().message();
  EXPECT_EQ(merged->id, fmt::format("r{}", levels - 1));
  EXPECT_FALSE(merged->inherits_from);

  // Replaces r0 with a version that points back to the top, which closes the chain into a ring.
  // From r10 the walk goes down to r0, jumps to r4999 and comes down to r10 again, where the cycle
  // is found.
  set.insert(release("r0", fmt::format("r{}", levels - 1)));
  auto cycle = set.resolve("r10");
  ASSERT_FALSE(cycle);
  EXPECT_EQ(cycle.error().message(), "release inheritance contains a cycle at r10");
}

TEST(ReleaseSet, insert_hands_back_the_replaced_document) {
  ReleaseSet set;
  ReleaseManifest first = release("x");
  first.type = "first";
  ReleaseManifest second = release("x");
  second.type = "second";
  // The first insert has nothing to replace and returns nullopt. The second returns the old
  // document whole and leaves one entry, since both share the id x.
  EXPECT_EQ(set.insert(first), std::nullopt);
  EXPECT_EQ(set.insert(second), first);
  EXPECT_EQ(set.find("x")->type, "second");
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
}  // namespace tervane_minecraft::release
