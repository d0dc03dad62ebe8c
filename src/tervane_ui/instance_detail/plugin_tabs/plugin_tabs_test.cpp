// Plug-in tabs on a game's page: the pages built from the views a test plug-in gives through the
// real plug-in host, the embedded views they bind, the answers that wait or are lost, actions
// with and without a confirmation, and the running game's marks.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/images.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/pane.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::instance_detail::plugin_tabs_test {
namespace {

using namespace std::chrono_literals;
using plugin_tabs::ConnectionHandle;
using plugin_tabs::PluginPage;
using plugin_tabs::View;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::plugin::PluginResult;
using tervane_plugin_api::view::InstanceTab;
using tervane_plugin_api::view::ListItem;
using tervane_plugin_api::view::Update;

// A plug-in whose tab shows whatever view the test gives it.
class ShownTab final : public tervane_plugin_api::plugin::Plugin, public InstanceTab {
 public:
  // no
  explicit ShownTab(std::string id) : id_(std::move(id)) {}
  tervane_plugin_api::plugin::Manifest manifest() const override {
    tervane_plugin_api::plugin::Manifest out;
    out.id = id_;
    out.enabled_by_default = true;
    return out;
  }
  const InstanceTab* instance_tab() const override { return this; }
  tervane_plugin_api::plugin::Words title() const override { return {"标签", id_}; }
  bool appears(const tervane_plugin_api::analysis::GameFacts&,
               tervane_plugin_api::plugin::HostContext&) const override {
    // Offers the tab for every game, whatever the facts say.
    return true;
  }
  // Hands out a copy of `shown`, so a test changes the next answer by assigning the field.
  PluginResult<View> view(tervane_plugin_api::plugin::HostContext&, const tervane_json::Value&) const override {
    return shown;
  }
  PluginResult<Update> update(tervane_plugin_api::plugin::HostContext&, const tervane_json::Value& state,
                              std::string_view) const override {
    // Returns the state it was given and nothing more, so no action can alter the tab.
    return Update{state, {}};
  }

  View shown{View::Empty{}};

 private:
  std::string id_;
};

// A back end that counts its own destruction, which lets a test see when the last owner lets go.
// The counter is held by reference and must outlive the object.
class Ends final : public plugin_tabs::Connection {
 public:
  explicit Ends(int& ended) : ended_(ended) {}
  ~Ends() override { ++ended_; }

 private:
  int& ended_;
};

// Records what the page hands it. The drawn widget carries the map's id in its name, so a test can
// read from a finished drawing which map went where.
struct FakeMap final : plugin_tabs::MapView {
  std::uint64_t id_ = plugin_tabs::next_entity_id();
  std::vector<ConnectionHandle> connections;
  int files = 0;
  std::uint64_t id() const override { return id_; }
  void connect(ConnectionHandle connection) override { connections.push_back(std::move(connection)); }
  void files_changed() override { ++files; }
  QWidget* draw() override {
    auto* widget = new QWidget;
    widget->setObjectName(QString("fake-map-%1").arg(id_));
    return widget;
  }
};

// Keeps the callbacks it was made with, so a test can play the studio's part by calling them, and
// counts each kind of notice the page sends.
struct FakeStudio final : plugin_tabs::StudioView {
  std::uint64_t id_ = plugin_tabs::next_entity_id();
  std::string folder;
  plugin_tabs::StudioCallbacks callbacks;
  std::optional<std::uint64_t> viewer;
  std::vector<ConnectionHandle> connections;
  int models = 0, files = 0, writes = 0;
  std::uint64_t id() const override { return id_; }
  std::optional<std::uint64_t> viewer_id() const override { return viewer; }
  void connect(ConnectionHandle connection) override { connections.push_back(std::move(connection)); }
  void model_arrived(plugin_tabs::PreviewResult) override { ++models; }
  void files_changed() override { ++files; }
  void write_changed() override { ++writes; }
  QWidget* draw() override { return new QWidget; }
};

// The test sets `viewer` by hand; until then the model has no viewer that a preview could be
// addressed to.
struct FakeModel final : plugin_tabs::ModelView {
  std::string name;
  plugin_tabs::ModelCallbacks callbacks;
  std::optional<std::uint64_t> viewer;
  int results = 0;
  std::optional<std::uint64_t> viewer_id() const override { return viewer; }
  void assets(plugin_tabs::PreviewResult) override { ++results; }
  QWidget* draw() override {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromStdString("fake-model-" + name));
    return widget;
  }
};

// The byte count is separate from the size, so the caller must keep them in step for the picture
// to decode: 2 by 2 goes with 16 and 1 by 1 with 4.
ImageData pixels(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  return ImageData{width, height, std::vector<std::uint8_t>(bytes, 200)};
}

View section(std::vector<View> children) { return View{View::Section{"s", std::move(children)}}; }
View detail(std::vector<View> children) {
  return View{View::Detail{"d", {}, std::move(children), std::nullopt, std::nullopt}};
}
// Each key has the label "Wipe" whatever its action; the last field decides whether it asks first.
View key(std::string action, bool confirm) { return View{View::Key{std::move(action), "Wipe", false, confirm}}; }

// Joins a page to a plug-in host holding one `ShownTab`. Views travel from the plug-in through the
// host by `shows`, the page builds its embedded views through the recording factories, and each
// intent it sends lands in `sent`.
class PluginTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // Each factory keeps a second handle to what it makes. A test about an embedded view being
    // released must therefore drop the fixture's handle as well as the page's.
    page.use_host_views(plugin_tabs::HostViews{
        .map = [this](const plugin_tabs::MapCallbacks&) -> std::shared_ptr<plugin_tabs::MapView> {
          auto made = std::make_shared<FakeMap>();
          maps.push_back(made);
          return made;
        },
        .studio = [this](const std::string& folder,
                         plugin_tabs::StudioCallbacks callbacks) -> std::shared_ptr<plugin_tabs::StudioView> {
          auto made = std::make_shared<FakeStudio>();
          made->folder = folder;
          made->callbacks = std::move(callbacks);
          studios.push_back(made);
          return made;
        },
        .model = [this](const std::string& name,
                        plugin_tabs::ModelCallbacks callbacks) -> std::shared_ptr<plugin_tabs::ModelView> {
          auto made = std::make_shared<FakeModel>();
          made->name = name;
          made->callbacks = std::move(callbacks);
          models.push_back(made);
          return made;
        },
    });
    // The page reads the time from `now`, so a test moves the clock by assigning it and never has
    // to wait.
    page.use_clock([this] { return now; });
  }

  // The view the test plug-in gives, read through the host as the bridge reads it.
  plugin_tabs::ViewAnswer shows(View view) {
    tab->shown = std::move(view);
    auto read = host->tab_view("test.tab", "g1", game.path());
    // The host's own error is replaced by a fixed text, so a failed read reaches the page as a
    // failed answer.
    if (!read) return std::unexpected(std::string("plugin failed"));
    return std::optional<View>(std::move(*read));
  }

  // Lists the tabs and opens the first, so `ids` must not be empty.
  void list_and_open(const std::vector<std::string>& ids = {"test.tab"}) {
    std::vector<PluginTab> tabs;
    tabs.reserve(ids.size());
    for (auto& id : ids) tabs.push_back({id, {"标签", id}});
    page.plugin_tabs_arrived(std::move(tabs), nullptr);
    page.open_plugin(ids.front(), nullptr);
    // Listing and opening may send intents of their own; clearing them lets a test count only what
    // it causes itself.
    sent.clear();
  }

  // The reference points into the page's stored answer, so take it again after another view
  // arrives or the tab closes.
  const PluginPage::Ready& ready(const std::string& id = "test.tab") {
    const PluginPage* found = page.plugin_page(id);
    EXPECT_NE(found, nullptr);
    EXPECT_NE(found->ready(), nullptr);
    return *found->ready();
  }

  // Picks the intents of one type out of `sent`, in the order they were sent; the rest are passed
  // over.
  template <class T>
  std::vector<T> sent_of() const {
    std::vector<T> out;
    for (const auto& intent : sent) {
      if (const auto* one = std::get_if<T>(&intent)) out.push_back(*one);
    }
    return out;
  }

  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  tervane_testkit::TempDir game;
  std::shared_ptr<ShownTab> tab = std::make_shared<ShownTab>("test.tab");
  std::shared_ptr<tervane_core::plugins::PluginHost> host = tervane_core::plugins::PluginHost::make({tab}, {}, pool);
  // Declared before `page`, whose callback writes into it: members are destroyed in reverse order,
  // so the list is still there while the page is torn down.
  std::vector<InstanceIntent> sent;
  InstanceDetailView page{"g1", [this](InstanceIntent intent, QWidget*) { sent.push_back(std::move(intent)); }};
  std::vector<std::shared_ptr<FakeMap>> maps;
  std::vector<std::shared_ptr<FakeStudio>> studios;
  std::vector<std::shared_ptr<FakeModel>> models;
  std::chrono::steady_clock::time_point now{};
};

TEST_F(PluginTabs, MapsSpreadOverNestedElementsBindInDrawingOrder) {
  list_and_open();
  // Three maps at different depths: directly in the section, two levels further down inside a
  // detail, and in the section again. Walk order enters the detail before it goes on to the last
  // one.
  page.plugin_view_arrived(
      "test.tab",
      shows(section({View{View::WorldMap{}}, detail({section({View{View::WorldMap{}}})}), View{View::WorldMap{}}})),
      nullptr);
  const auto& built = ready();
  ASSERT_EQ(built.maps.size(), 3u);

  plugin_tabs::Paint paint;
  // A new painter starts its counters at zero, so the first map element drawn takes the first
  // entry.
  paint.maps = built.maps;
  std::unique_ptr<QWidget> drawn(paint.view(built.view));
  std::vector<QString> bound;
  for (QWidget* widget : drawn->findChildren<QWidget*>()) {
    // The search visits the widget tree depth first, so the names come out in drawing order.
    if (widget->objectName().startsWith("fake-map-")) bound.push_back(widget->objectName());
  }
  // `maps` is in the order the factory was called, which is the order `build_page` counted them
  // in. Equality shows that building and drawing walk the tree alike.
  std::vector<QString> expected;
  expected.reserve(maps.size());
  for (const auto& map : maps) expected.push_back(QString("fake-map-%1").arg(map->id()));
  EXPECT_EQ(bound, expected);

  // A back end reaches the map it was asked for; one for no map is dropped, which ends it.
  int ended = 0;
  page.plugin_map_arrived(maps[1]->id(), std::make_unique<Ends>(ended));
  // No map has this id, so the page lets the back end go at once and `ended` becomes 1.
  page.plugin_map_arrived(999999, std::make_unique<Ends>(ended));
  EXPECT_EQ(maps[1]->connections.size(), 1u);
  EXPECT_TRUE(maps[0]->connections.empty());
  EXPECT_EQ(ended, 1);
}

TEST_F(PluginTabs, OnlyATopStudioIsEmbeddedAndTheSameFolderKeepsIt) {
  list_and_open();
  page.plugin_view_arrived("test.tab", shows(section({View{View::Schematics{"schematics"}}})), nullptr);
  // The nested studio is not built at all: the page holds none and the factory was never called.
  EXPECT_TRUE(ready().studios.empty());
  EXPECT_TRUE(studios.empty());
  // The painter has no studios to take from and must still draw the element, as an empty one.
  plugin_tabs::Paint deep;
  std::unique_ptr<QWidget> drawn(deep.view(ready().view));
  EXPECT_NE(drawn->findChild<QWidget*>("plugin-nothing"), nullptr);

  page.plugin_view_arrived("test.tab", shows(View{View::Schematics{"schematics"}}), nullptr);
  ASSERT_EQ(studios.size(), 1u);
  auto first = studios[0];
  // Plays the studio's request for a back end. The intent must carry the tab, the folder and the
  // studio's own id, which is what routes the reply back to it.
  first->callbacks.connect(first->id());
  int ended = 0;
  page.plugin_studio_arrived(first->id(), std::make_unique<Ends>(ended));
  ASSERT_EQ(sent_of<intent::PluginStudio>().size(), 1u);
  EXPECT_EQ(sent_of<intent::PluginStudio>()[0], (intent::PluginStudio{"test.tab", "schematics", first->id()}));

  // The same folder again: the studio and its back end stay.
  page.plugin_view_arrived("test.tab", shows(View{View::Schematics{"schematics"}}), nullptr);
  // The factory was not called a second time, and the page still holds the very same object.
  EXPECT_EQ(studios.size(), 1u);
  EXPECT_EQ(ready().studios[0], first);
  EXPECT_EQ(ended, 0);

  // Another folder, then another view: each rebuilds, and the old studio's back end ends.
  std::weak_ptr<FakeStudio> old = first;
  // Both test handles are dropped first, so the page holds the last one. Otherwise the old studio
  // would live on and its back end would not end.
  first.reset();
  studios.clear();
  page.plugin_view_arrived("test.tab", shows(View{View::Schematics{"other"}}), nullptr);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(studios.size(), 1u);
  EXPECT_EQ(studios[0]->folder, "other");
  // A text view has no place for a studio, so the one for the other folder goes from the page.
  page.plugin_view_arrived("test.tab", shows(View{View::Text{"plain", 0}}), nullptr);
  EXPECT_TRUE(ready().studios.empty());

  // The studio's file actions become the tab's actions.
  page.plugin_view_arrived("test.tab", shows(View{View::Schematics{"schematics"}}), nullptr);
  // The studio names only a kind and a file; the callbacks made in `build_page` turn these into
  // action strings for the plug-in.
  studios.back()->callbacks.file_action({plugin_tabs::StudioAction::Kind::Export, "a.litematic"});
  studios.back()->callbacks.file_action({plugin_tabs::StudioAction::Kind::Reveal, "b.litematic"});
  const auto actions = sent_of<intent::PluginAction>();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].action, "export:a.litematic");
  EXPECT_EQ(actions[1].action, "reveal:b.litematic");
}

// Opening the Map tab again asks for its view again: the lone map it held keeps its back end.
TEST_F(PluginTabs, ALoneMapAnsweredAgainKeepsItsViewAndBackEnd) {
  list_and_open();
  page.plugin_view_arrived("test.tab", shows(View{View::WorldMap{}}), nullptr);
  ASSERT_EQ(maps.size(), 1u);
  // The kept back end ends with the fixture, after this body: its count must outlive both.
  static int ended;
  // The counter is static, so it keeps its value when the test is repeated in one process and has
  // to be set back here.
  ended = 0;
  page.plugin_map_arrived(maps[0]->id(), std::make_unique<Ends>(ended));
  page.plugin_view_arrived("test.tab", shows(View{View::WorldMap{}}), nullptr);
  // Still one: the second answer took over the map it already had instead of asking the factory
  // for another.
  EXPECT_EQ(maps.size(), 1u);
  ASSERT_EQ(ready().maps.size(), 1u);
  EXPECT_EQ(ready().maps[0], maps[0]);
  EXPECT_EQ(ended, 0);
  // A map inside something else is a new page.
  page.plugin_view_arrived("test.tab", shows(section({View{View::WorldMap{}}})), nullptr);
  EXPECT_EQ(maps.size(), 2u);
}

TEST_F(PluginTabs, AViewBeforeTheTabListWaitsOnlyWhenItsTabIsOpen) {
  // Opened while no tab is listed yet, which is what makes the first view below worth keeping.
  page.open_plugin("test.tab", nullptr);
  page.plugin_view_arrived("test.tab", shows(View{View::Text{"early", 0}}), nullptr);
  page.plugin_view_arrived("test.other", shows(View{View::Text{"lost", 0}}), nullptr);
  // Neither view has become a page, and only the one for the open tab is held back.
  EXPECT_TRUE(page.plugin_pages().empty());
  EXPECT_EQ(page.waiting_views().size(), 1u);

  page.plugin_tabs_arrived({{"test.tab", {}}, {"test.other", {}}}, nullptr);
  EXPECT_TRUE(page.waiting_views().empty());
  // Once the list names the tab, the held view becomes its page. The other view is lost even
  // though its tab is now listed too.
  EXPECT_EQ(ready().view, (View{View::Text{"early", 0}}));
  EXPECT_EQ(page.plugin_page("test.other"), nullptr);
}

TEST_F(PluginTabs, AnEmptyEnabledListRemovesEveryTabAndReleasesEveryPage) {
  list_and_open({"test.tab", "test.other"});
  page.plugins_changed({"test.tab", "test.other"});
  page.plugin_view_arrived("test.tab", shows(View{View::Picture{pixels(2, 2, 16)}}), nullptr);
  // A weak handle watches the decoded picture without keeping it alive. Nothing has been drawn, so
  // the page alone owns it.
  std::weak_ptr<const QImage> image = ready().pictures.at(0);
  // Guards the last check: had the picture failed to decode, the handle would be expired from the
  // start and prove nothing.
  ASSERT_FALSE(image.expired());

  page.plugins_changed({});
  EXPECT_TRUE(page.plugin_tabs().empty());
  EXPECT_TRUE(page.plugin_pages().empty());
  // The open tab goes with the list, so no tab is left open without an entry.
  EXPECT_FALSE(page.open_plugin_tab());
  EXPECT_TRUE(image.expired());
}

TEST_F(PluginTabs, ChoosingABuiltInTabReleasesThePageAndItsPictures) {
  list_and_open();
  page.plugin_view_arrived("test.tab", shows(section({View{View::Picture{pixels(1, 1, 4)}}})), nullptr);
  std::weak_ptr<const QImage> image = ready().pictures.at(0);
  // Leaving for a built-in tab frees the page, not just hides it, and the picture goes with it.
  page.select_tab(static_cast<std::size_t>(Tab::Worlds));
  EXPECT_TRUE(page.plugin_pages().empty());
  EXPECT_TRUE(image.expired());
}

TEST_F(PluginTabs, AModelPreviewGoesOnceToTheViewerThatAsked) {
  list_and_open();
  page.plugin_view_arrived("test.tab", shows(detail({View{View::Model{"tower"}}, View{View::Model{"gate"}}})), nullptr);
  ASSERT_EQ(models.size(), 2u);
  // Only the second model has a viewer, so an answer for 77 can match that one alone.
  models[1]->viewer = 77;
  models[1]->callbacks.request(77);
  EXPECT_EQ(sent_of<intent::PluginModel>(), (std::vector<intent::PluginModel>{{"test.tab", "gate", 77}}));
  // An answer that carries an error is delivered like any other. The next one, for 78, matches no
  // viewer and reaches neither model.
  page.plugin_model_arrived(77, std::unexpected(std::string("gone")));
  page.plugin_model_arrived(78, std::unexpected(std::string("nobody")));
  EXPECT_EQ(models[0]->results, 0);
  EXPECT_EQ(models[1]->results, 1);
}

// Adds a window with an overlay root, where the confirmation dialogs open, and draws the pane as
// the page would. `drawn` is declared after `window` and so is destroyed before it.
class PluginActions : public PluginTabs {
 protected:
  void SetUp() override {
    PluginTabs::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    new kit::OverlayRoot(window.get());
    list_and_open();
  }

  // The open tab drawn as the page draws it.
  QWidget* draw() {
    // The new pane is built before the old one is deleted. Pointers into an earlier drawing are
    // dead after this call, so widgets must be looked up again.
    drawn.reset(plugin_tabs::pane(page, window.get(), kit::body(), 600, false));
    return drawn.get();
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<QWidget> drawn;
};

TEST_F(PluginActions, AKeyThatAsksFirstSendsOnlyOnConfirm) {
  page.plugin_view_arrived("test.tab", shows(section({key("wipe", true), key("sort", false)})), nullptr);
  auto* root = kit::OverlayRoot::of(window.get());
  // The section takes number 0, which makes the asking key 1 and the plain key 2.
  auto* asks = draw()->findChild<key::KeyButton*>("plugin-key-1");
  ASSERT_NE(asks, nullptr);

  // Runs the key's action directly, without a mouse event. The first round cancels and must leave
  // `sent` empty; the second uses the same key and confirms.
  asks->spec().click();
  ASSERT_NE(root->dialog(), nullptr);
  root->dialog()->findChild<key::KeyButton*>("alert-cancel")->spec().click();
  EXPECT_TRUE(sent.empty());

  asks->spec().click();
  root->dialog()->findChild<key::KeyButton*>("alert-confirm")->spec().click();
  EXPECT_EQ(sent_of<intent::PluginAction>(), (std::vector<intent::PluginAction>{{"test.tab", "wipe"}}));
  // Counts intents of every type, so a confirmed key sends its action once and nothing beside it.
  EXPECT_EQ(sent.size(), 1u);

  sent.clear();
  drawn->findChild<key::KeyButton*>("plugin-key-2")->spec().click();
  // A key that does not ask sends its action with no dialog in between.
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_EQ(sent_of<intent::PluginAction>(), (std::vector<intent::PluginAction>{{"test.tab", "sort"}}));
}

TEST_F(PluginActions, AClickableRowSendsAtOnce) {
  // The last field is the row's action. This row has one and `still` has none; the list takes
  // number 0, so the rows are items 1 and 2.
  ListItem row{"r", "Row", {}, std::nullopt, std::nullopt, std::nullopt, "open:r"};
  ListItem still{"s", "Still", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  page.plugin_view_arrived("test.tab", shows(View{View::List{{row, still}}}), nullptr);
  draw();
  // Shown so that the rows are laid out and visible before they are clicked.
  drawn->show();
  QTest::mouseClick(drawn->findChild<QWidget*>("plugin-item-2"), Qt::LeftButton);
  // A row without an action swallows the click and sends nothing.
  EXPECT_TRUE(sent.empty());
  QTest::mouseClick(drawn->findChild<QWidget*>("plugin-item-1"), Qt::LeftButton);
  EXPECT_EQ(kit::OverlayRoot::of(window.get())->dialog(), nullptr);
  EXPECT_EQ(sent_of<intent::PluginAction>(), (std::vector<intent::PluginAction>{{"test.tab", "open:r"}}));
}

TEST_F(PluginTabs, OutputWhileRunningFlagsTheWorldsAtMostEveryFiveSeconds) {
  for (Tab shown : {Tab::Worlds, Tab::Overview}) {
    page.select_tab(static_cast<std::size_t>(shown));
    // Reports the game as stopped, so each round starts without output from the round before.
    page.game_output({}, std::nullopt);
    std::vector<int> flagged;
    for (int second = 0; second <= 12; ++second) {
      // The comparison counts as 0 or 1, so the first round runs from 0 to 12 s and the second
      // from 100 to 112 s, far beyond the five-second gap after the first round's last mark.
      now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(100 * (shown == Tab::Overview) + second);
      page.game_output({"line"}, 1);
      // Takes the marks and clears them, so each second is judged on its own and not by a mark
      // left over from earlier.
      if (!std::exchange(page.reload_marks, {}).empty()) flagged.push_back(second);
    }
    // The first output marks at 0, and the next marks come at 5 and 10; 15 would be past the end.
    // With the overview shown there are none at all.
    EXPECT_EQ(flagged, shown == Tab::Worlds ? (std::vector<int>{0, 5, 10}) : std::vector<int>{});
  }
}

TEST_F(PluginTabs, AStoppedGameFlagsOnlyLoadedSectionsAndTellsItsEmbeddedViews) {
  // Never any output: nothing to read again.
  page.arrived(arrived::Worlds{std::vector<tervane_core::worlds::WorldInfo>{}});
  // The worlds are loaded, yet a stop with no output before it leaves them unmarked.
  page.game_output({}, std::nullopt);
  EXPECT_TRUE(page.reload_marks.empty());

  list_and_open();
  page.plugin_view_arrived("test.tab", shows(View{View::Schematics{"schematics"}}), nullptr);
  page.game_output({"starting"}, 5);
  page.game_output({"starting", "done"}, 5);
  EXPECT_EQ(studios.at(0)->writes, 1);  // once, when the game is first seen running
  // A section whose reading failed still counts as loaded, so it is read again after the stop.
  page.arrived(arrived::Logs{std::unexpected(std::string("unreadable"))});
  page.game_output({}, std::nullopt);
  // Only the two sections that have arrived are marked. The studio is told once that files may
  // have changed, and the output is gone.
  EXPECT_EQ(page.reload_marks, (std::vector<Section>{Section::Worlds, Section::Logs}));
  EXPECT_EQ(studios.at(0)->files, 1);
  EXPECT_FALSE(page.output());

  // The next drawing reads them again and clears the marks.
  sent.clear();
  // Each mark becomes one load request, in the same order, and the marks are used up so that a
  // further drawing does not ask again.
  before_drawing(page, nullptr);
  std::vector<Section> asked;
  for (const auto& load : sent_of<intent::LoadSection>()) asked.push_back(load.section);
  EXPECT_EQ(asked, (std::vector<Section>{Section::Worlds, Section::Logs}));
  EXPECT_TRUE(page.reload_marks.empty());
}

// The pane beside the tab list.
TEST_F(PluginActions, ThePaneShowsEachStateOfTheOpenTab) {
  // Listing the tabs again gives them titles while the tab opened in `SetUp` stays open, so its
  // option is lit and the other is not.
  page.plugin_tabs_arrived({{"test.tab", {"标签", "Test"}}, {"test.other", {"其他", "Other"}}}, nullptr);
  auto* tab_on = draw()->findChild<kit::LedOption*>("instance-plugin-tab-test.tab");
  ASSERT_NE(tab_on, nullptr);
  EXPECT_TRUE(tab_on->is_on());
  EXPECT_FALSE(drawn->findChild<kit::LedOption*>("instance-plugin-tab-test.other")->is_on());
  auto texts = [&] {
    QStringList all;
    for (auto* label : drawn->findChildren<QLabel*>()) all << label->text();
    return all;
  };
  const std::string_view reading = i18n::text("library-loading");
  // No view has arrived yet, so the pane has no page and shows the loading text.
  EXPECT_TRUE(texts().contains(QString::fromUtf8(reading.data(), static_cast<qsizetype>(reading.size()))));

  page.plugin_view_arrived("test.tab", std::unexpected(std::string("boom")), nullptr);
  draw();
  // The failed state offers the error's technical text, but no key to retry.
  EXPECT_NE(drawn->findChild<QWidget*>("plugin-technical"), nullptr);
  EXPECT_EQ(drawn->findChild<QWidget*>("instance-section-retry"), nullptr);

  page.plugin_view_arrived("test.tab", shows(View{View::WorldMap{}}), nullptr);
  // A map at the top fills the pane, so there is nothing to scroll back from and the key is left
  // out.
  EXPECT_EQ(draw()->findChild<QWidget*>("plugin-back-to-top"), nullptr);

  // Forty lines are more than the 600 px pane can show, which gives its scroll bar a range.
  std::vector<View> tall(40, View{View::Text{"a line of text", 0}});
  page.plugin_view_arrived("test.tab", shows(section(std::move(tall))), nullptr);
  draw()->show();
  auto* pane = drawn->findChild<QScrollArea*>("instance-plugin-pane");
  // The range is known only after Qt has laid the content out, so events are run until it appears;
  // setting the bar earlier would leave it at 0.
  ASSERT_TRUE(testing::pump_until([&] { return pane->verticalScrollBar()->maximum() > 0; }));
  pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
  drawn->findChild<key::KeyButton*>("plugin-back-to-top")->spec().click();
  EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
}

TEST_F(PluginActions, TheWheelOverALongTabListStaysInTheList) {
  std::vector<PluginTab> many;
  // Sixty options make the list longer than the pane is high. None has the id of the tab opened in
  // `SetUp`.
  for (int i = 0; i < 60; ++i) many.push_back({"test.tab" + std::to_string(i), {"", "Tab"}});
  page.plugin_tabs_arrived(std::move(many), nullptr);
  QScrollArea outer;
  outer.setWidgetResizable(true);
  outer.resize(800, 400);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->addWidget(plugin_tabs::pane(page, window.get(), kit::body(), 600, false));
  column->addSpacing(2000);  // the outer area can scroll too
  outer.setWidget(inner);
  outer.show();
  auto* list = inner->findChild<QScrollArea*>("instance-plugin-list");
  ASSERT_TRUE(testing::pump_until([&] { return list->verticalScrollBar()->maximum() > 0; }));
  // The end of the range is the hard case: the list cannot move any further down, and a plain
  // scroll area would let the event pass to the area around it.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());  // at its end
  const QPointF at(20, 20);
  // An angle of -120 is one ordinary wheel notch downwards, the way in which `outer` still has
  // room to move.
  QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  // The outer area has not moved, so the list kept the event even though it had no use for it.
  EXPECT_EQ(outer.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace tervane_ui::instance_detail::plugin_tabs_test
