// What a game's page draws, decided from its state: tabs, the play or quit key, the page-actions
// menu's entries and the cover's seed.
#include "tervane_ui/instance_detail/frame.hpp"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/instance_detail/page_widget.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::instance_detail {
namespace {

using tervane_core::game_page::PageRecord;

// A view with a loaded record whose host only notes the intents. Nothing answers them, so a `send`
// leaves the page busy for the rest of the test. `sent` is declared before `view` because the
// view's callback writes into it.
struct Page {
  std::vector<InstanceIntent> sent;
  InstanceDetailView view{"pack", [this](InstanceIntent intent, QWidget*) { sent.push_back(std::move(intent)); }};

  explicit Page(bool installed = true) {
    testing::test_app();
    PageRecord record;
    // Has to equal the id given to the view, since `loaded` ignores a record with another id.
    record.record.id = "pack";
    record.record.name = "Pack";
    record.record.game_version = "1.21.4";
    record.record.loader = tervane_core::instances::Loader::Fabric;
    record.record.installed = installed;
    view.loaded(record);
  }
};

// The pointer leads into `model.menu`, so it is valid only while that model lives unchanged; null
// means the entry is not in the menu.
const MenuEntry* entry(const PageModel& model, std::string_view id) {
  for (const MenuEntry& e : model.menu) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Seven tabs become eight, and the plug-in label takes index 4. History, index 4 among the fixed
// tabs, is therefore highlighted at 5.
TEST(PageModel, TabsGainPluginsFifthWhenTheGameHasPluginTabs) {
  Page page;
  EXPECT_EQ(PageModel::of(page.view).tabs.size(), 7u);
  page.view.plugin_tabs_arrived({{"map", {}}}, nullptr);
  page.view.select_tab(static_cast<std::size_t>(Tab::History));
  const PageModel model = PageModel::of(page.view);
  ASSERT_EQ(model.tabs.size(), 8u);
  EXPECT_EQ(model.tabs[4], "settings-tab-plugins");
  EXPECT_EQ(model.highlighted, 5u);
}

// Without plug-ins, position 9 is clamped to the last tab. With them, 5 to 7 shift down by one,
// while 3 stays as it is and 4 opens the pane.
TEST(PageModel, ShownPositionsMapBackToTabsAndThePluginPane) {
  Page page;
  struct Case {
    bool plugins;
    std::size_t position;
    Tab tab;
    bool pane;
  };
  // The cases share one page and their order matters: opening the pane leaves `tab()` alone, so
  // the last case still sees Screenshots from the case before it.
  for (const Case& c : std::vector<Case>{{false, 4, Tab::History, false},
                                         {false, 9, Tab::Settings, false},
                                         {true, 5, Tab::History, false},
                                         {true, 6, Tab::Diagnostics, false},
                                         {true, 7, Tab::Settings, false},
                                         {true, 3, Tab::Screenshots, false},
                                         {true, 4, Tab::Screenshots, true}}) {
    page.view.plugin_tabs_arrived(c.plugins ? std::vector<PluginTab>{{"map", {}}, {"studio", {}}} : std::vector<PluginTab>{},
                                  nullptr);
    page.view.open_shown(c.position, nullptr);
    EXPECT_EQ(page.view.tab(), c.tab) << c.position;
    EXPECT_EQ(page.view.open_plugin_tab().has_value(), c.pane) << c.position;
  }
  // The plug-in position keeps the open plug-in tab while it is still offered.
  page.view.open_plugin("studio", nullptr);
  page.view.open_shown(4, nullptr);
  EXPECT_EQ(page.view.open_plugin_tab(), "studio");
  // With "studio" no longer offered, position 4 falls back to the first tab of the new list,
  // "map".
  page.view.plugin_tabs_arrived({{"map", {}}}, nullptr);
  page.view.open_shown(4, nullptr);
  EXPECT_EQ(page.view.open_plugin_tab(), "map");
}

TEST(PageModel, MenuFollowsInstallationBusyAndRunning) {
  struct Case {
    const char* name;
    bool installed, busy, running;
    std::string_view first;
    std::vector<std::string_view> enabled, disabled;
    std::string_view primary;
    bool primary_enabled;
  };
  // The busy case looks up "common-reveal-linux", so the table holds only where
  // `platform::reveal_label_id` gives that id.
  const std::vector<Case> cases = {
      {"never installed", false, false, false, "instance-install-files",
       {"instance-install-files", "library-menu-make-current", "instance-backup-game"},
       {"instance-repair-files"}, "instance-play", true},
      {"installed", true, false, false, "library-menu-make-current",
       {"instance-repair-files", "instance-backup-game", "instance-delete-game"}, {}, "instance-play", true},
      {"busy", false, true, false, "instance-install-files",
       {"library-menu-make-current", "common-reveal-linux", "library-menu-export"},
       {"instance-install-files", "instance-create-snapshot", "instance-copy-game", "instance-delete-game"},
       "instance-play", false},
      {"running and busy", true, true, true, "library-menu-make-current", {"library-menu-make-current"},
       {"instance-repair-files", "instance-backup-game"}, "instance-stop", true},
  };
  for (const Case& c : cases) {
    Page page(c.installed);
    page.view.set_running(c.running);
    // Any accepted `send` would do here: the page turns busy, and the recording host reports no
    // outcome that would end it.
    if (c.busy) page.view.send(intent::RepairFiles{}, nullptr);
    const PageModel model = PageModel::of(page.view);
    ASSERT_FALSE(model.menu.empty()) << c.name;
    // The install entry leads the menu only for a game that is not installed; otherwise making it
    // current comes first.
    EXPECT_EQ(model.menu.front().id, c.first) << c.name;
    for (auto id : c.enabled) EXPECT_TRUE(entry(model, id) && entry(model, id)->enabled) << c.name << " " << id;
    // A disabled entry must still be present, so one missing from the menu fails this check too.
    for (auto id : c.disabled) EXPECT_TRUE(entry(model, id) && !entry(model, id)->enabled) << c.name << " " << id;
    ASSERT_TRUE(model.primary) << c.name;
    EXPECT_EQ(model.primary->id, c.primary) << c.name;
    EXPECT_EQ(model.primary->enabled, c.primary_enabled) << c.name;
  }
}

TEST(PageModel, HeaderWithAndWithoutRecord) {
  testing::test_app();
  // An empty host is allowed, as `ask` and `send` test it before calling.
  InstanceDetailView bare("", {});
  PageModel empty = PageModel::of(bare);
  EXPECT_FALSE(empty.seed);
  EXPECT_FALSE(empty.primary);
  EXPECT_TRUE(empty.menu.empty());
  EXPECT_EQ(empty.body, Body::Loading);

  Page page;
  const PageModel model = PageModel::of(page.view);
  EXPECT_EQ(model.title, "Pack");
  EXPECT_EQ(model.subtitle, "1.21.4 \u00B7 Fabric");
  EXPECT_EQ(model.seed, cover_seed("pack"));
}

// The header's Edit key is the way to the rename editor: drawn with a record, idle while the
// page is busy, and a click opens the editor.
TEST(PageHeader, TheEditKeyOpensTheRenameEditor) {
  testing::test_app();
  InstanceDetailView bare("", {});
  EXPECT_FALSE(PageModel::of(bare).rename_enabled);

  // Declared before the window, so at the end of the test the window goes first and the view
  // outlives what was drawn from it.
  Page page;
  QWidget window;
  window.resize(1120, 800);
  new kit::OverlayRoot(&window);
  auto* widget = new InstanceDetailPage(page.view, nullptr, &window);
  widget->resize(window.size());
  window.show();
  widget->refresh();
  QCoreApplication::processEvents();
  auto* edit = widget->findChild<key::KeyButton*>("instance-rename");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->spec().is_disabled);
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(page.view.editor().open, settings::editors::EditorKind::Rename);
  // The input starts with the record's name, which `open_editor` copies in.
  EXPECT_EQ(page.view.editor().rename, "Pack");
  page.view.close_editor();

  // Makes the page busy; the refresh below then has to draw the key disabled.
  page.view.send(intent::RepairFiles{}, nullptr);
  widget->refresh();
  QCoreApplication::processEvents();
  // `processEvents` alone does not carry out deferred deletions here, and `findChild` could return
  // the old, still enabled key.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the header drawn before
  edit = widget->findChild<key::KeyButton*>("instance-rename");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->spec().is_disabled);
}

// The overview's values sit at the right of their rows: none reaches the scroll bar's edge.
TEST(PageHeader, OverviewValuesKeepClearOfTheScrollBar) {
  testing::test_app();
  Page page;
  QWidget window;
  window.resize(1080, 720);
  new kit::OverlayRoot(&window);
  auto* widget = new InstanceDetailPage(page.view, nullptr, &window);
  widget->resize(window.size());
  window.show();
  widget->refresh();
  QCoreApplication::processEvents();
  auto* scroll = widget->findChild<QScrollArea*>("live-instance-scroll");
  ASSERT_NE(scroll, nullptr);
  QWidget* viewport = scroll->viewport();
  // The page's column fills the viewport; what it holds keeps a gap on the right.
  auto* column = scroll->widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(column, nullptr);
  int rows = 0;
  // Looks through all descendants, not only direct children, so a value nested deep in a row is
  // measured as well.
  for (QWidget* part : column->findChildren<QWidget*>()) {
    if (!part->isVisibleTo(viewport)) continue;
    ++rows;
    // The right edge is mapped into the viewport's coordinates to be comparable with its width: in
    // a viewport 1000 wide, a part may end at 992 at most.
    const int right = part->mapTo(viewport, QPoint(part->width(), 0)).x();
    EXPECT_LE(right, viewport->width() - 8) << part->objectName().toStdString();
  }
  // Without a visible part the loop would check nothing and the test would pass emptily.
  EXPECT_GT(rows, 0);
}

TEST(CoverSeed, IsFnv1aOfTheIdWithItsVariant) {
  static_assert(cover_seed("") == 2166136261u);
  // 2166136261 / 7 is 309448037 in whole numbers, and that leaves 1 when divided by 4.
  EXPECT_EQ(cover_variant(cover_seed("")), 1u);
  EXPECT_EQ(cover_seed("a"), 0xE40C292Cu);  // the published FNV-1a value of "a"
}

TEST(BeforeDrawing, FirstFrameWithRecordAsksOnceAndDeferredWaitsForTheRecord) {
  testing::test_app();
  std::vector<InstanceIntent> sent;
  InstanceDetailView view("pack", [&](InstanceIntent intent, QWidget*) { sent.push_back(std::move(intent)); });
  view.set_pending(intent::AskDeleteGame{});
  // No record yet: the deferred delete stays in the view, and no section is asked for.
  EXPECT_FALSE(before_drawing(view, nullptr));
  EXPECT_TRUE(sent.empty());

  PageRecord record;
  record.record.id = "pack";
  view.loaded(record);
  auto deferred = before_drawing(view, nullptr);
  ASSERT_TRUE(deferred);
  EXPECT_TRUE(std::holds_alternative<intent::AskDeleteGame>(*deferred));
  // `loaded` also marks Java stale, but that adds no fifth request because Java was not answered
  // before.
  ASSERT_EQ(sent.size(), 4u);  // plug-in tabs, problems, size, history
  EXPECT_TRUE(std::holds_alternative<intent::PluginTabs>(sent[0]));
  EXPECT_EQ(view.loading(), (std::vector{Section::Problems, Section::Size, Section::History}));
  EXPECT_FALSE(before_drawing(view, nullptr));
  EXPECT_EQ(sent.size(), 4u);

  // Changed plug-ins: a disabled one's tab goes now, and the next draw asks for the tabs once.
  view.plugin_tabs_arrived({{"map", {}}, {"studio", {}}}, nullptr);
  view.open_plugin("studio", nullptr);
  // Drops the recorded requests, among them the `PluginView` that `open_plugin` just sent, so that
  // the count below covers the drawings only.
  sent.clear();
  // Only "map" stays enabled, which closes the open "studio" tab; with no tab open, the plug-in
  // view is not marked stale.
  view.plugins_changed({"map"});
  EXPECT_EQ(view.plugin_tabs(), (std::vector<PluginTab>{{"map", {}}}));
  EXPECT_FALSE(view.open_plugin_tab());
  EXPECT_FALSE(before_drawing(view, nullptr));
  EXPECT_FALSE(before_drawing(view, nullptr));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<intent::PluginTabs>(sent[0]));
}

}  // namespace
}  // namespace tervane_ui::instance_detail
