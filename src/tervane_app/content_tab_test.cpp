// A game's content tab against the program's Modrinth plug-in and the real service: the loopback
// Modrinth of the test kit recognises the files of a generated mods folder, and a loopback TLS
// server hands out the version the switch dialog moves a file to.
#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/testing/modrinth_backend.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/fake_modrinth.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/content/panel.hpp"
#include "tervane_ui/instance_detail/content/switch_dialog.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/instance_detail/content/rows_view.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_app {
namespace content_tab_test {

namespace fs = std::filesystem;
namespace content = tervane_ui::instance_detail::content;
namespace intent = tervane_ui::instance_detail::intent;
using tervane_ui::instance_detail::InstanceDetailView;
using tervane_ui::instance_detail::InstanceIntent;
using tervane_ui::instance_detail::Tab;
using tervane_ui::testing::pump_until;

// Each test starts with the real service on a fresh folder, a Fabric game with four files in its
// mods folder, and the game's page open on the content tab with its first list loaded. The page
// sends intents to game_, which works through the backend's worker, so results arrive only while
// pump_until runs the event loop.
class ContentTabThroughModrinth : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
    auto opened = tervane_app::testing::open_backend_with_modrinth(dir.path() / "data", api.base_url(), authority.ca_file());
    ASSERT_TRUE(opened) << opened.error();
    held.emplace(std::move(*opened));
    auto game = service().instances().lock()->create(
        {.name = "Game", .game_version = "1.20.1", .loader_version = std::nullopt,
         .loader = tervane_core::instances::Loader::Fabric},
        100);
    ASSERT_TRUE(game);
    id = game->id;

    api.project({.id = "AA", .slug = "sodium", .title = "Sodium", .author = "jellysquid3"});
    api.project({.id = "BB", .slug = "lithium", .title = "Lithium", .author = "caffeine"});
    api.project({.id = "CC", .slug = "iris", .title = "Iris Shaders", .author = "coderbot"});
    // Only this file is ever downloaded, by the switch test; the other versions just need a URL.
    // Its text has to stay the same as the bytes given for S2 below.
    files.serve("/sodium-0.6.0.jar", "sodium 0.6.0");
    // With listed_changelog off, the version list comes without this text, so the switch dialog
    // has to ask for S2 by itself. The switch test counts that request.
    api.version({.id = "S2", .project = "AA", .number = "0.6.0", .changelog = "- Faster chunk meshing",
                 .listed_changelog = false, .file_name = "sodium-0.6.0.jar", .bytes = "sodium 0.6.0", .url = files.url("/sodium-0.6.0.jar")});
    api.version({.id = "S1", .project = "AA", .number = "0.5.8", .file_name = "sodium-0.5.8.jar",
                 .bytes = "sodium 0.5.8", .url = files.url("/sodium-0.5.8.jar")});
    api.version({.id = "L1", .project = "BB", .number = "0.11.2", .file_name = "lithium.jar", .bytes = "lithium",
                 .url = files.url("/lithium.jar")});
    api.version({.id = "I1", .project = "CC", .number = "1.6.4", .file_name = "iris.jar", .bytes = "iris",
                 .url = files.url("/iris.jar")});
    // The generated mods folder: three known files (one switched off) and one of the player's own.
    mod("sodium-0.5.8.jar", "sodium 0.5.8");
    // The files are matched to versions by their content: iris.jar.disabled holds the bytes of I1
    // although its name differs, while the text in tweaks.jar belongs to no version and stays
    // unknown.
    mod("lithium.jar", "lithium");
    mod("iris.jar.disabled", "iris");
    mod("tweaks.jar", "the player's own");

    game_.set_worker(held->worker());
    window_.resize(1100, 800);
    root_ = new tervane_ui::kit::OverlayRoot(&window_);
    window_.show();
    // The callback reads page_ when an intent is sent, not when it is created, because the pointer
    // is still null while the view is being built.
    page_ = std::make_unique<InstanceDetailView>(id, [this](InstanceIntent sent, QWidget* window) {
      game_.dispatch(id, page_.get(), std::move(sent), window);
    });
    game_.opened(page_.get());
    ASSERT_TRUE(pump_until([&] { return page_->record().has_value(); }));
    page_->open_tab(static_cast<std::size_t>(Tab::Content), &window_);
    ASSERT_TRUE(pump_until([&] { return listed(1); }));
  }
  // The language is shared by the whole process, so the English these tests compare against must
  // not stay on for tests that run later.
  void TearDown() override { tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::SimplifiedChinese); }

  tervane_core::launcher_service::LauncherService& service() { return *held->service(); }
  fs::path mods() { return service().layout().game(id) / "mods"; }
  void mod(const std::string& name, const std::string& bytes) {
    fs::create_directories(mods());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything reads the folder.
    std::ofstream(mods() / name, std::ios::binary) << bytes;
  }
  // The kind's final list is in: loaded and no longer read.
  bool listed(std::uint8_t kind) {
    // The slot must be there and must hold a value before entries() may read it. A list that
    // failed to load therefore counts as not listed, and the wait in the test fails instead of
    // value() throwing.
    const auto& slot = page_->content(kind);
    return slot && *slot && !page_->is_loading(static_cast<tervane_ui::instance_detail::Section>(kind));
  }
  // The reference points into the page's current list, which a new read of the folder may replace.
  // A test that needs an entry beyond that point takes a copy.
  const std::vector<tervane_core::content::installed::ContentEntry>& entries() {
    return page_->content(1)->value().entries;
  }
  const tervane_core::content::installed::ContentEntry& entry(const std::string& file) {
    for (const auto& one : entries()) {
      if (one.item.file_name == file) return one;
    }
    throw std::runtime_error("no entry " + file);
  }
  std::vector<std::string> files_of(std::string_view search, std::uint8_t filter) {
    std::vector<std::string> out;
    for (const auto* one : content::visible(entries(), search, filter)) out.push_back(one->item.file_name);
    return out;
  }

  // Members are destroyed in reverse order, so the folder goes last: first the page and the
  // window, then the backend, then the servers it talks to. Keep held below the servers, and
  // authority above files, which is built from it.
  tervane_testkit::TempDir dir;
  tervane_testkit::TestAuthority authority;
  tervane_testkit::FakeModrinth api;
  tervane_testkit::HttpServer files{authority};
  std::optional<backend::Backend> held;
  std::string id;
  // The comma runs test_app() and then stores true. Members are initialised in the order they are
  // declared, so this one has to stay above window_, as Qt needs its application object first.
  bool app_ = (tervane_ui::testing::test_app(), true);  // before any widget
  tervane_ui::features::game::Game game_;
  QWidget window_;
  tervane_ui::kit::OverlayRoot* root_ = nullptr;
  std::unique_ptr<InstanceDetailView> page_;
};

using Files = std::vector<std::string>;

TEST_F(ContentTabThroughModrinth, RecognisedTitlesOneUpdateAndTheFiltersOverThem) {
  std::vector<std::string> titles;
  for (const auto& one : entries()) titles.push_back(content::title_of(one));
  // Sorting makes the check independent of the list's own order. Capitals sort before small
  // letters, which puts tweaks.jar last; it shows its file name because it has no source to give a
  // title.
  std::ranges::sort(titles);
  EXPECT_EQ(titles, (Files{"Iris Shaders", "Lithium", "Sodium", "tweaks.jar"}));
  EXPECT_EQ(entry("lithium.jar").source->author, "caffeine");
  EXPECT_FALSE(entry("tweaks.jar").source.has_value());
  ASSERT_TRUE(entry("sodium-0.5.8.jar").update.has_value());
  EXPECT_EQ(entry("sodium-0.5.8.jar").update->id, "S2");
  EXPECT_EQ(content::update_items(entries()).size(), 1u);  // the others are at their newest

  // Search and filter must both hold, and the search ignores case. SOD finds sodium-0.5.8.jar,
  // while lith matches lithium.jar but finds nothing because that file has no update. The search
  // for .disabled shows that file names are searched too, since the title Iris Shaders does not
  // contain it.
  EXPECT_EQ(files_of("SOD", content::filter::has_update), Files{"sodium-0.5.8.jar"});
  EXPECT_EQ(files_of("lith", content::filter::has_update), Files{});
  EXPECT_EQ(files_of(".disabled", content::filter::all), Files{"iris.jar.disabled"});
  EXPECT_EQ(files_of("", content::filter::unknown), Files{"tweaks.jar"});

  // An empty kind shows its empty panel only: no tool row, no rows.
  auto* tab = new content::ContentTab(*page_, &window_, tervane_ui::kit::body());
  tab->setParent(&window_);
  tab->show();
  EXPECT_EQ(tab->rows()->keys().size(), 4u);
  // The argument is the position 1 among the kinds, while the list to wait for is kind 2, the
  // resource packs. The game has none, so the list loads empty.
  page_->choose_content_kind(1, &window_);
  ASSERT_TRUE(pump_until([&] { return listed(2); }));
  tab->refresh();
  QCoreApplication::processEvents();  // a widget added to a shown one shows once events run
  EXPECT_FALSE(tab->findChild<QWidget*>("content-listing")->isVisible());
  const std::string noun(tervane_ui::i18n::text("instance-content-kind-resource-pack"));
  // The expected sentence is built from the same message and noun as the current language holds,
  // so rewording the text does not break the test.
  const QString empty = QString::fromStdString(
      tervane_ui::i18n::current_loader().format("instance-content-empty", {{"noun", noun}}));
  bool empty_shown = false;
  for (const QLabel* label : tab->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text() == empty) empty_shown = true;
  }
  EXPECT_TRUE(empty_shown);
  // The tab was built on the page, and page_ is destroyed before window_. Left for its parent to
  // delete, the tab would outlive the page it refers to.
  delete tab;
}

TEST_F(ContentTabThroughModrinth, TheSwitchDialogPreselectsTheUpdateAsksItsChangelogOnceAndSwitches) {
  // A copy, since the switch makes the page read its list again.
  const auto sodium = entry("sodium-0.5.8.jar");
  ASSERT_TRUE(page_->open_switch(sodium, true, &window_));
  ASSERT_TRUE(content::open_switch_dialog(*page_, &window_));
  ASSERT_TRUE(pump_until([&] {
    return page_->version_switch() != nullptr &&
           std::holds_alternative<std::vector<tervane_core::content::Version>>(page_->version_switch()->versions());
  }));
  // This refers to the switch the page holds. The commit below ends it, after which
  // version_switch() is null and dialog must not be used.
  auto& dialog = *page_->version_switch();
  EXPECT_EQ(dialog.selected(), "S2");
  // The list came without the update's changelog: it is read once, and never again.
  ASSERT_TRUE(pump_until([&] {
    return dialog.selected_version() != nullptr && !dialog.selected_version()->changelog.empty();
  }));
  EXPECT_EQ(dialog.selected_version()->changelog, "- Faster chunk meshing");
  EXPECT_EQ(api.requests("/v2/version/S2"), 1u);
  // The first call returns a value that the test drops, so no changelog for S1 ever arrives. The
  // second call still returns none: having asked is what counts, not having got the answer.
  EXPECT_TRUE(dialog.select("S1").has_value());   // not read yet
  EXPECT_FALSE(dialog.select("S1").has_value());  // asked already
  EXPECT_FALSE(dialog.select("S2").has_value());  // carries its text
  // Gives a repeated request the chance to go out before the count is checked again.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(api.requests("/v2/version/S2"), 1u);

  auto* commit = root_->dialog()->findChild<tervane_ui::key::KeyButton*>("switch-commit");
  ASSERT_NE(commit, nullptr);
  commit->spec().click();
  ASSERT_TRUE(pump_until([&] { return page_->version_switch() == nullptr; }));
  EXPECT_TRUE(fs::exists(mods() / "sodium-0.6.0.jar"));
  EXPECT_FALSE(fs::exists(mods() / "sodium-0.5.8.jar"));
  // The tab reads the folder again: the file is now at its newest.
  ASSERT_TRUE(pump_until([&] { return listed(1) && !entry("sodium-0.6.0.jar").update.has_value(); }));
}

TEST_F(ContentTabThroughModrinth, TwoSelectedRowsAreSwitchedOffInOneWrite) {
  page_->toggle_selected("sodium-0.5.8.jar");
  page_->toggle_selected("lithium.jar");
  page_->set_selected_enabled(false, &window_);
  // Both are checked before the event loop runs again: the selection is cleared and the page is
  // busy as soon as the call returns, while the renaming finishes later.
  EXPECT_TRUE(page_->selection().empty());
  EXPECT_TRUE(page_->busy());
  ASSERT_TRUE(pump_until([&] { return !page_->busy(); }));
  EXPECT_TRUE(fs::exists(mods() / "sodium-0.5.8.jar.disabled"));
  EXPECT_TRUE(fs::exists(mods() / "lithium.jar.disabled"));
  // Three, because iris.jar.disabled was already off in SetUp and the two files switched here join
  // it.
  ASSERT_TRUE(pump_until([&] { return listed(1) && files_of(".disabled", content::filter::disabled).size() == 3; }));
}

}  // namespace content_tab_test
}  // namespace tervane_app
// NOLINTEND(bugprone-unchecked-optional-access)
