/*
 * Checks parsing and grouping with GoogleTest, mostly by comparing the labels version_groups
 * returns for small tag lists. Those lists are written newest first, because position in them is
 * what the grouping takes as age.
 */
#include "tervane_core/content/groups.hpp"

#include <gtest/gtest.h>

namespace tervane_core::content {
namespace {

const std::string dash = "\xE2\x80\x93";

// The snapshot's date is a parameter, so a test can place it after or before 1.20.4, the one
// release with a date.
std::vector<GameVersionTag> recent_tags(std::string snapshot_date = "2023-12-18") {
  return {{"23w51a", snapshot_date, false, true},
          {"1.20.4", "2023-12-07", true, false},
          {"1.20.3", "", true, false},
          {"1.20.2", "", true, false},
          {"1.20.1", "", true, false},
          {"1.20", "", true, false},
          {"1.19.4", "", true, false},
          {"1.19.3", "", true, false},
          {"1.19.2", "", true, false}};
}

std::vector<GroupLabel> labels(const std::vector<VersionGroup>& groups) {
  std::vector<GroupLabel> out;
  for (const auto& group : groups) out.push_back(group.label);
  return out;
}

TEST(VersionGroups, ParseReadsReleaseLinesOnly) {
  EXPECT_EQ(parse("1.20.1"), (LinePatch{"1.20", 1}));
  EXPECT_EQ(parse("1.20"), (LinePatch{"1.20", 0}));
  EXPECT_EQ(parse("1.20.+1"), (LinePatch{"1.20", 1}));
  EXPECT_EQ(parse("01.020"), (LinePatch{"01.020", 0}));
  for (const char* text :
       {"23w13a", "1.20-pre1", "1.20.1-rc1", "1.20.", "b1.8.1", "1", "1.2.3.4", "1.2.4294967296", "1.2.+", "1..2"})
    EXPECT_FALSE(parse(text)) << text;
}

TEST(VersionGroups, WholeLinesRunsAndTheNewerSnapshot) {
  // All five known 1.20 patches are present, hence "1.20.x". 1.19.3 is missing, so 1.19.4 and
  // 1.19.2 cannot join.
  auto groups =
      version_groups({"1.20.4", "1.20.3", "1.20.2", "1.20.1", "1.20", "1.19.4", "1.19.2", "23w51a"}, recent_tags());
  EXPECT_EQ(labels(groups), (std::vector<GroupLabel>{"23w51a", "1.20.x", "1.19.4", "1.19.2"}));
  EXPECT_EQ(groups[1].versions, (std::vector<std::string>{"1.20", "1.20.1", "1.20.2", "1.20.3", "1.20.4"}));

  // Without 1.20 itself the line is incomplete and is labelled as a run.
  groups = version_groups({"1.20.4", "1.20.3", "1.20.2", "1.20.1", "1.19.4", "1.19.2", "23w51a"}, recent_tags());
  EXPECT_EQ(labels(groups), (std::vector<GroupLabel>{"23w51a", "1.20.1" + dash + "1.20.4", "1.19.4", "1.19.2"}));

  // The snapshot now predates 1.20.4 and is left out, although it is supported.
  groups = version_groups({"1.20.4", "23w51a"}, recent_tags("2023-11-01"));
  EXPECT_EQ(labels(groups), (std::vector<GroupLabel>{"1.20.4"}));

  // Two of the three known 1.19 patches form a run, listed oldest first although given newest
  // first.
  groups = version_groups({"1.19.3", "1.19.2"}, recent_tags());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].label, GroupLabel("1.19.2" + dash + "1.19.3"));
  EXPECT_EQ(groups[0].versions, (std::vector<std::string>{"1.19.2", "1.19.3"}));
}

TEST(VersionGroups, SnapshotsAloneAndOldVersionsByName) {
  std::vector<GameVersionTag> snapshots;
  for (const char* name : {"24w05a", "24w04a", "24w03a", "24w02a", "24w01a"})
    snapshots.push_back({name, "", false, true});
  // Three snapshots stay separate and are put in tag order whatever order they came in; the five
  // below reach the limit for joining.
  EXPECT_EQ(labels(version_groups({"24w03a", "24w05a", "24w04a"}, snapshots)),
            (std::vector<GroupLabel>{"24w05a", "24w04a", "24w03a"}));
  EXPECT_EQ(labels(version_groups({"24w01a", "24w02a", "24w03a", "24w04a", "24w05a"}, snapshots)),
            (std::vector<GroupLabel>{"24w01a" + dash + "24w05a"}));

  // These tags are neither release nor snapshot. The whole list spans "rd-132211" to "b1.8.1", a
  // label that has a name of its own; the last three versions span another.
  std::vector<GameVersionTag> old;
  std::vector<std::string> supported;
  for (const char* name : {"b1.8.1", "b1.7", "b1.0", "a1.2.6", "a1.0.4", "inf20100618", "rd-132211"}) {
    old.push_back({name, "", false, false});
    supported.push_back(name);
  }
  EXPECT_EQ(labels(version_groups(supported, old)), (std::vector<GroupLabel>{NamedGroup::AllAncient}));
  EXPECT_EQ(labels(version_groups({"b1.8.1", "b1.7", "b1.0"}, old)), (std::vector<GroupLabel>{NamedGroup::AllBeta}));
  EXPECT_EQ(message_id(NamedGroup::AllBeta), "project-group-beta");
}

TEST(VersionGroups, NothingTaggedGivesNothing) {
  EXPECT_TRUE(version_groups({}, recent_tags()).empty());
  // Versions absent from the tag list are dropped, even "9.9.9", which would parse as a release.
  EXPECT_TRUE(version_groups({"9.9.9", "x"}, recent_tags()).empty());
}

}  // namespace
}  // namespace tervane_core::content
