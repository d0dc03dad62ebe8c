/*
 * Checks the words and layout of resource sources, the rows the section builds from them, and how
 * the view carries a change of sources through to its answer. The pure functions run on lists
 * built by hand. The other tests use a fixture that plays the back end: a test starts the view,
 * usually delivers a model with a source list, acts, and answers the resulting command with
 * success or refusal. Widgets are found by object names that end in the source's index in that
 * list.
 */
#include "tervane_ui/schematic_studio/sources.hpp"

#include <gtest/gtest.h>

#include <QLabel>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/schematic_studio/launchers_test_support.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read
namespace tervane_ui::schematic_studio {
namespace {

using launch_testing::versioned_bytes;
using Role = ProvidedSource::Role;

const std::string kSourcesFile = "/g/schematics/tower.litematic";

ProvidedSource source_of(Role role, std::string name, bool enabled, std::uint32_t blocks = 0,
                         std::uint32_t assets = 0, std::uint32_t custom = 0, bool missing = false) {
  // Filled by position: the three counts share a type, so swapping two of them here would still
  // compile and only show up as wrong words.
  return ProvidedSource{role, std::move(name), missing, blocks, assets, custom, enabled};
}

TEST(SourceWords, NameTheSourceAndCountWhatItGives) {
  i18n::apply_language(i18n::Language::English, {});
  struct Case {
    ProvidedSource source;
    std::string name;
    std::string detail;
  };
  // Blocks win over resource files: 900 blocks with 3000 files reads just "900 blocks", while 0
  // blocks with 12 files falls back to the files. A count of 1 takes the singular, a trailing
  // slash does not empty the name, and "/" stands for itself.
  const std::vector<Case> cases = {
      {source_of(Role::Bundle, "1.21.4", true, 900, 3000), "1.21.4 · downloaded bundle", "900 blocks"},
      {source_of(Role::Pack, "/g/resourcepacks/Faithful <b>.zip", true, 0, 12), "Faithful <b>.zip",
       "12 resource files"},
      {source_of(Role::Mod, "/g/mods/gears.JAR", true, 3, 40), "gears.JAR", "3 blocks"},
      {source_of(Role::Pack, "/g/resourcepacks/Folder/", false, 1, 1, 2), "Folder", "1 block · 2 models not drawn"},
      {source_of(Role::Added, "/home/ann/old.zip", false, 0, 0, 0, true), "old.zip", "File not found"},
      {source_of(Role::Added, "/", true, 0, 1), "/", "1 resource file"},
  };
  for (const auto& c : cases) {
    const auto [name, detail] = sources::source_words(c.source);
    EXPECT_EQ(name, c.name) << c.source.name;
    EXPECT_EQ(detail, c.detail) << c.source.name;
  }
}

TEST(SourceLayout, OffersReorderingOnlyAmongTwoOrMoreSwitchedOnSources) {
  const std::vector<ProvidedSource> one = {source_of(Role::Bundle, "1.21", true), source_of(Role::Mod, "/m/a.jar", true),
                                           source_of(Role::Pack, "/p/b.zip", false)};
  // The bundle does not count towards ordering, so a.jar is alone and gets no `Around` at all, not
  // one with two empty sides.
  const auto single = sources::layout(one);
  EXPECT_EQ(single.in_use, (std::vector<sources::Row>{{0, std::nullopt}, {1, std::nullopt}}));
  EXPECT_EQ(single.off, (std::vector<std::size_t>{2}));
  EXPECT_FALSE(single.order_note);

  // The missing pack sits between the two usable ones. Neighbours must skip it, so index 1 names
  // the path of index 3 and the other way round.
  const std::vector<ProvidedSource> two = {
      source_of(Role::Bundle, "1.21", true), source_of(Role::Mod, "/m/a.jar", true),
      source_of(Role::Added, "/gone.zip", true, 0, 0, 0, true), source_of(Role::Added, "/p/c.zip", true)};
  const auto pair = sources::layout(two);
  EXPECT_EQ(pair.in_use, (std::vector<sources::Row>{{0, std::nullopt},
                                                    {1, sources::Around{std::nullopt, "/p/c.zip"}},
                                                    {3, sources::Around{"/m/a.jar", std::nullopt}}}));
  EXPECT_EQ(pair.off, (std::vector<std::size_t>{2}));  // a missing pack is off, whatever its switch
  EXPECT_TRUE(pair.order_note);
}

class SourcesTest : public launch_testing::StudioLaunchFixture {
 protected:
  void SetUp() override {
    StudioLaunchFixture::SetUp();
    contents[kSourcesFile] = versioned_bytes(3465, {"minecraft:stone"});
  }

  // Opens the file and lets its model arrive with `list`.
  void model(std::vector<ProvidedSource> list) {
    if (view->opened() != kSourcesFile) open(kSourcesFile);
    // A failed ASSERT in a helper leaves the helper and not the test, but here it keeps a null
    // viewer from being dereferenced on the next line.
    ASSERT_TRUE(view->viewer());
    ASSERT_TRUE(view->model_arrived(view->viewer()->id(), ModelPreview{std::move(list), nullptr}));
  }

  // Null when no child has both this name and this type, which the tests use to prove that a key
  // is absent. An absence check therefore has to name the right widget type, or it passes for the
  // wrong reason.
  template <class W>
  W* find(const sources::SourcesSection& section, const std::string& id) {
    return section.findChild<W*>(QString::fromStdString(id));
  }

  // Index 0 is the bundle, 1 and 2 are switched on and can trade places, 3 is off. Inserting an
  // entry shifts the widget names expected below.
  const std::vector<ProvidedSource> kTwoOn = {source_of(Role::Bundle, "1.21", true, 900),
                                              source_of(Role::Mod, "/g/mods/a.jar", true, 2),
                                              source_of(Role::Added, "/packs/b.zip", true, 0, 5),
                                              source_of(Role::Pack, "/g/resourcepacks/c", false, 0, 7)};
};

TEST_F(SourcesTest, RowsShowSwitchesKeysAndTheOffGroup) {
  start();
  sources::SourcesSection section(*view);
  EXPECT_EQ(sources::placeholder(*view), "studio-sources-pick");
  model(kTwoOn);
  section.refresh();

  // The bundle row: no switch, no arrows, no Remove key.
  ASSERT_TRUE(find<QWidget>(section, "studio-source-0"));
  EXPECT_FALSE(find<controls::Fader>(section, "studio-source-switch-0"));
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-up-0"));
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-remove-0"));
  EXPECT_EQ(find<PlainLine>(section, "studio-source-name-0")->text(), "1.21 · downloaded bundle");
  // Two switched-on sources: the first cannot go up, the second cannot go down.
  EXPECT_TRUE(find<key::KeyButton>(section, "studio-source-up-1")->spec().is_disabled);
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-down-1")->spec().is_disabled);
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-up-2")->spec().is_disabled);
  EXPECT_TRUE(find<key::KeyButton>(section, "studio-source-down-2")->spec().is_disabled);
  EXPECT_TRUE(find<key::KeyButton>(section, "studio-source-remove-2"));
  EXPECT_EQ(find<controls::Fader>(section, "studio-source-switch-2")->spec().label, "Draw with b.zip");
  EXPECT_TRUE(find<key::KeyButton>(section, "studio-sources-add")->spec().menu);
  // The off group: its heading counts it, and the row has no arrows.
  EXPECT_EQ(find<QLabel>(section, "studio-sources-unused")->text(), "Off · 1");
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-up-3"));

  // Runs the key's handler directly, without a mouse event. Down on a.jar must name the row's own
  // path first and the one below it second.
  find<key::KeyButton>(section, "studio-source-down-1")->spec().click();
  const auto swaps = held<command::SwapSources>();
  ASSERT_EQ(swaps.size(), 1U);
  EXPECT_EQ(swaps[0].path, "/g/mods/a.jar");
  EXPECT_EQ(swaps[0].neighbour, "/packs/b.zip");

  // With one switched-on source left there is nothing to order.
  find<controls::Fader>(section, "studio-source-switch-2")->spec().handler();
  section.refresh();
  // b.zip has joined index 3 in the off group, which makes the 2 in the heading, and a.jar has no
  // partner left to swap with.
  EXPECT_FALSE(find<key::KeyButton>(section, "studio-source-up-1"));
  EXPECT_EQ(find<QLabel>(section, "studio-sources-unused")->text(), "Off · 2");
}

TEST_F(SourcesTest, ASwitchMovesTheRowAtOnceAndARefusalPutsItBack) {
  start();
  model(kTwoOn);
  // Counted before the first switch, so the check after the refusal covers both steps, and the
  // accepted switch later must add exactly one.
  const auto made = viewers_made;
  view->switch_source("/g/mods//a.jar", false);  // the same path, component by component
  EXPECT_FALSE(view->sources()->at(1).enabled);
  // No answer has come yet, but index 1 has already joined index 3 in the off group.
  EXPECT_EQ(sources::layout(*view->sources()).off, (std::vector<std::size_t>{1, 3}));
  const auto sets = held<command::SetSource>();
  ASSERT_EQ(sets.size(), 1U);
  EXPECT_FALSE(sets[0].enabled);

  // The refusal carries the path as it was sent, with the doubled slash, and must still find the
  // entry it belongs to.
  answer<command::SetSource>(event::SourceSet{"/g/mods//a.jar", false, std::unexpected(std::string("disk full"))});
  EXPECT_TRUE(view->sources()->at(1).enabled);
  ASSERT_EQ(view->toasts().size(), 1U);
  EXPECT_EQ(view->toasts()[0].message, "The resource sources did not change");
  EXPECT_EQ(view->toasts()[0].technical_details, "disk full");
  EXPECT_EQ(viewers_made, made);

  // Accepted: the list stays as switched and the viewer is made again for the new sources.
  view->switch_source("/packs/b.zip", false);
  answer<command::SetSource>(event::SourceSet{"/packs/b.zip", false, {}});
  EXPECT_EQ(viewers_made, made + 1);
  ASSERT_TRUE(view->sources());
  EXPECT_FALSE(view->sources()->at(2).enabled);
}

TEST_F(SourcesTest, APathTheBackEndRefusesStaysInTheDialogAndAPickedOneShowsAToast) {
  start();
  model(kTwoOn);
  view->open_pack_path();
  // Locked from a weak pointer; holding it here keeps the dialog alive, so its state can still be
  // read after the view has let it go.
  auto dialog = pack_paths.back().lock();
  ASSERT_TRUE(dialog);
  dialog->add("/home/ann/notes");
  EXPECT_TRUE(dialog->submission->working);
  answer<command::AddPack>(event::PackAdded{"/home/ann/notes is not a resource pack"});
  ASSERT_TRUE(dialog->submission->error);
  EXPECT_EQ(dialog->submission->error->message, "Not added: this is not a resource pack, or the path cannot be read");
  EXPECT_EQ(dialog->submission->error->technical, "/home/ann/notes is not a resource pack");
  EXPECT_FALSE(dialog->submission->working);
  EXPECT_TRUE(view->toasts().empty());
  EXPECT_TRUE(view->sources());
  // Dialogs are closed from prepare(), so it has to run here: without it the count would be 0 even
  // if the refusal had asked to close.
  view->prepare();
  EXPECT_EQ(closed, 0);

  // A corrected path closes the dialog and reads the sources again with a new viewer.
  const auto made = viewers_made;
  dialog->add("/home/ann/pack.zip");
  answer<command::AddPack>(event::PackAdded{});
  EXPECT_TRUE(dialog->submission->finished());
  EXPECT_FALSE(view->sources());
  EXPECT_EQ(viewers_made, made + 1);
  view->prepare();
  EXPECT_EQ(closed, 1);

  // From here on no dialog waits for the answer, so the same refusal has to surface as a toast.
  view->pick_pack(true);
  ASSERT_EQ(panels.opened.size(), 1U);
  EXPECT_TRUE(panels.opened[0].folders);
  EXPECT_FALSE(panels.opened[0].several);
  EXPECT_EQ(panels.opened[0].prompt, "Add");
  panels.open_done({"/home/ann/notes"});
  answer<command::AddPack>(event::PackAdded{"/home/ann/notes is not a resource pack"});
  ASSERT_EQ(view->toasts().size(), 1U);
  EXPECT_EQ(view->toasts()[0].technical_details, "/home/ann/notes is not a resource pack");

  view->pick_pack(false);
  panels.open_done({});  // cancelled
  EXPECT_TRUE(held<command::AddPack>().empty());
}

TEST_F(SourcesTest, APathThatCannotBeSentFailsAtOnceAndLeavesTheDialogClosable) {
  start();
  model(kTwoOn);
  backend->commands()->close();  // the back end is gone: the command has nowhere to go
  view->open_pack_path();
  auto dialog = pack_paths.back().lock();
  ASSERT_TRUE(dialog);
  dialog->add("/home/ann/pack.zip");
  // No answer will come for this command, so add() itself must end the submission; otherwise the
  // dialog would stay busy for good.
  EXPECT_FALSE(dialog->submission->working);
  ASSERT_TRUE(dialog->submission->error);
  EXPECT_EQ(dialog->submission->error->message, "Not added: this is not a resource pack, or the path cannot be read");
  EXPECT_EQ(dialog->submission->error->technical, writes::unreachable_details());
  EXPECT_FALSE(view->pack_submission());
}

TEST_F(SourcesTest, AChangeWithNoFileOpenOnlyRedrawsThumbnails) {
  start();
  view->remove_pack("/packs/b.zip");
  answer<command::RemovePack>(event::SourcesChanged{true});
  view->swap_sources("/a", "/b");
  answer<command::SwapSources>(event::SourcesChanged{false});
  // Without an open file there is no viewer to rebuild: neither answer may make one, start a
  // source list or post a toast, whichever flag it carries.
  EXPECT_EQ(viewers_made, 0U);
  EXPECT_FALSE(view->sources());
  EXPECT_TRUE(view->toasts().empty());
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
// NOLINTEND(bugprone-unchecked-optional-access)
