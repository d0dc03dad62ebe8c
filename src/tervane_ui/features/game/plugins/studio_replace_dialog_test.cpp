// The replace dialog over a studio view and the real back end on a temporary data folder: the
// committed replacement is written with its log line and backup, and the schemes are stored.
#include <gtest/gtest.h>

#include <QWidget>

#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/plugins/studio_connection.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/features/game/plugins/studio_back_end_test_support.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace stored_schemes = tervane_core::worlds::schematic_ops::schemes;
using namespace std::chrono_literals;

// Adds nothing to the shared fixture but a suite name; view, worker, service, game and studio()
// are inherited.
class ReplaceBackEnd : public back_end_testing::StudioOverTheBackEnd {};

// Runs one replacement from the chosen target to the file on disk, and checks that the scheme and
// the recent targets are stored beside it.
TEST_F(ReplaceBackEnd, ACommittedReplacementIsWrittenLoggedAndBackedUpAndItsSchemesStored) {
  const std::string file = "schematics/castle.litematic";
  const auto castle = fixture::castle();
  const Bytes before = tervane_schematic::document::to_litematic_bytes(castle).value();
  open_studio_on(file, before);
  ASSERT_FALSE(HasFatalFailure());

  // The schemes travel on a connection of their own here; the studio view has no sender for them.
  auto schemes_line = studio();
  int stored = 0;
  auto setup = fixture::setup_for(castle, file);
  setup.opened = *view->open();
  // Reads the view's open file at commit time, not at set-up, so the view must still have a file
  // open when the dialog commits.
  setup.submit = [this](std::shared_ptr<Submission> submission, std::optional<std::string> save_as, EditStep edit,
                        DescribeStep describe) {
    view->submit_to(std::move(submission), *view->open(), std::move(save_as), std::move(edit), std::move(describe));
  };
  // Sends and then blocks for up to 20 seconds, so the record is stored when the call returns. A
  // failed ASSERT leaves only this lambda, before the count goes up, and the final check for 2
  // would notice. What it captures by reference is declared before window and so outlives the
  // dialog.
  setup.save_schemes = [&](ReplaceSchemes schemes) {
    ASSERT_TRUE(schemes_line.commands.try_send(command::SaveSchemes{std::move(schemes)}));
    auto answer = schemes_line.events->recv_for(20s);
    ASSERT_TRUE(answer && std::holds_alternative<event::Schemes>(*answer));
    ASSERT_TRUE(std::get<event::Schemes>(*answer).result);
    ++stored;
  };

  QWidget window;
  window.resize(1000, 900);
  new kit::OverlayRoot(&window);
  auto made = std::make_unique<ReplaceDialog>(std::move(setup), worker);
  // The reference is taken before ownership moves into form::show; moving the unique_ptr does not
  // move the dialog, so it stays valid while the frame keeps it.
  ReplaceDialog& dialog = *made;
  auto* frame = form::show(std::move(made), "Replace", &window);
  ASSERT_NE(frame, nullptr);
  auto catalog = std::make_shared<BlockCatalog>();
  // Four facings times two halves give eight variants, so each facing and half expected further
  // down exists for the target block.
  for (const char* facing : {"north", "south", "east", "west"}) {
    for (const char* half : {"top", "bottom"}) {
      catalog->add_variant("minecraft:spruce_stairs", std::string("facing=") + facing + ",half=" + half);
    }
  }
  dialog.set_catalog(CatalogPair{catalog, nullptr});
  // The rows are built from the document, so it must be ready before the targets are settled and
  // row 0 is read.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog.document().ready() != nullptr; }));
  dialog.settle_targets();
  const auto& targets = dialog.rows().at(0).targets;
  // choose_target takes a position, so the id is looked up in the row's list and turned into an
  // index. A missing id would give targets.size(), one past the last entry.
  dialog.choose_target(dialog.rows()[0].id,
                       static_cast<std::size_t>(std::ranges::find(targets, "minecraft:spruce_stairs", &BlockChoice::id) -
                                                targets.begin()));
  dialog.set_name_text("Spruce castle");
  // The name is set first because the scheme is stored under it. This is the first of the two
  // calls to save_schemes; the commit makes the other.
  dialog.save_scheme();
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog.ready(); }));
  frame->try_commit();
  // The write and the dialog finish separately, so both are awaited before the submission is read.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !view->writing() && !dialog.busy(); }));
  ASSERT_TRUE(dialog.submission()->finished()) << dialog.submission()->error->message;

  const std::string written = tervane_testkit::file_contents(game / file);
  auto after = tervane_schematic::document::load_litematic(Bytes(written.begin(), written.end()));
  ASSERT_TRUE(after);
  // get_block can return null, which becomes "nothing" here, so a wrong position shows up as a
  // readable mismatch and not as a crash.
  auto at = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
    const auto* block = after->get_block(x, y, z);
    return block ? block->text() : std::string("nothing");
  };
  // The three stairs differ in facing or half, so a replacement that gave every block the same
  // state would fail. The stone checked last must not be caught by the stairs row.
  EXPECT_EQ(at(0, 0, 0), "minecraft:spruce_stairs[facing=north,half=top]");
  EXPECT_EQ(at(5, 0, 0), "minecraft:spruce_stairs[facing=east,half=top]");
  EXPECT_EQ(at(13, 1, 1), "minecraft:spruce_stairs[facing=south,half=bottom]");
  EXPECT_EQ(at(7, 1, 1), "minecraft:stone");

  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    return view->history().ready() && view->history().ready()->size() == 1 && view->backups().ready() &&
           view->backups().ready()->size() == 1;
  }));
  const auto& logged = view->history().ready()->front();
  EXPECT_EQ(logged.operation, "replace");
  // 22 is the number of replaced blocks, and the toast must report the same count as the log.
  EXPECT_EQ(logged.summary, "Scheme \"Spruce castle\" · 22");
  EXPECT_EQ(view->toasts().back().message, "Replaced 22 blocks in \"castle\"");

  EXPECT_EQ(stored, 2);  // the scheme, then the commit's recent targets
  // The record is read from the data folder itself, so the check covers what was stored and not
  // just the answer on the connection.
  const auto record = stored_schemes::read(service->layout().replace_schemes());
  EXPECT_EQ(record.schemes.at("Spruce castle"),
            (std::vector<SchemeRow>{{fixture::stairs, {}, "minecraft:spruce_stairs"}}));
  EXPECT_EQ(record.recent, std::vector<std::string>{"minecraft:spruce_stairs"});
}

// Two connections save different schemes to the same record; neither save may overwrite the
// other's.
TEST_F(ReplaceBackEnd, TwoStudiosSavingAtOnceKeepBothSchemes) {
  auto first = studio();
  auto second = studio();
  // Each request carries just its own new scheme and none of the earlier ones, so the back end has
  // to merge it into the stored record.
  auto record = [](const std::string& name, const std::string& target) {
    ReplaceSchemes schemes;
    schemes.schemes[name] = {{"minecraft:stone", {}, target}};
    schemes.recent = {target};
    return schemes;
  };
  for (int round = 0; round < 5; ++round) {
    const std::string a = "a" + std::to_string(round);
    const std::string b = "b" + std::to_string(round);
    // Both saves are sent before either answer is read, so they can overlap in the back end.
    ASSERT_TRUE(first.commands.try_send(command::SaveSchemes{record(a, "minecraft:dirt")}));
    ASSERT_TRUE(second.commands.try_send(command::SaveSchemes{record(b, "minecraft:glass")}));
    // Each connection gets its own answer, and both must have arrived before the file is read, or
    // a save still under way could look like a lost one.
    for (auto* line : {&first, &second}) {
      auto answer = line->events->recv_for(20s);
      ASSERT_TRUE(answer && std::holds_alternative<event::Schemes>(*answer));
      ASSERT_TRUE(std::get<event::Schemes>(*answer).result);
    }
    const auto now = stored_schemes::read(service->layout().replace_schemes());
    EXPECT_TRUE(now.schemes.contains(a) && now.schemes.contains(b)) << round;
  }
  // Five rounds of two names, a0 to a4 and b0 to b4, make ten; a smaller number means that a later
  // save dropped an earlier scheme.
  EXPECT_EQ(stored_schemes::read(service->layout().replace_schemes()).schemes.size(), 10u);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::replace
