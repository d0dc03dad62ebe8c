/*
 * Drives a WardrobeView over a working Wardrobe with mouse clicks, menu handlers, drops and
 * resizes, and checks the actions, trials and visible widgets that follow. The request callback
 * only records each action in `sent_`, so a change stays in flight until the test itself calls
 * finished, partially_finished or confirmed in the page's place. make() has to run before anything
 * else in a test, since it fills the library, builds the view and shows the host that the lookups
 * go through.
 */
#include "tervane_ui/wardrobe/render.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/skin_view/test_background.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::wardrobe {
namespace render_test {

using skin_view::testing::ManualBackground;
using skin_view::testing::test_picture;
using tervane_core::appearance::skin::MojangSkin;

// Answers inside the open call itself, so a click on the add tile has its whole effect before the
// click returns. An empty `answer` stands for a cancelled picker; `opened` tells a refused click
// (count unchanged) from a cancelled one (count up, nothing sent).
class CountingPanels final : public platform::FilePanels {
 public:
  std::vector<std::filesystem::path> answer;
  int opened = 0;
  void open(const platform::OpenOptions&, std::function<void(std::vector<std::filesystem::path>)> done) override {
    ++opened;
    done(answer);
  }
  void save(const std::filesystem::path&, const std::string&,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    done(std::nullopt);
  }
};

// What a person reads in a tooltip: Qt draws a text that looks like markup as markup.
QString read_in_tooltip(const QString& tip) {
  // Plain text skips the document, because setHtml would collapse its spaces and line breaks. Raw
  // `<b>Knight</b>` comes back as `Knight`, while an escaped version comes back with its tags
  // readable.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

LibrarySkin skin(const std::string& id) {
  return {.id = id, .name = "Skin " + id, .model = {}, .source = {}, .cape = {}};
}

// One active wide skin and no capes. Passing another `skin_id` makes a later profile read differ
// from the one that was listed.
MojangProfile profile_wearing(const std::string& skin_id = "s") {
  return {.id = "p",
          .name = "Kai",
          .skins = {MojangSkin{.id = skin_id, .url = "u", .state = "ACTIVE", .variant = SkinModel::Wide}},
          .capes = {}};
}

std::vector<std::string> labels(const std::vector<kit::MenuEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) out.push_back(entry.label);
  return out;
}

class WardrobeViewTest : public ::testing::Test {
 protected:
  void SetUp() override { tervane_ui::testing::test_app(); }

  // The returned wardrobe stays owned by the fixture. With an offline dialog the form is embedded
  // before the view is built, so that open_editor() leads to the form.
  Wardrobe& make(bool online, std::vector<LibrarySkin> library, QWidget* offline_dialog = nullptr) {
    wardrobe_ = std::make_unique<Wardrobe>(
        online, [this](WardrobeAction action, QWidget*) { sent_.push_back(std::move(action)); }, &viewer_,
        background_.executor());
    // Built before `library` is moved into listed() below, as the loop still reads its ids and
    // models.
    std::vector<std::pair<std::string, AccountLook>> looks;
    looks.reserve(library.size());
    std::uint8_t seed = 0;
    for (const auto& entry : library) {
      looks.emplace_back(entry.id,
                         AccountLook{.skin = test_picture(64, 64, seed++), .cape = std::nullopt, .model = entry.model});
    }
    wardrobe_->listed(std::move(library), std::nullopt, std::nullopt);
    wardrobe_->update_pictures(std::move(looks), std::nullopt);
    if (offline_dialog != nullptr) wardrobe_->embed_offline_form();
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    view_ = new WardrobeView(*wardrobe_, nullptr, offline_dialog, panels_);
    layout->addWidget(view_);
    // Wider than the 968 px limit, so tests start from a window with room for both columns.
    host_->resize(1200, 900);
    host_->show();
    return *wardrobe_;
  }
  // Searches all descendants by object name, hidden ones included, which lets a test ask about a
  // key that is not on show. Null when no key has the name.
  key::KeyButton* key(const char* id) const { return view_->findChild<key::KeyButton*>(QString::fromLatin1(id)); }
  static void click(QWidget* widget) {
    // A fatal assertion leaves only this helper; the calling test goes on after it.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  // Members are destroyed in reverse order: the host goes first and takes the view with it, then
  // the wardrobe, and only then the panels, the viewer and the task queues that both refer to.
  // Keep `wardrobe_` and `host_` after them.
  ManualBackground background_;
  ManualBackground viewer_background_;
  skin_view::SkinViewer viewer_{viewer_background_.executor()};
  CountingPanels panels_;
  std::vector<WardrobeAction> sent_;
  std::unique_ptr<Wardrobe> wardrobe_;
  std::unique_ptr<QWidget> host_;
  WardrobeView* view_ = nullptr;
};

TEST_F(WardrobeViewTest, TileMenusMoveOnlyWhereThereIsRoomAndClicksStartSwitchAndEndTrials) {
  Wardrobe& wardrobe = make(false, {skin("a"), skin("b"), skin("c")});
  const std::string up(i18n::text("wardrobe-up"));
  const std::string down(i18n::text("wardrobe-down"));
  const struct {
    std::size_t index;
    bool up;
    bool down;
  } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
  for (const auto& c : cases) {
    // A move without room is left out, not disabled, so the entries after it shift: for the first
    // skin, Move down is at index 0.
    const auto names = labels(skin_menu(wardrobe_.get(), c.index, host_.get()));
    EXPECT_EQ(std::ranges::count(names, up), c.up ? 1 : 0) << c.index;
    EXPECT_EQ(std::ranges::count(names, down), c.down ? 1 : 0) << c.index;
    EXPECT_EQ(names.back(), i18n::text("common-remove"));
  }
  // Move down on the first skin swaps it with the second.
  (*skin_menu(wardrobe_.get(), 0, host_.get()).front().handler)();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], WardrobeAction(action::Reorder{.ids = {"b", "a", "c"}}));
  // Clears the busy state that the Reorder started, since the callback merely recorded it.
  wardrobe.finished(sent_[0], std::nullopt);

  // A click on another tile switches the trial directly; only a click on the skin already on trial
  // ends it, and the strip then offers Edit again.
  click(view_->tile("a"));
  EXPECT_EQ(wardrobe.trial(), "a");
  EXPECT_TRUE(key("wardrobe-trial-cancel")->isVisibleTo(view_));
  click(view_->tile("b"));
  EXPECT_EQ(wardrobe.trial(), "b");
  click(view_->tile("b"));
  EXPECT_FALSE(wardrobe.trial());
  EXPECT_TRUE(key("wardrobe-edit")->isVisibleTo(view_));

  // A new listing moves the kept tiles and drops the one that left.
  QWidget* tile_b = view_->tile("b");
  wardrobe.listed(std::vector{skin("c"), skin("b")}, std::nullopt, std::nullopt);
  EXPECT_EQ(view_->tile("b"), tile_b);
  EXPECT_EQ(view_->tile("a"), nullptr);
  // The new positions are settled only once pending layout events have run. The order is now c, b,
  // so c must stand to the left.
  QApplication::processEvents();
  EXPECT_LT(view_->tile("c")->mapTo(view_, QPoint()).x(), tile_b->mapTo(view_, QPoint()).x());
}

TEST_F(WardrobeViewTest, WhileBusyAddingDroppingMovingAndRemovingDoNothingWhileEditAndTrialsWork) {
  Wardrobe& wardrobe = make(false, {skin("a"), skin("b")});
  // Left unfinished until further down, so everything up to there runs while busy. Its own record
  // is cleared, which leaves `sent_` to show only what slips through.
  wardrobe.request(action::Rename{.id = "a", .name = "x"}, nullptr);
  ASSERT_TRUE(wardrobe.busy());
  sent_.clear();
  click(view_->findChild<QWidget*>(QStringLiteral("wardrobe-import")));
  EXPECT_EQ(panels_.opened, 0);
  view_->drop({"/tmp/one.png"});
  // For the first skin this leaves Move down and Remove, the two entries the wardrobe has to
  // refuse.
  for (const auto& entry : skin_menu(wardrobe_.get(), 0, host_.get())) {
    if (entry.label != i18n::text("wardrobe-edit-skin") && entry.label != i18n::text("wardrobe-rename")) {
      (*entry.handler)();
    }
  }
  EXPECT_TRUE(sent_.empty());
  click(view_->tile("b"));
  EXPECT_EQ(wardrobe.trial(), "b");
  (*skin_menu(wardrobe_.get(), 0, host_.get())[2].handler)();  // Edit… on "a"
  // Without Move up the entries are Move down 0, Rename… 1, Edit… 2, Remove 3. Editing a skin also
  // tries it on, so the trial passes from b to a.
  EXPECT_EQ(wardrobe.trial(), "a");
  ASSERT_TRUE(wardrobe.editor());
  EXPECT_EQ(wardrobe.editor().value().skin, "a");

  // Free again: a picked file and a drop of two each make one import.
  wardrobe.finished(action::Rename{.id = "a", .name = "x"}, std::nullopt);
  // The editor takes the library's place, so it has to close before the add tile can be clicked.
  wardrobe.close_editor();
  click(view_->findChild<QWidget*>(QStringLiteral("wardrobe-import")));  // cancelled
  EXPECT_EQ(panels_.opened, 1);
  EXPECT_TRUE(sent_.empty());
  panels_.answer = {"/tmp/picked.png"};
  click(view_->findChild<QWidget*>(QStringLiteral("wardrobe-import")));
  EXPECT_EQ(panels_.opened, 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], WardrobeAction(action::Import{.paths = {"/tmp/picked.png"}}));
  // Without this the drop below would be refused as busy.
  wardrobe.finished(sent_[0], std::nullopt);
  view_->drop({"/tmp/one.png", "/tmp/two.png"});
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1], WardrobeAction(action::Import{.paths = {"/tmp/one.png", "/tmp/two.png"}}));
}

TEST_F(WardrobeViewTest, WithoutAProfileOnlyRefreshStaysEnabledAndARetryShowsUntilTheEditorOpens) {
  // An online account listed without a profile, so actions that change the profile have nothing to
  // work on yet.
  Wardrobe& wardrobe = make(true, {skin("a")});
  EXPECT_TRUE(key("wardrobe-edit")->spec().is_disabled);
  const auto entries = look_menu(wardrobe_.get(), host_.get());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].disabled);
  EXPECT_TRUE(entries[1].disabled);
  EXPECT_FALSE(entries[2].disabled);
  // A trial touches only the preview and starts without a profile; wearing the skin would change
  // the profile, so that key stays disabled.
  click(view_->tile("a"));
  EXPECT_TRUE(key("wardrobe-wear")->spec().is_disabled);

  wardrobe.listed(std::vector{skin("a")}, profile_wearing(), std::nullopt);
  EXPECT_FALSE(key("wardrobe-wear")->spec().is_disabled);
  for (const auto& entry : look_menu(wardrobe_.get(), host_.get())) EXPECT_FALSE(entry.disabled) << entry.label;
  key("wardrobe-wear")->spec().click();
  ASSERT_EQ(sent_.size(), 1u);
  // The skin went through and the cape did not: Cape `c` is kept for a retry while the Wear itself
  // still waits for a profile read.
  wardrobe.partially_finished(sent_[0], action::Cape{.id = "c"}, Failure{"cape refused", "HTTP 400"});
  EXPECT_TRUE(key("wardrobe-retry-cape")->isVisibleTo(view_));
  QWidget* pending = view_->findChild<QWidget*>(QStringLiteral("wardrobe-pending"));
  ASSERT_NE(pending, nullptr);
  EXPECT_TRUE(pending->isVisibleTo(view_));
  for (const auto& entry : look_menu(wardrobe_.get(), host_.get())) {
    EXPECT_EQ(entry.disabled, true) << entry.label;  // busy until the confirmation
  }
  // The read settles the skin and ends the waiting, but the refused cape is still open, so its
  // retry stays.
  wardrobe.confirmed(profile_wearing("s2"), Wears::Yes);
  EXPECT_FALSE(pending->isVisibleTo(view_));
  EXPECT_TRUE(key("wardrobe-retry-cape")->isVisibleTo(view_));
  wardrobe.open_editor();
  EXPECT_FALSE(key("wardrobe-retry-cape")->isVisibleTo(view_));
}

TEST_F(WardrobeViewTest, TheColumnsStandSideBySideFrom968PixelsOfWindowWidth) {
  make(false, {skin("a")});
  // Judged by real positions in the host and not by columns() alone: the library must be right of
  // the preview at the same height.
  const auto side_by_side = [&](int width) {
    host_->resize(width, 800);
    QApplication::processEvents();
    const QPoint preview = view_->findChild<QWidget*>(QStringLiteral("wardrobe-preview"))->mapTo(host_.get(), QPoint());
    const QPoint library =
        view_->findChild<QWidget*>(QStringLiteral("wardrobe-library-column"))->mapTo(host_.get(), QPoint());
    return library.x() > preview.x() && library.y() == preview.y();
  };
  // Goes from one pixel below the limit to the limit and back, so the columns are both joined and
  // split again.
  EXPECT_FALSE(side_by_side(967));
  EXPECT_FALSE(view_->columns());
  EXPECT_TRUE(side_by_side(968));
  EXPECT_NE(view_->findChild<QWidget*>(QStringLiteral("account-wardrobe-scroll")), nullptr);
  EXPECT_FALSE(side_by_side(967));
}

TEST_F(WardrobeViewTest, TheOfflineFormRefusesDropsAndEscapeClosesItWithTheTrial) {
  auto* form = new QWidget;
  auto* input = new QLineEdit(form);
  Wardrobe& wardrobe = make(false, {skin("a")}, form);
  // A line edit accepts drops by default and would take a file dropped on it; with that switched
  // off, the drop passes up to the view.
  EXPECT_FALSE(input->acceptDrops());
  EXPECT_TRUE(view_->acceptDrops());
  wardrobe.open_editor();
  ASSERT_TRUE(wardrobe.offline_form());
  EXPECT_TRUE(view_->findChild<QWidget*>(QStringLiteral("wardrobe-offline"))->isVisibleTo(view_));
  EXPECT_FALSE(key("wardrobe-edit")->isVisibleTo(view_));
  wardrobe.try_on("a");
  // Sent to the field inside the form, not to the view, so the key has to be caught while a nested
  // widget has it.
  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_FALSE(wardrobe.offline_form());
  EXPECT_FALSE(wardrobe.trial());
  EXPECT_TRUE(key("wardrobe-edit")->isVisibleTo(view_));
}

// Skin names are typed by the player or taken from a file's name: shown as written.
TEST_F(WardrobeViewTest, ASkinNameThatLooksLikeMarkupIsShownAsWritten) {
  LibrarySkin odd = skin("a");
  odd.name = "<b>Knight</b>";
  make(false, {odd});
  auto* entry = view_->findChild<QWidget*>(QStringLiteral("wardrobe-entry-a"));
  ASSERT_NE(entry, nullptr);
  const auto labels = entry->findChildren<QLabel*>();
  const auto name = std::ranges::find_if(labels, [](const QLabel* label) { return !label->toolTip().isEmpty(); });
  ASSERT_NE(name, labels.end()) << "the name label carries the whole name as its tooltip";
  // The label can be told to show plain text, but a tooltip has no such setting, so its text must
  // be escaped to read as `<b>Knight</b>`.
  EXPECT_EQ((*name)->textFormat(), Qt::PlainText);
  EXPECT_EQ(read_in_tooltip((*name)->toolTip()).toStdString(), odd.name);
}

}  // namespace render_test
}  // namespace tervane_ui::wardrobe
