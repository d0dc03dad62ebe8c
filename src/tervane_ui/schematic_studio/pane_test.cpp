/*
 * Drives the catalogue pane, its model and its grid, and the switcher's model, through a real
 * StudioView that gets its events by hand instead of from a back end. A test lists files, reads
 * some of them as generated schematics, and then checks card texts, resets, scroll place and paint
 * areas. Decoding and pictures finish while the event loop runs, so the helpers pump until the
 * view has caught up before anything is checked. A file is listed before it is read, and the view
 * must outlive the panes built on it. The last test writes pictures of the catalogue to a folder
 * instead of comparing values.
 */
#include "tervane_ui/schematic_studio/pane.hpp"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;
using testing::pump_until;

// Listed paths start with this folder, and section names are relative to it: a file directly
// inside gets the section "", one in castles/keep gets "castles/keep".
constexpr const char* kRoot = "/g/schematics";

// Two calls with the same block and length give files that count as duplicates even when their
// names differ, since the marks follow the blocks. The tests use this both to form groups and to
// avoid them.
Bytes litematic(const std::string& name, const std::string& block, int length) {
  UniversalSchematic schematic(name);
  Region region = Region::try_new(name, {0, 0, 0}, {length, 3, 2}).value();
  // Fills just one row of a region 3 high and 2 deep. With length 12 the card reads "12×1×1 · 12
  // blocks", so the facts measure the blocks placed and not the region's size.
  for (int x = 0; x < length; ++x) region.set_block(x, 0, 0, BlockState(block));
  schematic.add_region(std::move(region));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

// A studio view fed by hand: the listing and the reads its back end would answer.
class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widgets need a running application, so this comes before any test builds a pane.
    testing::test_app();
    // The expectations compare English texts such as "Search schematics".
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
    view = std::make_unique<StudioView>(worker, "game", kRoot, false, StudioHooks{});
  }
  // The language is shared by the whole process, so English must not carry over into the tests
  // that run next.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese, {}); }

  void list(std::vector<std::string> files) { view->event(event::Files{std::move(files)}); }
  // The same event as a good listing, with the error text in place of the files.
  void list_failed(const std::string& text) { view->event(event::Files{std::unexpected(text)}); }

  void read(const std::string& file, const Bytes& bytes) {
    view->event(event::Read{file, FileRead{bytes, FileInfo{"00", bytes.size(), 1}}});
    // Waits for the decode, because facts and marks exist only after it. A failed ASSERT leaves
    // just this helper; the calling test goes on.
    ASSERT_TRUE(pump_until([&] { return view->decoding() == 0; }));
  }

  // A role without a value also becomes an empty string here, so comparing with "" does not tell a
  // missing value from an empty text.
  std::string text_of(const CataloguePane& pane, int row, int role) {
    return pane.model().index(row).data(role).toString().toStdString();
  }

  // Declared before the view, which is built on it, so the view is destroyed first.
  runtime::Worker worker;
  std::unique_ptr<StudioView> view;
};

// The rows follow the sections and not the listing: B and a from the root, then castles/wall, then
// castles/keep/tower, although the tower was listed before the wall.
TEST_F(PaneTest, CardsCarryTheirIdsNamesFactsAndDuplicateMarks) {
  CataloguePane pane(*view);
  list({"/g/schematics/a.litematic", "/g/schematics/B.LITEMATIC", "/g/schematics/castles/keep/tower.litematic",
        "/g/schematics/castles/wall.litematic"});
  read("/g/schematics/a.litematic", litematic("a", "minecraft:stone", 12));
  read("/g/schematics/B.LITEMATIC", litematic("b", "minecraft:stone", 12));
  read("/g/schematics/castles/wall.litematic", litematic("wall", "minecraft:cobblestone", 1));
  const auto& model = pane.model();
  ASSERT_EQ(model.content(), CatalogueModel::Content::Cards);
  ASSERT_EQ(model.rowCount(), 4);
  // The id keeps the path exactly as listed, while the name below drops the extension even when it
  // is in capitals.
  EXPECT_EQ(text_of(pane, 0, CatalogueModel::ElementIdRole), "studio-file-/g/schematics/B.LITEMATIC");
  EXPECT_EQ(text_of(pane, 0, CatalogueModel::NameRole), "B");
  // This 1 is the group's number; the 1 in the tip below counts the other files in the group.
  EXPECT_EQ(text_of(pane, 0, CatalogueModel::DuplicateRole), "≡1");
  EXPECT_EQ(text_of(pane, 1, CatalogueModel::DuplicateRole), "≡1");
  EXPECT_EQ(text_of(pane, 1, CatalogueModel::DuplicateTipRole), "Same blocks as 1 other schematic");
  EXPECT_EQ(text_of(pane, 1, CatalogueModel::FactsRole), "12×1×1 · 12 blocks");
  EXPECT_EQ(text_of(pane, 2, CatalogueModel::FactsRole), "1×1×1 · 1 block");
  // The wall was read, but no other file has its blocks, so it stays without a mark.
  EXPECT_EQ(text_of(pane, 2, CatalogueModel::DuplicateRole), "");
  EXPECT_EQ(text_of(pane, 3, CatalogueModel::FactsRole), "");  // not read yet: no facts line
  std::vector<std::string> folders;
  folders.reserve(model.sections().size());
  for (const auto& section : model.sections()) folders.push_back(section.folder);
  EXPECT_EQ(folders, (std::vector<std::string>{"", "castles", "castles/keep"}));
}

TEST_F(PaneTest, TheBodyFollowsTheListingAndTheSearch) {
  CataloguePane pane(*view);
  pane.resize(1120, 760);
  auto shown = [&] { return pane.model().content(); };
  // Nothing has been listed yet, which is a state of its own and differs from an empty listing.
  EXPECT_EQ(shown(), CatalogueModel::Content::Listing);
  list_failed("permission denied: /g/schematics");
  EXPECT_EQ(shown(), CatalogueModel::Content::Failed);
  list({});
  EXPECT_EQ(shown(), CatalogueModel::Content::Empty);
  list({"/g/schematics/a.litematic", "/g/schematics/b.litematic"});
  // The search field reaches the view only once the event loop has run, so a direct check here
  // could come too early.
  ASSERT_TRUE(pump_until([&] { return view->search_input() != nullptr; }));
  auto* search = pane.findChild<QLineEdit*>("studio-search");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->placeholderText(), "Search schematics");
  search->setText("  zzz ");
  EXPECT_EQ(shown(), CatalogueModel::Content::NoMatch);
  // Spaces around the query and letter case are ignored, and the extension takes part in the
  // match: "b.lit" is found in b.litematic but not in a.litematic.
  search->setText(" B.LIT ");
  EXPECT_EQ(pane.model().rowCount(), 1);
}

TEST_F(PaneTest, TheGridPaintsOnlyTheCardsInView) {
  std::vector<std::string> files;
  files.reserve(3000);
  for (int i = 0; i < 3000; ++i) files.push_back(fmt::format("/g/schematics/f{:04}.litematic", i));
  CataloguePane pane(*view);
  pane.resize(1120, 760);
  list(files);
  pane.show();
  QCoreApplication::processEvents();
  // repaint() paints before it returns, so painted_cards() speaks of this very paint.
  pane.grid().viewport()->repaint();
  EXPECT_GT(pane.grid().painted_cards(), 0);
  // Cards 176 wide fit at most six across 1120 pixels, so 40 leaves room for six full rows and is
  // still far below 3000.
  EXPECT_LT(pane.grid().painted_cards(), 40);
  pane.grid().verticalScrollBar()->setValue(pane.grid().verticalScrollBar()->maximum());
  pane.grid().viewport()->repaint();
  EXPECT_LT(pane.grid().painted_cards(), 40);
  // card_box() counts from the top of the content and row_at() from the top of the viewport, so
  // the scroll value is taken off in between.
  EXPECT_EQ(pane.grid().row_at(pane.grid().card_box(2999).center() -
                               QPoint(0, pane.grid().verticalScrollBar()->value())),
            2999);
}

TEST_F(PaneTest, ADoubleClickOnAnUnselectedCardOpensItThenAsksForTheWindow) {
  std::vector<std::optional<std::string>> asked;
  view->set_on_open_window([&](std::optional<std::string> file) { asked.push_back(std::move(file)); });
  CataloguePane pane(*view);
  pane.resize(1120, 760);
  list({"/g/schematics/a.litematic", "/g/schematics/b.litematic"});
  pane.show();
  QCoreApplication::processEvents();
  // Nothing is scrolled yet, so content and viewport coordinates agree and the box's centre can be
  // clicked as it is.
  const QPoint second = pane.grid().card_box(1).center();
  QTest::mouseDClick(pane.grid().viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(view->opened(), "/g/schematics/b.litematic");
  // Comparing the whole list also proves that a double click asks once, however many mouse events
  // it consists of.
  EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{"/g/schematics/b.litematic"}));
  // The click left the focus on the second card, so Left moves to the first and Return opens that
  // one.
  QTest::keyClick(&pane.grid(), Qt::Key_Left);
  QTest::keyClick(&pane.grid(), Qt::Key_Return);  // keys open, never ask for the window
  EXPECT_EQ(view->opened(), "/g/schematics/a.litematic");
  EXPECT_EQ(asked.size(), 1u);
}

// A picture drawn as the back end sends it: a full frame as PNG bytes.
Bytes frame_png() {
  QImage image(320, 240, QImage::Format_ARGB32);
  image.fill(QColor(90, 140, 70));
  QByteArray png;
  QBuffer buffer(&png);
  // The buffer must be open for writing before save(), which otherwise has nowhere to put the PNG.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {png.begin(), png.end()};
}

// During a scan every read and every picture changes the view: the cards stay where they are
// (the place in the list, the focused card) and only the listing or the search moves them.
TEST_F(PaneTest, ReadsPicturesAndNewDuplicatesChangeTheCardsInPlace) {
  std::vector<std::string> files;
  files.reserve(60);
  // The padded numbers make the order by name equal the order by index, so files[40] is the card
  // in row 40.
  for (int i = 0; i < 60; ++i) files.push_back(fmt::format("/g/schematics/f{:02}.litematic", i));
  CataloguePane pane(*view);
  pane.resize(1120, 400);
  list(files);
  pane.show();
  ASSERT_TRUE(pump_until([&] { return view->search_input() != nullptr; }));
  int resets = 0;
  // Connected after the first listing, so the reset which that listing caused is not counted.
  QObject::connect(&pane.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QScrollBar& bar = *pane.grid().verticalScrollBar();
  // Starts halfway down, because a jump back to the top would go unnoticed from the top. The
  // ASSERT below makes sure there is something to scroll.
  bar.setValue(bar.maximum() / 2);
  const int place = bar.value();
  ASSERT_GT(place, 0);

  read(files[40], litematic("a", "minecraft:stone", 4));
  // Dirt instead of stone keeps this file out of the group that files 40 and 42 form later.
  read(files[41], litematic("b", "minecraft:dirt", 4));
  view->event(event::Thumbnail{frame_png(), files[40]});
  ASSERT_TRUE(pump_until([&] { return view->thumbnails().contains(files[40]); }));
  EXPECT_EQ(text_of(pane, 40, CatalogueModel::FactsRole), "4×1×1 · 4 blocks");
  EXPECT_TRUE(pane.model().index(40).data(CatalogueModel::ThumbnailRole).isValid());
  read(files[42], litematic("a", "minecraft:stone", 4));  // forms a group with the first
  EXPECT_EQ(text_of(pane, 42, CatalogueModel::DuplicateRole), "≡1");
  EXPECT_EQ(text_of(pane, 40, CatalogueModel::DuplicateTipRole), "Same blocks as 1 other schematic");
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(bar.value(), place);

  // Matches f40 to f49, which gives the ten rows below, and f42 moves from row 42 to row 2.
  pane.findChild<QLineEdit*>("studio-search")->setText("f4");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(pane.model().rowCount(), 10);
  EXPECT_EQ(text_of(pane, 2, CatalogueModel::DuplicateRole), "≡1");  // f42's mark follows the new rows
}

// Paint areas of the watched widget.
class PaintAreas : public QObject {
 public:
  using QObject::QObject;
  // In the watched widget's coordinates. Each entry is the rectangle around one paint event's
  // region.
  std::vector<QRect> areas;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->rect());
    // Passes the event on, so the widget still paints itself and its count of painted cards stays
    // true.
    return QObject::eventFilter(watched, event);
  }
};

// A scan changes the view thousands of times: only a card in view that changed is painted again.
TEST_F(PaneTest, AChangeRepaintsOnlyTheCardInViewThatShowsIt) {
  std::vector<std::string> files;
  files.reserve(60);
  for (int i = 0; i < 60; ++i) files.push_back(fmt::format("/g/schematics/f{:02}.litematic", i));
  CataloguePane pane(*view);
  pane.resize(1120, 400);
  list(files);
  pane.show();
  ASSERT_TRUE(pump_until([&] { return view->search_input() != nullptr; }));
  // Lets the first paints finish before the filter is installed; they would otherwise be counted
  // as repaints.
  QCoreApplication::processEvents();
  PaintAreas paints;
  pane.grid().viewport()->installEventFilter(&paints);

  // Sixty cards at six across need ten rows, far more than a pane 400 high can show, so the last
  // card is out of view.
  read(files[59], litematic("far", "minecraft:stone", 4));  // below the view
  view->event(event::Thumbnail{frame_png(), files[59]});
  ASSERT_TRUE(pump_until([&] { return view->thumbnails().contains(files[59]); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(paints.areas.empty());

  read(files[1], litematic("near", "minecraft:dirt", 4));
  QCoreApplication::processEvents();
  // Covers paints during read() as well as those after it, since read() pumps events too. A second
  // repaint for the same change would fail here.
  ASSERT_EQ(paints.areas.size(), 1u);
  // The grid was never scrolled, so the card's content box equals its box in the viewport.
  EXPECT_EQ(paints.areas[0], pane.grid().card_box(1));
  EXPECT_EQ(pane.grid().painted_cards(), 1);
}

// The switcher's rows are built per listing: a read repaints them, a new group marks them.
TEST_F(PaneTest, TheSwitcherRebuildsItsRowsOnlyForAListing) {
  list({"/g/schematics/a.litematic", "/g/schematics/b.litematic", "/g/schematics/c.litematic"});
  SwitcherModel model(*view);
  // The switcher's model is refreshed by hand here, unlike the pane, which follows the view by
  // itself. This first call fills the rows before resets are counted.
  model.refresh();
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  read("/g/schematics/a.litematic", litematic("a", "minecraft:stone", 4));
  model.refresh();
  read("/g/schematics/b.litematic", litematic("b", "minecraft:stone", 4));
  model.refresh();
  EXPECT_EQ(model.index(1).data(SwitcherModel::DuplicateRole).toString().toStdString(), "≡1");
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(model.rebuilds(), 3u);
  // With b gone from the listing, a has no duplicate left, so the new row must lose the mark as
  // well.
  list({"/g/schematics/a.litematic"});
  model.refresh();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(model.index(0).data(SwitcherModel::DuplicateRole).toString().toStdString(), "");
}

// Writes the catalogue's states in both tones when TERVANE_STUDIO_REVIEW names a folder (a
// development aid: the pictures stay out of the repository).
class StudioCatalogueReview : public PaneTest {
 protected:
  // Draws a block seen from a corner as three faces that meet at the centre (160, 120). It spans x
  // from 82 to 238 and y from 30 to 210, which leaves a transparent margin for the card's
  // background to show through.
  static QImage picture(QColor top, QColor side) {
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the margin has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(160, 120);
    const QPolygonF lid({c + QPointF(0, -90), c + QPointF(78, -45), c + QPointF(0, 0), c + QPointF(-78, -45)});
    const QPolygonF left({c + QPointF(-78, -45), c + QPointF(0, 0), c + QPointF(0, 90), c + QPointF(-78, 45)});
    const QPolygonF right({c + QPointF(78, -45), c + QPointF(0, 0), c + QPointF(0, 90), c + QPointF(78, 45)});
    p.setPen(Qt::NoPen);
    p.setBrush(top);
    p.drawPolygon(lid);
    p.setBrush(side);
    p.drawPolygon(left);
    // darker(130) divides the brightness by 1.3, which sets the right face off from the left one.
    p.setBrush(side.darker(130));
    p.drawPolygon(right);
    return image;
  }

  void thumbnail(const std::string& file, QColor top, QColor side) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture(top, side).save(&buffer, "PNG");
    view->event(event::Thumbnail{Bytes(png.begin(), png.end()), file});
    // Without this wait the picture might be missing from the card when the window is captured.
    ASSERT_TRUE(pump_until([&] { return view->thumbnails().contains(file); }));
  }

  // Builds a fresh window and pane on the current view for one capture. The window takes ownership
  // of the pane through its layout, so both are gone on return and the view may be replaced
  // afterwards.
  void shoot(const std::filesystem::path& file) {
    QWidget window;
    window.setObjectName("studio-review");
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* pane = new CataloguePane(*view);
    layout->addWidget(pane);
    window.resize(1120, 760);
    window.show();
    ASSERT_TRUE(pump_until([&] { return view->search_input() != nullptr; }));
    if (!search.empty()) pane->findChild<QLineEdit*>("studio-search")->setText(QString::fromStdString(search));
    QCoreApplication::processEvents();
    // grab() renders the widget into a pixmap, and save() reports false when the file cannot be
    // written, so a bad folder fails here.
    ASSERT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG"));
  }

  // Typed into the search field by shoot(); empty leaves the field alone. It stays set between
  // captures, so it has to be cleared before a state that should show its cards.
  std::string search;
};

TEST_F(StudioCatalogueReview, WritesTheCatalogueInBothTones) {
  const char* folder = std::getenv("TERVANE_STUDIO_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_STUDIO_REVIEW names no folder";
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);
    const std::string suffix = tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png";

    // A new view for each listing keeps files, reads and pictures of the one before out of the
    // capture.
    view = std::make_unique<StudioView>(worker, "game", kRoot, false, StudioHooks{});
    list({"/g/schematics/Oak house.litematic", "/g/schematics/oak house copy.litematic"});
    read("/g/schematics/Oak house.litematic", litematic("Oak house", "minecraft:oak_planks", 12));
    // The same block and length as the first file, so both cards carry a duplicate mark.
    read("/g/schematics/oak house copy.litematic", litematic("copy", "minecraft:oak_planks", 12));
    thumbnail("/g/schematics/Oak house.litematic", QColor(0x7fa35a), QColor(0x8b6a44));
    thumbnail("/g/schematics/oak house copy.litematic", QColor(0x7fa35a), QColor(0x8b6a44));
    view->open_file("/g/schematics/Oak house.litematic");
    shoot(out / ("two" + suffix));

    view = std::make_unique<StudioView>(worker, "game", kRoot, false, StudioHooks{});
    // Covers capitals in an extension, folders inside folders, a name too long for a card, and a
    // name with markup in it.
    std::vector<std::string> files = {"/g/schematics/farm.litematic", "/g/schematics/Bridge.LITEMATIC",
                                      "/g/schematics/castles/keep.litematic", "/g/schematics/castles/gate.litematic",
                                      "/g/schematics/castles/towers/north tower with a very long name.litematic",
                                      "/g/schematics/castles/towers/<b>south tower.litematic"};
    list(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
      // The lengths run from 4 to 9, so no two files have the same blocks and no card is marked.
      read(files[i], litematic("f", i % 2 ? "minecraft:stone" : "minecraft:bricks", static_cast<int>(4 + i)));
      // The file at index 2, castles/keep, stays without a picture to show how such a card looks.
      if (i != 2) thumbnail(files[i], i % 2 ? QColor(0x9a9a9a) : QColor(0xa0524a), QColor(0x6d6d6d));
    }
    shoot(out / ("nested" + suffix));
    // None of the six files contains "moat", so this captures the state without a match on the
    // same view.
    search = "  MOAT ";
    shoot(out / ("nothing" + suffix));
    search.clear();

    view = std::make_unique<StudioView>(worker, "game", kRoot, false, StudioHooks{});
    list_failed("Permission denied (os error 13): /g/schematics");
    shoot(out / ("failed" + suffix));
    kit::use_context(nullptr);
  }
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
