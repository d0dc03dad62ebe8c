// The worlds, servers, screenshots and history tabs of a game's page, driven through the page's
// state and its drawn widgets, in English: ordering and search, drops, the keys of running and
// old games, pings and icons, the server editor, the tile grid, the viewer and snapshot rows.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QRegularExpression>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/instance_detail/panels/servers.hpp"
#include "tervane_ui/instance_detail/panels/worlds.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail::panels {
namespace {

using tervane_core::worlds::ScreenshotInfo;
using tervane_core::worlds::WorldInfo;
using tervane_core::worlds::multiplayer::ServerEntry;
using tervane_core::worlds::multiplayer::ServerStatus;

// An empty played time stands for a world that was never played; the fields not set here keep
// their defaults.
WorldInfo tabs_world(std::string folder, std::string name, std::optional<std::int64_t> played) {
  WorldInfo world;
  world.folder = std::move(folder);
  world.name = std::move(name);
  world.last_played = played;
  return world;
}

// Worlds are told apart by folder in the checks, since some names differ only in case.
std::vector<std::string> tabs_folders(const std::vector<const WorldInfo*>& shown) {
  std::vector<std::string> out;
  for (const auto* world : shown) out.push_back(world->folder);
  return out;
}

TEST(WorldOrder, SortsStablyAndSearchesNamesAndFolders) {
  // b was played last, at 9. a and c tie at 5 and keep their list order, and the world without a
  // time goes to the end although it is first in the list.
  const std::vector<WorldInfo> played = {tabs_world("never", "never", std::nullopt), tabs_world("a", "a", 5),
                                         tabs_world("b", "b", 9), tabs_world("c", "c", 5)};
  EXPECT_EQ(tabs_folders(worlds::ordered_worlds(played, "", worlds::WorldSort::LastPlayed)),
            (std::vector<std::string>{"b", "a", "c", "never"}));
  // Case is ignored, so Beta sorts after alpha, and Zebra and zebra count as equal. Folder 2
  // stands before folder 4 in the list and has to stay there.
  const std::vector<WorldInfo> named = {tabs_world("1", "zeta", 1), tabs_world("2", "Zebra", 1),
                                        tabs_world("3", "alpha", 1), tabs_world("4", "zebra", 1),
                                        tabs_world("5", "Beta", 1)};
  EXPECT_EQ(tabs_folders(worlds::ordered_worlds(named, "", worlds::WorldSort::Name)),
            (std::vector<std::string>{"3", "5", "2", "4", "1"}));
  const std::vector<WorldInfo> searched = {tabs_world("sb", "Skyblock", 1), tabs_world("sky-test", "Test", 2),
                                           tabs_world("other", "Other", 3)};
  // The search text is trimmed and its case ignored. It matches Skyblock by name and sky-test by
  // folder, and the matches are still sorted by time, 2 before 1.
  EXPECT_EQ(tabs_folders(worlds::ordered_worlds(searched, " SKY ", worlds::WorldSort::LastPlayed)),
            (std::vector<std::string>{"sky-test", "sb"}));
  EXPECT_TRUE(worlds::ordered_worlds(searched, "nether", worlds::WorldSort::Name).empty());
}

TEST(WorldOrder, DropsImportTheFirstZipWhateverItsCase) {
  using Paths = std::vector<std::filesystem::path>;
  struct Case {
    Paths paths;
    worlds::Drop drop;
  };
  // A message goes with the import only when other dropped files are left behind, so a single
  // archive imports silently. In the last row neither path counts as a zip: one ends in .gz, and
  // the other is merely named zip and has no extension.
  const std::vector<Case> cases = {
      {{"/d/a.zip", "/d/b.png", "/d/c.ZIP"}, {.import = "/d/a.zip", .told = "instance-world-drop-one"}},
      {{"/d/c.ZIP"}, {.import = "/d/c.ZIP", .told = std::nullopt}},
      {{"/d/b.png"}, {.import = std::nullopt, .told = "instance-world-drop-unsupported"}},
      {{"/d/world.tar.gz", "/d/zip"}, {.import = std::nullopt, .told = "instance-world-drop-unsupported"}},
  };
  for (const auto& c : cases) EXPECT_EQ(worlds::dropped_archive(c.paths), c.drop) << c.paths.front();
}

TEST(ServerRules, PingsEachAddressOnceAndAtMostThirtyTwo) {
  std::vector<ServerEntry> list;
  // Forty different addresses go past the limit of 32, so the last one taken is number 31, counted
  // from 0.
  for (int i = 0; i < 40; ++i) list.push_back({.name = "s", .ip = "host" + std::to_string(i), .icon = {}, .accept_textures = {}});
  const auto pinged = servers::ping_addresses(list);
  ASSERT_EQ(pinged.size(), 32u);
  EXPECT_EQ(pinged.back(), "host31");
  const std::vector<ServerEntry> twice = {{.name = "a", .ip = "same", .icon = {}, .accept_textures = {}},
                                          {.name = "b", .ip = "same", .icon = {}, .accept_textures = {}}};
  EXPECT_EQ(servers::ping_addresses(twice), std::vector<std::string>{"same"});

  // A single row is first and last at once, so it can move neither up nor down.
  EXPECT_EQ(servers::server_keys(0, 1, {}), (servers::ServerKeys{.enter = true, .remove = true, .up = false, .down = false}));
  // Row 1 of 3 could move both ways, but a running game turns all its keys off, which equals a
  // default ServerKeys.
  EXPECT_EQ(servers::server_keys(1, 3, {.busy = false, .running = true, .old_version = false}),
            (servers::ServerKeys{}));
  // The last of three rows can only move up. An old game version takes away entering but leaves
  // removing and moving.
  EXPECT_EQ(servers::server_keys(2, 3, {.busy = false, .running = false, .old_version = true}),
            (servers::ServerKeys{.enter = false, .remove = true, .up = true, .down = false, .old_version = true}));
}

// Drives a real page without a host. What the page sends is collected in sent_, the tests play the
// host by handing answers to page_, and draw builds a tab's body from the page's present state. A
// change to the page therefore shows in the widgets only after another draw.
class GameTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::apply_language(i18n::Language::English);
    // Posted toasts are shared by the whole process, so the queue is emptied before and after each
    // test; otherwise a test could read the message of an earlier one.
    toast::posted().take_all();
    window_.resize(1200, 800);
    new kit::OverlayRoot(&window_, &timers_);
  }
  void TearDown() override {
    toast::posted().take_all();
    i18n::apply_language(i18n::Language::SimplifiedChinese);
  }

  // The id matches the one page_ is built with. Calling this again gives the same page another
  // game version.
  void give_record(std::string version) {
    tervane_core::game_page::PageRecord record;
    record.record.id = "pack";
    record.record.game_version = std::move(version);
    page_.loaded(record);
  }
  // Copies out the intents of one type in the order they were sent. They add up over the whole
  // test unless sent_ is cleared, so later counts include earlier sends.
  template <class I>
  std::vector<I> sent() const {
    std::vector<I> out;
    for (const auto& intent : sent_) {
      if (const auto* one = std::get_if<I>(&intent)) out.push_back(*one);
    }
    return out;
  }
  // The tab as drawn now, owned by the test's window.
  QWidget* draw(QWidget* (*body)(InstanceDetailView&, QWidget*, const kit::KitColors&)) {
    // The new body is built first and then the old one is deleted, so key and label pointers from
    // an earlier draw are dead after this call.
    drawn_.reset(body(page_, &window_, kit::body()));
    return drawn_.get();
  }
  // Gives null when the tab has no key with that name; tests use this to check that a key is
  // absent.
  key::KeyButton* key(const QString& id) const { return drawn_->findChild<key::KeyButton*>(id); }
  std::vector<QString> texts() const {
    std::vector<QString> out;
    for (auto* label : drawn_->findChildren<QLabel*>()) out.push_back(label->text());
    return out;
  }
  // Compares whole label texts, so an id whose message is only part of a longer label is not
  // found.
  bool shows(std::string_view id) const {
    const auto all = texts();
    return std::ranges::find(all, QString::fromUtf8(i18n::text(id))) != all.end();
  }

  // The order of these members matters. The application has to exist before window_ is built, and
  // members are destroyed in reverse, so drawn_ deletes its body while window_ is still alive.
  QApplication& app_ = testing::test_app();
  runtime::ManualTimers timers_;
  QWidget window_;
  std::unique_ptr<QWidget> drawn_;
  std::vector<InstanceIntent> sent_;
  // The callback writes to sent_, which is declared first so that it outlives the page.
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(GameTabs, RunningGameLocksItsWorldAndOldVersionsCannotEnter) {
  give_record("1.20.1");
  auto playing = tabs_world("A", "A", 30);
  // The lock of A was touched at 2000, after the 1000 given to game_output below, and the lock of
  // B at 500, before it. That is why only A is expected to count as the world being played.
  playing.lock_touched_ms = 2000;
  auto other = tabs_world("B", "B", 20);
  other.lock_touched_ms = 500;
  auto damaged = tabs_world("C", "C", 10);
  damaged.unreadable = true;
  page_.arrived(arrived::Worlds{std::vector<WorldInfo>{playing, other, damaged}});
  page_.open_tab(static_cast<std::size_t>(Tab::Worlds), nullptr);

  draw(&worlds_body);
  EXPECT_FALSE(key("world-play-0")->spec().is_disabled);
  EXPECT_TRUE(key("world-play-2")->spec().is_disabled);  // damaged
  // A damaged world cannot be played but can still be deleted.
  EXPECT_FALSE(key("world-delete-2")->spec().is_disabled);
  EXPECT_TRUE(shows("instance-worlds-help"));

  page_.game_output({}, 1000);
  page_.set_running(true);
  draw(&worlds_body);
  EXPECT_TRUE(shows("instance-world-playing"));
  EXPECT_TRUE(shows("instance-worlds-running"));
  EXPECT_TRUE(key("world-delete-0")->spec().is_disabled);
  EXPECT_FALSE(key("world-delete-1")->spec().is_disabled);
  // While a game runs no world can be entered, not even B, which is not in use. Deleting is
  // blocked for A alone.
  for (const char* id : {"world-play-0", "world-play-1"}) EXPECT_TRUE(key(id)->spec().is_disabled) << id;
  // The same rule without widgets: running turns off entering, and the name of the open world
  // turns off removing. Showing the folder stays possible.
  const std::optional<std::string> open = "A";
  EXPECT_EQ(worlds::world_keys(playing, {.busy = false, .running = true, .old_version = false, .playing = &open}),
            (worlds::WorldKeys{.enter = false, .remove = false, .reveal = true, .old_version = false}));

  // The game is stopped first, so the older version is the only reason left for the key to be off;
  // with 1.20.1 the same key was usable.
  page_.set_running(false);
  give_record("1.19.4");
  draw(&worlds_body);
  EXPECT_TRUE(key("world-play-0")->spec().is_disabled);
  EXPECT_EQ(key("world-play-0")->toolTip().toStdString(), i18n::text("instance-world-old-version"));
}

TEST_F(GameTabs, DroppedFilesImportOneArchiveAndSayWhy) {
  give_record("1.20.1");
  page_.import_dropped({"/d/a.zip", "/d/b.png", "/d/c.ZIP"}, nullptr);
  ASSERT_EQ(sent<intent::ImportWorldFrom>().size(), 1u);
  EXPECT_EQ(sent<intent::ImportWorldFrom>()[0].path, "/d/a.zip");
  EXPECT_EQ(toast::posted().take_all().at(0).message, i18n::text("instance-world-drop-one"));
  // Reports the import as finished, so the second drop is judged by its files and not held up by
  // the first.
  page_.operated(Operated{.message = "", .reload = {}, .failure = std::nullopt, .cause = {}});
  sent_.clear();
  page_.import_dropped({"/d/b.png"}, nullptr);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(toast::posted().take_all().at(0).message, i18n::text("instance-world-drop-unsupported"));
}

TEST_F(GameTabs, ServersArePingedOnlyWhileShownAndShareStatesByAddress) {
  give_record("1.20.1");
  page_.open_tab(static_cast<std::size_t>(Tab::Worlds), nullptr);
  page_.open_worlds_sub(1, nullptr);
  page_.open_worlds_sub(1, nullptr);  // still loading: asked once
  std::size_t asked = 0;
  // Only the loads of the servers section count here, as opening the tab may ask for others.
  for (const auto& load : sent<intent::LoadSection>()) asked += load.section == Section::Servers ? 1 : 0;
  EXPECT_EQ(asked, 1u);
  page_.refresh_statuses();  // loading: dropped, not kept
  page_.ping_servers(nullptr);
  EXPECT_TRUE(sent<intent::PingServer>().empty());

  std::vector<ServerEntry> list;
  // Rows and addresses share their number at first, which lets the checks below tell which address
  // was skipped.
  for (int i = 0; i < 40; ++i) list.push_back({.name = "s" + std::to_string(i), .ip = "host" + std::to_string(i), .icon = {}, .accept_textures = {}});
  // This leaves 39 different addresses. The 32 pings go to host0 and to host2 up to host32, so the
  // second ping is for host2.
  list[1].ip = "host0";  // the same address twice
  list[2].icon = tervane_image::RgbaPicture{1, 1, {1, 2, 3, 255}};
  page_.arrived(arrived::Servers{list});
  page_.ping_servers(nullptr);
  const auto pings = sent<intent::PingServer>();
  ASSERT_EQ(pings.size(), 32u);
  EXPECT_EQ(pings[1].address, "host2");
  page_.ping_servers(nullptr);
  // The count covers the whole test, so an unchanged 32 means the second call sent nothing.
  EXPECT_EQ(sent<intent::PingServer>().size(), 32u);  // the refresh was used

  ServerStatus status;
  // A picture of 2 by 2 pixels with four bytes each needs 16 bytes.
  status.favicon = tervane_image::RgbaPicture{2, 2, std::vector<std::uint8_t>(16, 0x80)};
  page_.server_status_arrived("host2", status);
  EXPECT_EQ(page_.server_icons().at("host2").size(), QSize(2, 2));  // the ping's favicon replaced the list's icon
  page_.server_status_arrived("host0", std::unexpected(std::string("refused")));
  // Of the 40 rows two read offline and the one for host2 has its answer, which leaves 37 still
  // checking.
  draw(&worlds_body);
  const auto offline = QString::fromUtf8(i18n::text("instance-server-offline"));
  EXPECT_EQ(std::ranges::count(texts(), offline), 2);  // rows 0 and 1 share the address
  // The last eight were never pinged and still read "checking", like the 29 waiting ones.
  EXPECT_EQ(std::ranges::count(texts(), QString::fromUtf8(i18n::text("instance-server-checking"))), 37);
}

TEST_F(GameTabs, ServerEditorNeedsANameAndAnAddress) {
  give_record("1.20.1");
  // The editor test never touches the texture setting, so a value other than the default shows
  // whether saving keeps it.
  const ServerEntry kept{.name = "Old", .ip = "old.example", .icon = {},
                         .accept_textures = tervane_core::worlds::multiplayer::AcceptTextures::Yes};
  page_.arrived(arrived::Servers{std::vector<ServerEntry>{kept}});
  page_.open_server_editor(0, nullptr);
  ASSERT_EQ(page_.editor().open, settings::editors::EditorKind::Server);
  // Spaces alone count as no name: the commit sets the error and sends nothing, and the editor
  // stays open for a second try.
  page_.editor().server_name = "   ";
  page_.commit(nullptr);
  EXPECT_EQ(page_.editor().error, i18n::text("instance-server-name-address-required"));
  EXPECT_TRUE(sent<intent::SaveServer>().empty());
  // The name is trimmed before it is saved. The address is not typed anywhere in this test, so the
  // commit passes only because opening the editor filled it in from the entry.
  page_.editor().server_name = " New ";
  page_.commit(nullptr);
  ASSERT_EQ(sent<intent::SaveServer>().size(), 1u);
  const auto saved = sent<intent::SaveServer>()[0];
  EXPECT_EQ(saved.at, 0u);
  EXPECT_EQ(saved.entry.name, "New");
  EXPECT_EQ(saved.entry.accept_textures, kept.accept_textures);
  // The save also carries the entry as it was before the edit, next to its position.
  EXPECT_EQ(saved.before, kept);
}

// The files all have stamp 7; an answer for a picture has to carry the same stamp to be taken.
std::vector<ScreenshotInfo> tabs_shots(std::size_t count) {
  std::vector<ScreenshotInfo> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back({.name = std::to_string(i) + ".png", .path = {}, .modified_ms = 7});
  return out;
}

TEST_F(GameTabs, GridGrowsByFortyEightAndTheViewerWrapsOverAll) {
  give_record("1.20.1");
  page_.arrived(arrived::Screenshots{tabs_shots(100)});
  page_.open_tab(static_cast<std::size_t>(Tab::Screenshots), nullptr);
  // Draws the tab again before counting. The pattern is anchored and wants digits only, so other
  // widgets whose names begin with shot- are not counted.
  auto tiles = [this] {
    draw(&screenshots_body);
    return drawn_->findChildren<QWidget*>(QRegularExpression("^shot-\\d+$")).size();
  };
  EXPECT_EQ(tiles(), 48);
  EXPECT_TRUE(key("shots-more"));
  page_.show_more_screenshots();
  EXPECT_EQ(tiles(), 96);
  // The limit is now 3 * 48 = 144, more than the 100 files, so the rest is shown and the key for
  // more goes away.
  page_.show_more_screenshots();
  EXPECT_EQ(tiles(), 100);
  EXPECT_FALSE(key("shots-more"));

  // A shorter list makes the wrap easy to follow: position 1 of 12 is 0.png and position 12 is
  // 11.png.
  page_.arrived(arrived::Screenshots{tabs_shots(12)});
  QWidget* viewer = open_viewer(page_, "0.png", &window_);
  ASSERT_NE(viewer, nullptr);
  auto caption = [viewer] { return viewer->findChild<QLabel*>("shot-caption")->text().toStdString(); };
  // Only the position at the start of the caption is compared; what follows it is left open.
  EXPECT_EQ(caption().substr(0, 6), "1 / 12");
  EXPECT_FALSE(page_.open_screenshot("5.png", nullptr));  // one at a time
  // Going back from the first picture has to land on the last, and going on from there returns to
  // the first.
  viewer->findChild<key::KeyButton*>("shot-prev")->spec().click();
  EXPECT_EQ(page_.open_shot(), "11.png");
  EXPECT_EQ(caption().substr(0, 7), "12 / 12");
  viewer->findChild<key::KeyButton*>("shot-next")->spec().click();
  EXPECT_EQ(page_.open_shot(), "0.png");
  // The three loads are for 0.png, 11.png and 0.png again: coming back to a picture asks for it
  // anew.
  EXPECT_EQ(sent<intent::LoadScreenshot>().size(), 3u);

  // Deleting closes the viewer before the question; cancelling leaves it closed.
  viewer->findChild<key::KeyButton*>("shot-delete")->spec().click();
  EXPECT_FALSE(page_.open_shot());
  EXPECT_EQ(page_.pending_confirm(), Confirm(confirm::Screenshot{.file = "0.png"}));
  page_.confirm_answered(false, nullptr);
  EXPECT_TRUE(sent<intent::DeleteScreenshot>().empty());
  // The cancelled question must not block the viewer, so another picture can be opened at once.
  EXPECT_NE(open_viewer(page_, "3.png", &window_), nullptr);
}

TEST_F(GameTabs, OversizedScreenshotShowsItsThumbnail) {
  page_.arrived(arrived::Screenshots{tabs_shots(1)});
  page_.open_tab(static_cast<std::size_t>(Tab::Screenshots), nullptr);
  // Marks 0.png as pending for stamp 7. Without a pending entry the thumbnail handed in below
  // would be dropped.
  page_.ask_thumbnails(nullptr);
  // The thumbnail travels as encoded bytes, so the test makes a real PNG in memory instead of
  // arbitrary data.
  QImage thumbnail(8, 4, QImage::Format_ARGB32);
  thumbnail.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  thumbnail.save(&buffer, "PNG");
  page_.thumbnail_arrived("0.png", screenshots::thumb::Ready{.picture = {png.begin(), png.end()}, .stamp = 7});
  ASSERT_NE(open_viewer(page_, "0.png", &window_), nullptr);
  page_.screenshot_arrived("0.png", 6, QImage(1, 1, QImage::Format_ARGB32));  // another version: dropped
  EXPECT_FALSE(page_.shot_picture()->picture);
  page_.screenshot_arrived("0.png", 7, std::unexpected(std::string("the picture is too large")));
  // There are two levels here: the outer one says that an answer was taken, the inner one that it
  // brought no full picture.
  ASSERT_TRUE(page_.shot_picture()->picture);
  EXPECT_FALSE(*page_.shot_picture()->picture);
}

TEST_F(GameTabs, SnapshotKeysFollowBusyAndRunning) {
  give_record("1.20.1");
  using tervane_core::instances::snapshot_files::SnapshotInfo;
  using tervane_core::instances::snapshot_files::SnapshotScope;
  // The size 1536 is one and a half KB and is cut to 1 KB in the row's text. The world snapshot
  // names its world, which the label check below relies on.
  page_.arrived(arrived::Snapshots{std::vector<SnapshotInfo>{
      {.id = "s1", .label = "Before the end", .created = 1, .scope = SnapshotScope::of_world("Survival"), .size = 1536},
      {.id = "s2", .label = "All", .created = 1, .scope = SnapshotScope::full(), .size = 0}}});
  // View 2 is the one that draws the snapshot rows and their keys.
  page_.history_view = 2;
  page_.open_tab(static_cast<std::size_t>(Tab::History), nullptr);
  draw(&history_body);
  const auto shown = texts();
  // Searches inside the labels, because the row's line may hold more than the scope and size.
  EXPECT_NE(std::ranges::find_if(shown, [](const QString& text) { return text.contains("World Survival \u00B7 1 KB"); }),
            shown.end());
  // A running game blocks only restoring; creating and deleting snapshots stay possible.
  page_.set_running(true);
  draw(&history_body);
  EXPECT_TRUE(key("snapshot-restore-0")->spec().is_disabled);
  EXPECT_FALSE(key("snapshot-delete-1")->spec().is_disabled);
  EXPECT_FALSE(key("snapshot-create")->spec().is_disabled);
  // Sending a repair makes the page busy, and that turns off creating and deleting as well, which
  // running alone did not.
  page_.send(intent::RepairFiles{}, nullptr);
  draw(&history_body);
  for (const char* id : {"snapshot-create", "snapshot-restore-1", "snapshot-delete-0"}) {
    EXPECT_TRUE(key(id)->spec().is_disabled) << id;
  }
}

TEST_F(GameTabs, QuickPlayBusyEndsWhenTheLaunchSettlesButNoOtherWrite) {
  give_record("1.20.1");
  // Starting a world makes the page busy until the launch settles.
  page_.send(intent::PlayWorld{.world = "W"}, nullptr);
  EXPECT_TRUE(page_.busy());
  page_.launch_settled();
  EXPECT_FALSE(page_.busy());
  page_.send(intent::DeleteWorld{.world = "W"}, nullptr);
  // The same call must not end the busy state of a delete, which is a write of its own and waits
  // for its own result.
  page_.launch_settled();
  EXPECT_TRUE(page_.busy());
}

}  // namespace
}  // namespace tervane_ui::instance_detail::panels
