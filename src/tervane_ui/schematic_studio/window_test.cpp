/*
 * Drives the studio window against a fake back end and checks what the header, switcher, inspector
 * and viewport show. The fixture's `contents` and `listing` decide which files exist and are set
 * before `open()` builds the window; `settle()` then lets the exchanged messages take effect.
 * Setting `hold_reads` keeps read commands unanswered, so that a test can look at the state in
 * between and answer or fail them itself. Some tests call the header and switcher helpers directly
 * to cover many inputs without a window.
 */
#include "tervane_ui/schematic_studio/window.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <zlib.h>

#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/readout.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/schematic_studio/window_test_support.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using testing_window::kWindowRoot;
using testing_window::schematic_bytes;

const std::string kWinA = kWindowRoot + "/a.litematic";
const std::string kWinB = kWindowRoot + "/b.litematic";
// Nested folders and an upper-case extension, so the listing and the switcher are tried with more
// than plain names.
const std::string kWinTower = kWindowRoot + "/a/b/Tower.LITEMATIC";

std::string said_id(std::string_view id) { return std::string(i18n::text(id)); }

// The file without its recorded data version, as an old or hand-made one is: gzip again, the
// only form the reader takes.
Bytes without_data_version(const Bytes& litematic) {
  auto root = tervane_nbt::parse_maybe_gzip(litematic).value();
  // Erased from the root compound; everything else in the file is written back as it was parsed.
  root.get_if<tervane_nbt::Tag::Compound>()->erase("MinecraftDataVersion");
  Bytes plain = tervane_nbt::to_bytes(root);
  z_stream stream{};
  // In zlib, 15 window bits plus 16 asks for a gzip wrapper instead of the zlib one.
  EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the stream's settings, so it is taken after the init. It leaves room for
  // the whole output, so one `deflate` call can finish.
  Bytes out(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
  stream.next_in = plain.data();
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END means that all input was consumed and the gzip trailer written; only then is
  // `total_out` the full length.
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Sets up three small schematics that every test here starts from. A and Tower are made of the
// same block and B of another, and tests change the maps before opening the window.
class StudioWindowTest : public testing_window::StudioWindowFixture {
 protected:
  void SetUp() override {
    // The base sets up first, so that the values below are the ones the tests see.
    StudioWindowFixture::SetUp();
    contents = {{kWinA, schematic_bytes("A", "minecraft:dirt")},
                {kWinB, schematic_bytes("B", "minecraft:glass")},
                {kWinTower, schematic_bytes("Tower", "minecraft:dirt")}};
    listing = std::vector<std::string>{kWinA, kWinB, kWinTower};
  }

  // The first held read, if any.
  std::optional<std::size_t> held_read() const {
    // Returns an index for `answer_held`. Callers look it up anew after each answer, because
    // answering changes the held list.
    for (std::size_t i = 0; i < backend->held().size(); ++i) {
      if (std::holds_alternative<command::Read>(backend->held()[i])) return i;
    }
    return std::nullopt;
  }

  // The more menu's entry by its label id.
  const header::Entry& entry(const std::vector<header::Entry>& entries, std::string_view label) {
    // The result points into the caller's vector. With a temporary menu it is valid only until the
    // end of that statement, so such calls read `.reason` at once.
    for (const auto& e : entries) {
      if (e.label == label) return e;
    }
    // Records a failure without stopping the test; the first entry is returned only because a
    // reference must refer to something.
    ADD_FAILURE() << "no entry " << label;
    return entries.front();
  }
};

TEST_F(StudioWindowTest, TheInspectorTakesAThirdOfTheWindowBetween280And400Pixels) {
  open();
  // One width below the range, one inside it and one above: 500 is held at 280, 1024 gives 320,
  // and 1400 is held at 400.
  for (const auto& [width, column] : std::vector<std::pair<int, int>>{{500, 280}, {1024, 320}, {1400, 400}}) {
    EXPECT_EQ(inspector::column_width(width), column);
    window->resize(width, 700);
    window->show();
    QCoreApplication::processEvents();
    // The rule was checked alone above; this checks that the body adds its padding back before
    // applying it.
    EXPECT_EQ(window->body().inspector().width(), column) << "window " << width;
  }
}

TEST_F(StudioWindowTest, WithoutAFileTheHeaderCountsFilesAndEveryActionAsksForOne) {
  open();
  // Lets the file list arrive; the count of three in the caption comes from it.
  settle();
  EXPECT_EQ(view().opened(), std::nullopt);
  auto& head = window->body().header();
  EXPECT_EQ(head.caption()->text(), "3 schematics");
  EXPECT_FALSE(head.replace_key()->spec().interactive());
  EXPECT_EQ(head.replace_key()->toolTip().toStdString(), said_id("studio-pick-first"));
  // Each entry of the menu must give the same reason, including those that would not write
  // anything.
  for (const auto& e : header::menu(view(), launchers)) EXPECT_EQ(e.reason, "studio-pick-first") << e.label;
  EXPECT_EQ(head.switcher().label().toStdString(), "Choose a schematic");
  EXPECT_TRUE(window->body().viewport().shown()->objectName() == "studio-viewport-empty");
  EXPECT_TRUE(window->body().viewport().read_out().isHidden());
}

TEST_F(StudioWindowTest, WhileReadingAndAfterAFailedReadTheCaptionIsEmptyAndWritesWait) {
  // Must be set before opening, so that the scan's reads are held from the start.
  hold_reads = true;
  open();
  settle();
  view().open_file(kWinA);
  settle();
  EXPECT_EQ(window->body().header().caption()->text(), "");
  EXPECT_EQ(header::write_reason(view()), "studio-reading");
  // A PNG can be exported from the viewer without the parsed file, so this entry does not wait for
  // the read.
  EXPECT_EQ(entry(header::menu(view(), launchers), "studio-menu-png").reason, std::nullopt);
  // The held reads are the scan's three and the open one; fail them all.
  while (const auto index = held_read()) {
    const std::string file = std::get<command::Read>(backend->held()[*index]).file;
    // The answer names its file, so it can be matched to the scan or to the open schematic.
    backend->answer_held(*index, event::Read{file, std::unexpected(std::string("broken <b>file</b>"))});
  }
  settle();
  ASSERT_TRUE(view().inspection().failed());
  window->body().refresh();
  EXPECT_EQ(window->body().header().caption()->text(), "");
  // A failed read keeps the same reason as a running one, so writing stays closed either way.
  EXPECT_EQ(header::write_reason(view()), "studio-reading");
}

TEST_F(StudioWindowTest, WhileTheGameRunsWritesAreRefusedButPngCsvAndTheFolderStay) {
  // Set before the window opens, so that its first state already refuses writes.
  allowed = false;
  int pngs = 0;
  int deletes = 0;
  launchers.export_png = [&](StudioView&) { ++pngs; };
  launchers.ask_delete = [&](StudioView&) { ++deletes; };
  open(kWinB);
  settle();
  ASSERT_NE(view().inspection().ready(), nullptr);
  auto entries = header::menu(view(), launchers);
  for (auto label : {"studio-menu-convert", "studio-menu-metadata", "studio-menu-delete"}) {
    EXPECT_EQ(entry(entries, label).reason, "studio-write-blocked") << label;
  }
  for (auto label : {"studio-menu-png", "studio-menu-csv", "common-reveal-linux"}) {
    EXPECT_EQ(entry(entries, label).reason, std::nullopt) << label;
    entry(entries, label).run();
  }
  EXPECT_EQ(pngs, 1);
  // The PNG went to its launcher, so only the CSV and the folder entry reached the host as
  // actions, in the order they were run.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].kind, StudioAction::Kind::ExportCsv);
  EXPECT_EQ(actions[1].kind, StudioAction::Kind::Reveal);
  EXPECT_EQ(actions[1].path, kWinB);
  EXPECT_TRUE(entry(entries, "studio-menu-delete").apart);
  auto& head = window->body().header();
  EXPECT_EQ(head.replace_key()->toolTip().toStdString(), said_id("studio-write-blocked"));
  EXPECT_EQ(head.caption()->text(), "2 × 1 × 1");  // no version knowledge yet

  // Writes allowed: delete goes to its confirmation; an entry outliving its view does nothing.
  backend->send(event::CanEdit{true});
  settle();
  // An entry's reason is fixed when the menu is built, so the menu has to be built again after the
  // permission changes.
  entries = header::menu(view(), launchers);
  EXPECT_EQ(entry(entries, "studio-menu-delete").reason, std::nullopt);
  entry(entries, "studio-menu-delete").run();
  EXPECT_EQ(deletes, 1);
  // The entries are copies that outlive the window. Running them now must neither call the
  // launcher nor send an action, so the counts stay at 1 and 2.
  window.reset();
  entry(entries, "studio-menu-delete").run();
  entry(entries, "studio-menu-csv").run();
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(actions.size(), 2u);
}

// Calls the caption helpers directly with a made-up analysis, so that each mix of file version,
// version list and game can be tried without a window.
TEST_F(StudioWindowTest, TheCaptionNamesTheSchematicsAndTheGamesVersions) {
  Analysis analysis;
  analysis.info.size = {12, 5, 9};
  const std::vector<std::pair<std::string, std::uint32_t>> known = {{"1.21", 3953}, {"1.20.1", 3465}};
  const std::string game = "1.21";
  const std::string other = "1.19";
  struct Case {
    std::optional<std::int32_t> data_version;
    bool versions_ready;
    const std::string* game;
    std::string caption;
  };
  // Equal versions are named once: 3953 is 1.21, the game's own. 3465 is 1.20.1, so both sides are
  // named. 1234 is not in the list and appears as a number. Without the list a known number adds
  // nothing, but a missing one is still reported.
  const std::vector<Case> cases = {
      {3953, true, &game, "12 × 5 × 9 · 1.21"},
      {3465, true, &game, "12 × 5 × 9 · 1.20.1 schematic · game 1.21"},
      {3465, true, nullptr, "12 × 5 × 9 · 1.20.1 schematic"},
      {1234, true, &other, "12 × 5 × 9 · Data version 1234 schematic · game 1.19"},
      {3465, false, &game, "12 × 5 × 9"},
      {std::nullopt, true, &game, "12 × 5 × 9 · Version unknown · game 1.21"},
      {std::nullopt, false, nullptr, "12 × 5 × 9 · Version unknown"},
  };
  for (const auto& c : cases) {
    analysis.info.data_version = c.data_version;
    EXPECT_EQ(header::caption(true, 4, &analysis, c.versions_ready ? &known : nullptr, c.game), c.caption);
    // This depends on the file alone: 1234 has no name in the list, yet it counts as known.
    EXPECT_EQ(header::version_unknown(&analysis), !c.data_version);
    // Convert cannot run on a file without a version, even with writes allowed.
    EXPECT_EQ(header::convert_reason(&analysis, std::nullopt),
              c.data_version ? std::nullopt : std::optional<std::string_view>("studio-convert-unknown"));
  }
  // An open file that has no analysis yet gives an empty caption, not the file count. The next
  // line has no open file, and a count of one takes the singular.
  EXPECT_EQ(header::caption(true, 4, nullptr, &known, &game), "");
  EXPECT_EQ(header::caption(false, 1, nullptr, &known, &game), "1 schematic");
  EXPECT_FALSE(header::version_unknown(nullptr));
}

TEST_F(StudioWindowTest, AFileWithoutAVersionShowsTheChipAndCannotBeConverted) {
  // Replaced before the window opens, so that the scan reads the version-less bytes as well.
  contents[kWinB] = without_data_version(contents.at(kWinB));
  open(kWinA);
  settle();
  auto& head = window->body().header();
  EXPECT_TRUE(head.version_chip()->isHidden());
  view().open_file(kWinB);
  settle();
  ASSERT_NE(view().inspection().ready(), nullptr);
  EXPECT_FALSE(head.version_chip()->isHidden());
  EXPECT_EQ(head.version_chip()->toolTip().toStdString(), said_id("studio-version-unknown-why"));
  EXPECT_EQ(head.caption()->text(), "2 × 1 × 1 · Version unknown");
  // Writes are allowed, yet there is no version to convert from.
  EXPECT_EQ(entry(header::menu(view(), launchers), "studio-menu-convert").reason, "studio-convert-unknown");
  // Going back to a file with a version must hide the chip again, which shows that it follows the
  // open file.
  view().open_file(kWinA);
  settle();
  EXPECT_TRUE(head.version_chip()->isHidden());
}

TEST_F(StudioWindowTest, TheCompatibilityWarningShowsOnlyForTheOpenFilesReport) {
  std::string converted_to;
  launchers.convert_to = [&](StudioView&, const std::string& version) { converted_to = version; };
  open(kWinA);
  settle();
  auto& head = window->body().header();
  // Two block ids are listed, so the warning's count is 2.
  view().set_compat(CompatDone{kWinA, "1.20", {"minecraft:cherry_log", "minecraft:cherry_leaves"}});
  settle();
  EXPECT_FALSE(head.compat()->isHidden());
  EXPECT_EQ(header::compat_warning(view()), (header::CompatWarning{2, "1.20"}));
  auto* convert = head.compat()->findChild<key::KeyButton*>("studio-compat-convert");
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert->spec().label_text, "Convert to 1.20…");
  // Calls the key's click handler directly, which needs no mouse event or visible window.
  convert->spec().click();
  EXPECT_EQ(converted_to, "1.20");
  view().open_file(kWinB);  // the report is about A
  settle();
  EXPECT_TRUE(head.compat()->isHidden());
  // The report now matches the open file, so only its empty list keeps the warning hidden.
  view().set_compat(CompatDone{kWinB, "1.20", {}});  // nothing missing
  settle();
  EXPECT_TRUE(head.compat()->isHidden());
}

TEST_F(StudioWindowTest, SwitcherRowsNameTheFileAndItsFolder) {
  // Files directly in the root have no folder, and nested ones show it relative to the root. The
  // last case is a sibling folder whose name merely begins with the root's, so comparing text
  // prefixes is not enough: it keeps its full path.
  for (const auto& [path, folder] : std::vector<std::pair<std::string, std::string>>{
           {kWindowRoot + "/a.litematic", ""},
           {kWindowRoot + "/a/b/Tower.LITEMATIC", "a/b"},
           {"/elsewhere/x/y.litematic", "/elsewhere/x"},
           {"loose.litematic", ""},
           {kWindowRoot + "x/z.litematic", kWindowRoot + "x"},
       }) {
    EXPECT_EQ(switcher::folder_of(kWindowRoot, path), folder) << path;
  }
  // The third name only begins with the right extension, so two choices are expected from three
  // listed files.
  listing = std::vector<std::string>{kWinA, kWinTower, kWindowRoot + "/notes.txt.LITEMATICS"};
  open();
  settle();
  const auto all = switcher::choices(view(), "");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].name, "Tower");
  EXPECT_EQ(all[1].folder, "a/b");
  // The match runs over the whole path, the schematics folder's own included.
  EXPECT_EQ(switcher::choices(view(), "  /G/SCHEM ").size(), 2u);
  EXPECT_EQ(switcher::choices(view(), "tow").size(), 1u);
  EXPECT_TRUE(switcher::choices(view(), "zzz").empty());
}

TEST_F(StudioWindowTest, EqualFilesShareABadgeOnlyOnceTheirFingerprintsAreKnown) {
  // B now has the block of the other two, which makes all three equal.
  contents[kWinB] = schematic_bytes("B", "minecraft:dirt");  // three files, same blocks
  hold_reads = true;
  open();
  settle();
  // The files are listed but none has been read, so there is nothing yet to compare them by.
  for (const auto& choice : switcher::choices(view(), "")) EXPECT_EQ(choice.duplicate, std::nullopt);
  // Reads asked from here on are answered at once; those already held are answered by hand in the
  // loop.
  hold_reads = false;
  while (const auto index = held_read()) {
    const std::string file = std::get<command::Read>(backend->held()[*index]).file;
    backend->answer_held(*index, event::Read{file, FileRead{contents.at(file), FileInfo{"00", 1, 1}}});
    settle();
  }
  auto& key = window->body().header().switcher();
  // Brings the switcher's model up to date before its rows are read.
  key.refresh();
  const auto& model = key.model();
  ASSERT_EQ(model.rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    // All three rows carry the same badge, while the tip counts only the other files: three equal
    // ones make 2.
    EXPECT_EQ(model.index(row).data(SwitcherModel::DuplicateRole).toString().toStdString(), "≡1");
    EXPECT_EQ(model.index(row).data(SwitcherModel::DuplicateTipRole).toString().toStdString(),
              "Same blocks as 2 other schematics");
  }
}

TEST_F(StudioWindowTest, PickingInTheSwitcherOpensAnotherFileAndTheOpenOneOnlyCloses) {
  open(kWinA);
  settle();
  auto& key = window->body().header().switcher();
  EXPECT_EQ(key.label().toStdString(), "a");
  key.open();
  ASSERT_TRUE(key.popover()->isVisible());
  EXPECT_EQ(key.list()->model()->rowCount(), 3);
  // The number of commands so far. Picking the file that is already open must leave it unchanged,
  // so nothing is read again.
  const auto reads = backend->seen().size();
  key.pick(0);  // a itself
  settle();
  EXPECT_FALSE(key.popover()->isVisible());
  EXPECT_EQ(view().opened(), kWinA);
  EXPECT_EQ(backend->seen().size(), reads);
  // Typing filters the list through the view's search text.
  key.open();
  key.search()->setText("tower");
  // Qt emits `textEdited` only for typing, not for `setText`, so the test sends the signal itself.
  emit key.search()->textEdited("tower");
  settle();
  ASSERT_EQ(key.list()->model()->rowCount(), 1);
  // Row 0 of the filtered list is Tower, although it was a when the list was whole, so a pick must
  // go by the rows shown.
  key.pick(0);
  settle();
  EXPECT_FALSE(key.popover()->isVisible());
  EXPECT_EQ(view().opened(), kWinTower);
  EXPECT_EQ(key.label().toStdString(), "Tower");
}

TEST_F(StudioWindowTest, AWindowOnAFileNotYetListedOpensItWithTheListThatHoldsIt) {
  const std::string later = kWindowRoot + "/later.litematic";
  contents[later] = schematic_bytes("Later", "minecraft:stone");
  // The listing is what the back end will report, but the window has not received it until
  // `settle()` runs.
  listing = std::vector<std::string>{kWinA, later};
  open(later);
  // Before the first list: nothing open, the file waits.
  EXPECT_EQ(view().opened(), std::nullopt);
  EXPECT_EQ(view().wanted(), later);
  // The first list arrives and holds the wanted file, so it opens without another request.
  settle();
  EXPECT_EQ(view().opened(), later);
  EXPECT_EQ(window->body().header().switcher().label().toStdString(), "later");

  // A list without the file forgets it: a later list that holds it opens nothing.
  listing = std::vector<std::string>{kWinA};
  const std::string gone = kWindowRoot + "/gone.litematic";
  // Opens a second window on a file that its first list does not hold.
  open(gone);
  settle();
  EXPECT_EQ(view().opened(), std::nullopt);
  EXPECT_EQ(view().wanted(), std::nullopt);
  listing = std::vector<std::string>{kWinA, gone};
  // Asks for the list again; it now holds the file, but the wish was dropped with the earlier
  // list.
  view().files_changed();
  settle();
  EXPECT_EQ(view().opened(), std::nullopt);
}

TEST_F(StudioWindowTest, ClosingTheWindowWhileAReadRunsClosesTheChannelAndDropsTheAnswer) {
  hold_reads = true;
  open(kWinA);
  settle();
  // The test only means something if a read is still running when the window closes.
  ASSERT_FALSE(backend->held().empty());
  EXPECT_FALSE(backend->commands()->is_closed());
  window.reset();
  EXPECT_TRUE(backend->commands()->is_closed());
  // A false result shows that the late answer was refused at the closed channel.
  EXPECT_FALSE(backend->send(event::Read{kWinA, FileRead{contents.at(kWinA), FileInfo{}}}));
  // Runs what is still queued, so that any leftover task touching the destroyed window would show
  // up here.
  QCoreApplication::processEvents();
}

TEST_F(StudioWindowTest, TheReadOutBarSits76PixelsUpAnd112WhileSlicing) {
  open(kWinA);
  window->show();
  settle();
  auto& viewport = window->body().viewport();
  auto& bar = viewport.read_out();
  EXPECT_TRUE(bar.isHidden());  // the viewer has no picture yet

  // The test's viewer reports this `facts` value. Changing it sends no signal, so the body is
  // refreshed by hand after each change.
  facts.ready = true;
  facts.hovered = PointedBlock{"minecraft:oak_stairs[facing=north, waterlogged=false]", {1, -2, 3}};
  window->body().refresh();
  ASSERT_FALSE(bar.isHidden());
  ASSERT_TRUE(bar.shown().block);
  EXPECT_EQ(bar.shown().block->id, "minecraft:oak_stairs");
  EXPECT_EQ(bar.shown().block->position, "1, -2, 3");
  // QRect's `bottom()` is the last row inside the rectangle, so one is added to get the edge. The
  // viewport's height less that edge is the gap below the bar.
  EXPECT_EQ(viewport.height() - (bar.geometry().bottom() + 1), 76);
  // The bar may take up to 92 percent of the width; the extra pixel allows for rounding.
  EXPECT_LE(bar.width(), viewport.width() * 0.92 + 1);

  // Slicing lifts the bar from 76 to 112 pixels, 36 more, and the resize below must keep that
  // distance.
  facts.slicing = true;
  window->body().refresh();
  EXPECT_EQ(viewport.height() - (bar.geometry().bottom() + 1), 112);
  window->resize(1300, 900);  // placed again on resize
  QCoreApplication::processEvents();
  EXPECT_EQ(viewport.height() - (bar.geometry().bottom() + 1), 112);

  // Captured: the crosshair's block, none here, so the explore hint.
  facts.captured = true;
  facts.explore = true;
  window->body().refresh();
  EXPECT_EQ(bar.shown().block, std::nullopt);
  EXPECT_EQ(bar.shown().hint, said_id("model-hint-explore-captured"));
  facts.inspecting = true;  // the inspection card stands there instead
  window->body().refresh();
  EXPECT_TRUE(bar.isHidden());
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
