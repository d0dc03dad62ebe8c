/*
 * Feeds made-up paths and one-byte fingerprints to a Tree and checks what it lists, groups and
 * counts. The tests list files before they set prints, because a print for a file outside the
 * listing is ignored. Sections are expected to follow from the paths and the query, duplicate
 * groups from the prints. One test also follows the generation counters through a chain of
 * changes, where the marks must be rebuilt for some and left alone for others.
 */
#include "tervane_ui/schematic_studio/tree.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace tervane_ui::schematic_studio {
namespace {

// Equal arguments must give equal prints, so that a test can make two files duplicates at will.
// The bytes after the first stay as a default Fingerprint has them.
Fingerprint print(std::uint8_t first) {
  Fingerprint out;
  out.bytes[0] = first;
  return out;
}

TEST(Tree, SetFilesKeepsSchematicsUnderTheRootOnceAndSorted) {
  Tree tree;
  // Each path tries one rule: "b" comes twice, "c" ends in ".bak", "d" lies outside the root,
  // "/g/schematicsx" merely starts with the same letters, and "/g/schematics" is the root itself.
  tree.set_files("/g/schematics", {"/g/schematics/b.litematic", "/g/schematics/A.LITEMATIC",
                                   "/g/schematics/b.litematic", "/g/schematics/c.litematic.bak",
                                   "/g/other/d.litematic", "/g/schematicsx/e.litematic", "/g/schematics/.litematic",
                                   "/g/schematics", "/g/schematics/sub/f.Litematic"});
  // Byte order puts "." before "A" and capitals before small letters. A file named just
  // ".litematic" counts as a schematic.
  EXPECT_EQ(tree.files, (std::vector<std::string>{"/g/schematics/.litematic", "/g/schematics/A.LITEMATIC",
                                                  "/g/schematics/b.litematic", "/g/schematics/sub/f.Litematic"}));
  Tree rootless;
  // An empty root still needs the slash after it, so "a.litematic" is dropped.
  rootless.set_files("", {"/a.litematic", "a.litematic"});
  EXPECT_EQ(rootless.files, std::vector<std::string>{"/a.litematic"});
}

TEST(Tree, FingerprintsFollowTheListing) {
  Tree tree;
  tree.set_files("/r", {"/r/a.litematic", "/r/b.litematic"});
  tree.set_fingerprint("/r/a.litematic", print(1));
  tree.set_fingerprint("/r/b.litematic", print(1));
  tree.set_fingerprint("/r/unlisted.litematic", print(1));
  EXPECT_EQ(tree.fingerprints.size(), 2u);
  EXPECT_EQ(tree.duplicates().size(), 1u);
  // The new listing drops b's print with b, which leaves a alone with print 1 and so no group.
  tree.set_files("/r", {"/r/a.litematic"});
  EXPECT_EQ(tree.fingerprints.size(), 1u);
  EXPECT_TRUE(tree.duplicates().empty());
}

TEST(Tree, SectionsGroupByFolderAndFilterByTheTrimmedQuery) {
  Tree tree;
  // In byte order "/r/a/b/tower" comes before "/r/a/hut", and the root's two files stand at
  // opposite ends of the list. Sections must therefore gather files that are not neighbours and
  // put "a" before "a/b".
  tree.set_files("/r", {"/r/Castle.litematic", "/r/a/b/castle wall.litematic", "/r/a/b/tower.litematic",
                        "/r/a/hut.litematic", "/r/ÄRGER.litematic"});
  struct Case {
    std::string query;
    std::vector<Section> expected;
  };
  // "ärger" needs lower-casing beyond ASCII, and "a/b/t" matches across the folder and the file
  // name. A query without a match gives no sections at all, not empty ones.
  const std::vector<Case> cases = {
      {"", {{"", {"/r/Castle.litematic", "/r/ÄRGER.litematic"}},
            {"a", {"/r/a/hut.litematic"}},
            {"a/b", {"/r/a/b/castle wall.litematic", "/r/a/b/tower.litematic"}}}},
      {"  Castle \t", {{"", {"/r/Castle.litematic"}}, {"a/b", {"/r/a/b/castle wall.litematic"}}}},
      {"ärger", {{"", {"/r/ÄRGER.litematic"}}}},
      {"a/b/t", {{"a/b", {"/r/a/b/tower.litematic"}}}},
      {"nothing", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tree.sections("/r", c.query), c.expected) << "query " << c.query;
}

TEST(Tree, DuplicatesFormGroupsOrderedByTheirFirstFile) {
  struct Case {
    std::vector<std::pair<std::string, std::uint8_t>> prints;
    std::vector<std::vector<std::string>> groups;
  };
  const std::vector<Case> cases = {
      {{{"/r/c.litematic", 9}, {"/r/a.litematic", 9}, {"/r/b.litematic", 9}, {"/r/d.litematic", 1}},
       {{"/r/a.litematic", "/r/b.litematic", "/r/c.litematic"}}},
      // The group with the lower fingerprint starts later: the order follows the paths.
      {{{"/r/e.litematic", 1}, {"/r/b.litematic", 1}, {"/r/a.litematic", 2}, {"/r/g.litematic", 2},
        {"/r/f.litematic", 3}},
       {{"/r/a.litematic", "/r/g.litematic"}, {"/r/b.litematic", "/r/e.litematic"}}},
  };
  for (const auto& c : cases) {
    Tree tree;
    // All seven files are listed in each case, so no print is ignored. Files left without a print
    // must not form a group among themselves.
    tree.set_files("/r", {"/r/a.litematic", "/r/b.litematic", "/r/c.litematic", "/r/d.litematic", "/r/e.litematic",
                          "/r/f.litematic", "/r/g.litematic"});
    for (const auto& [file, first] : c.prints) tree.set_fingerprint(file, print(first));
    EXPECT_EQ(tree.duplicates(), c.groups);
  }
}

// Reads arrive one by one; the duplicate marks are rebuilt only for those that may move a group.
TEST(Tree, TheGroupsGenerationMovesOnlyWhenAFingerprintMayTouchAGroup) {
  Tree tree;
  tree.set_files("/r", {"/r/a.litematic", "/r/b.litematic", "/r/c.litematic"});
  struct Step {
    std::string what;
    std::function<void()> change;
    bool files;
    bool groups;
  };
  // The steps share one tree, so their order matters. Print 1 is held by a, then also by b, then
  // also by c; forgetting c takes it from three files to two, and b's change to print 3 from two
  // to one. Each of these touches a group, while a print going from no file to one does not.
  const std::vector<Step> steps = {
      {"a unique print", [&] { tree.set_fingerprint("/r/a.litematic", print(1)); }, false, false},
      {"another unique print", [&] { tree.set_fingerprint("/r/b.litematic", print(2)); }, false, false},
      {"the same print again", [&] { tree.set_fingerprint("/r/b.litematic", print(2)); }, false, false},
      {"b joins a", [&] { tree.set_fingerprint("/r/b.litematic", print(1)); }, false, true},
      {"c joins the group", [&] { tree.set_fingerprint("/r/c.litematic", print(1)); }, false, true},
      {"c forgotten", [&] { tree.forget_fingerprint("/r/c.litematic"); }, false, true},
      {"b leaves for a print of its own", [&] { tree.set_fingerprint("/r/b.litematic", print(3)); }, false, true},
      {"c with a print of its own", [&] { tree.set_fingerprint("/r/c.litematic", print(4)); }, false, false},
      {"an unlisted file", [&] { tree.set_fingerprint("/r/z.litematic", print(1)); }, false, false},
      {"a listing", [&] { tree.set_files("/r", {"/r/a.litematic", "/r/b.litematic"}); }, true, true},
      // The listing dropped c's print: a print equal to it is unique again.
      {"b takes c's old print", [&] { tree.set_fingerprint("/r/b.litematic", print(4)); }, false, false},
  };
  // Compares before and after for a difference, so a step may bump a counter more than once.
  for (const auto& step : steps) {
    const auto files = tree.files_generation;
    const auto groups = tree.groups_generation;
    step.change();
    EXPECT_EQ(tree.files_generation != files, step.files) << step.what;
    EXPECT_EQ(tree.groups_generation != groups, step.groups) << step.what;
  }
  EXPECT_TRUE(tree.duplicates().empty());
}

TEST(Tree, StemCutsTheEndingInAnyCase) {
  // The ending is cut only at the very end of the name, so "house.litematic.bak" stays whole, and
  // ".litematic" leaves an empty stem.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/r/a/House.litematic", "House"}, {"/r/HOUSE.LITEMATIC", "HOUSE"}, {"/r/house.litematic.bak", "house.litematic.bak"},
      {"plain", "plain"},                {"/r/.litematic", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(stem(path), expected) << path;
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
