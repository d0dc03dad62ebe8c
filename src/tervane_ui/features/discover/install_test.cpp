// The Discover page's installs, installed marks, updates and saved versions, on the real service
// with a fake catalogue whose files a loopback TLS server hands out.
#include "tervane_ui/features/discover/install.hpp"

#include <QKeyEvent>
#include <QWidget>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/fake_content_source.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover {
namespace install_test {

namespace fs = std::filesystem;
namespace api = tervane_plugin_api::content;
using model::ProjectKind;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;
using testing::pump_until;

// Tests and catalogue share this digest: a file on disk is recognised when its bytes hash to the
// value stored in a version.
std::string sha1_of(const std::string& bytes) {
  return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(bytes));
}

// A catalogue of projects by id; files are known by their SHA-1, and a project's newest version
// is whatever `latest` names.
class Catalogue final : public tervane_testkit::FakeContentSource {
 public:
  // The id has to equal the source string that the tests pass to install, update and save.
  Catalogue() : FakeContentSource("tervane.modrinth", "Modrinth") {}

  // An unknown project gives an empty list, not an error, and the flag is ignored.
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string& project, bool) const override {
    std::lock_guard guard(mutex_);
    const auto found = projects.find(project);
    return found == projects.end() ? std::vector<api::Version>{} : found->second;
  }
  // Maps each known file key to its version and leaves unknown keys out. It can also be made to
  // block, which lets a test change the page's query while an answer is still on its way.
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    std::unique_lock guard(mutex_);
    // Each hold is used up by one call, so with a single hold the first call blocks and a second
    // one made meanwhile answers at once.
    if (held_identifies_ > 0) {
      --held_identifies_;
      ++waiting_;
      arrived_.notify_all();
      // The wait gives up the mutex while blocked, so release_identify and the other methods can
      // still lock it.
      arrived_.wait(guard, [this] { return released_; });
    }
    api::VersionsByKey out;
    for (const auto& file : files)
      if (const auto* version = by_sha1(file.key)) out[file.key] = *version;
    return out;
  }
  // Ignores the loader and game version arguments and answers from `latest` alone. With latest
  // naming v2 for "mine", the key of the v1 file maps to v2. A file that is already v2 also maps
  // to v2, so a caller has to compare the two to see that there is no update.
  PluginResult<api::VersionsByKey> latest_for(HostContext&, const std::vector<api::FileIdentity>& files,
                                              const std::string&, const std::optional<std::string>&) const override {
    std::lock_guard guard(mutex_);
    api::VersionsByKey out;
    for (const auto& file : files) {
      const auto* version = by_sha1(file.key);
      // Projects without an entry in latest are left out. The lookup with at() below relies on
      // add() filing each version under its own project_id.
      if (version == nullptr || !latest.contains(version->project_id)) continue;
      for (const auto& candidate : projects.at(version->project_id))
        if (candidate.id == latest.at(version->project_id)) out[file.key] = candidate;
    }
    return out;
  }
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    std::vector<api::ProjectSummary> out;
    out.reserve(ids.size());
    // The "Title " prefix makes the summary's title differ from the id, so a test can tell which
    // of the two a message shows.
    for (const auto& id : ids) out.push_back(api::ProjectSummary{.id = id, .slug = id, .title = "Title " + id});
    return out;
  }

  // The next identification waits until `release_identify`.
  void hold_identify() {
    std::lock_guard guard(mutex_);
    ++held_identifies_;
    // Must be false before the held call arrives, or its wait would end immediately.
    released_ = false;
  }
  // Lets a test be sure the call is really blocked before it goes on; gives false after 30
  // seconds. waiting_ is never lowered, so once a call has been held, this answers true straight
  // away.
  bool wait_identify_held() {
    std::unique_lock guard(mutex_);
    return arrived_.wait_for(guard, std::chrono::seconds(30), [this] { return waiting_ > 0; });
  }
  void release_identify() {
    std::lock_guard guard(mutex_);
    // The flag is set under the mutex, so a call that hasn't begun to wait yet still sees it and
    // doesn't miss the wake-up.
    released_ = true;
    arrived_.notify_all();
  }

  // Versions stand in the order add() was called.
  std::map<std::string, std::vector<api::Version>> projects;
  std::map<std::string, std::string> latest;

 private:
  // Searches through each file of the catalogue and returns the first match. The pointer leads
  // into projects and is good only until that project's list changes.
  const api::Version* by_sha1(const std::string& sha1) const {
    for (const auto& [id, list] : projects)
      for (const auto& version : list)
        for (const auto& file : version.files)
          if (file.sha1 == sha1) return &version;
    return nullptr;
  }

  // The lock, the condition and the counters are mutable because the overrides that use them are
  // const.
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  mutable int held_identifies_ = 0;
  mutable int waiting_ = 0;
  bool released_ = true;
};

// A save panel that answers what the test set, and remembers how it was asked.
class AnsweringPanels final : public platform::FilePanels {
 public:
  // Opening files isn't part of these tests, so it answers with no files at once.
  void open(const platform::OpenOptions&, std::function<void(std::vector<fs::path>)> done) override { done({}); }
  // Calls done before returning, so a test can read the asked folder and name right after
  // save_version_as.
  void save(const fs::path& folder, const std::string& name,
            std::function<void(std::optional<fs::path>)> done) override {
    asked_folder = folder;
    asked_name = name;
    done(answer);
  }
  // Empty stands for a cancelled panel.
  std::optional<fs::path> answer;
  fs::path asked_folder;
  std::string asked_name;
};

// Joins a real launcher service to a Discover page: the Catalogue supplies versions, a local HTTPS
// server supplies their files, and a manual clock drives the page's timers. Usually a test fills
// the catalogue with add(), makes the game current with choose_game(), calls the page and then
// waits with settle().
class DiscoverInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
    (void)toast::posted().take_all();
    catalogue->serve_every_kind();
    catalogue->set_filters(api::FilterChoices{});
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir.path() / "data";
    tervane_transfer::HttpTransportOptions transport;
    // The server's certificate comes from the test authority, so the transport has to be told to
    // accept it.
    transport.ca_file = authority.ca_file();
    auto https = tervane_transfer::HttpTransport::create(transport);
    ASSERT_TRUE(https);
    options.transport = std::make_shared<tervane_transfer::HttpTransport>(std::move(*https));
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    options.plugins = {catalogue};
    service = testing::open_service(std::move(options));
    ASSERT_TRUE(service);
    // Fabric on 1.20.1 matches what add() writes into each version, so the added versions fit this
    // game.
    auto made = service->instances().lock()->create(
        {.name = "Game", .game_version = "1.20.1", .loader_version = std::nullopt,
         .loader = tervane_core::instances::Loader::Fabric},
        100);
    ASSERT_TRUE(made);
    game = made->id;
    page.set_worker(testing::worker_over(service, timers));
    page.set_file_panels(&panels);
    QObject::connect(&page, &Discover::lists_changed, &page, [this] { ++lists_changed; });
    window.resize(1000, 800);
    // The dependency prompt opens in the overlay root of the window given to install, and
    // dialog_key searches it there.
    root = new kit::OverlayRoot(&window);
  }
  // The language is shared by the whole process, so it is put back for the tests that follow.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  // A version of the project with one jar served at /<file>, needing the given projects.
  void add(const std::string& project, const std::string& id, const std::string& file,
           std::vector<std::string> needs = {}, api::DependencyKind need_kind = api::DependencyKind::Required,
           bool serve = true) {
    // The contents follow from the file name, so a test can write the same text into the mods
    // folder and have that file recognised.
    const std::string bytes = "bytes of " + file;
    // With serve false the version is listed but its address has no file behind it, so the
    // download fails.
    if (serve) files.serve("/" + file, bytes);
    api::Version version;
    version.id = id;
    version.project_id = project;
    version.number = id;
    version.game_versions = {"1.20.1"};
    version.loaders = {"fabric"};
    // Later versions get a later day: the first has 01, the second 02. One digit is appended, so
    // this holds for up to nine versions per project.
    version.published = "2024-01-0" + std::to_string(catalogue->projects[project].size() + 1);
    // Size and SHA-1 describe the served bytes exactly, so a download can be checked against them.
    version.files = {api::VersionFile{.url = files.url("/" + file),
                                      .filename = file,
                                      .primary = true,
                                      .size = bytes.size(),
                                      .sha1 = sha1_of(bytes),
                                      .download_page = std::nullopt}};
    for (auto& need : needs)
      version.dependencies.push_back({.project_id = std::move(need), .version_id = std::nullopt, .kind = need_kind});
    catalogue->projects[project].push_back(std::move(version));
  }

  // install and update_installed read the current card, so without this call the page acts as if
  // no game were selected.
  void choose_game(ProjectKind kind = ProjectKind::mod) {
    live::LibraryCard card;
    card.id = game;
    card.name = "Game";
    card.game_version = "1.20.1";
    card.loader = tervane_core::instances::Loader::Fabric;
    page.set_inputs({card}, game, false);
    page.change_query({DiscoverChange::Kind{kind}});
  }

  fs::path mods() const { return service->layout().game(game) / "mods"; }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    out.reserve(toast::posted().toasts().size());
    for (const auto& posted : toast::posted().toasts()) out.push_back(posted.message);
    return out;
  }
  // The jars added to the game, in the order they were installed.
  std::vector<std::string> added() const {
    // Reads the game's history log and keeps only the change events; their subjects are file
    // names.
    std::vector<std::string> out;
    auto read = tervane_core::instances::HistoryLog::for_instance(service->layout().root(), game).read();
    for (const auto& event : read->events)
      if (const auto* change = std::get_if<tervane_core::instances::ChangeEvent>(&event)) out.push_back(change->subject);
    return out;
  }
  bool idle() const { return page.state().installing.empty(); }
  // Null both when no dialog is open and when it has no such key, so it can serve as the condition
  // of settle().
  key::KeyButton* dialog_key(const char* id) const {
    return root->dialog() ? root->dialog()->findChild<key::KeyButton*>(id) : nullptr;
  }
  // Pumps while moving the busy clock, so a job's result is collected.
  bool settle(const std::function<bool()>& done) {
    // The manual clock stands still unless it is moved, so a plain pump would not collect a job's
    // result. The condition is tested after the tick and sees what that tick changed.
    return pump_until([&] {
      timers->advance(runtime::busy_interval);
      return done();
    });
  }

  // Members are built in the order written, so the application exists before the page and the
  // window further down.
  bool app = (testing::test_app(), true);  // before any widget
  tervane_testkit::TempDir dir;
  tervane_testkit::TestAuthority authority;
  // Takes the authority by reference to the member above, which therefore has to be declared
  // first.
  tervane_testkit::HttpServer files{authority};
  std::shared_ptr<Catalogue> catalogue = std::make_shared<Catalogue>();
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::shared_ptr<runtime::ManualTimers> timers = std::make_shared<runtime::ManualTimers>();
  AnsweringPanels panels;
  std::string game;
  // Stands after panels, of which it is given a plain pointer, so it is destroyed before them.
  Discover page;
  int lists_changed = 0;
  QWidget window;
  kit::OverlayRoot* root = nullptr;
};

TEST_F(DiscoverInstall, AModWithoutAGameIsRefusedAndAModpackNeedsNone) {
  // The pack's file isn't served: the test needs the modpack job to start without a game, not to
  // succeed.
  add("pack", "p1", "pack.mrpack", {}, api::DependencyKind::Required, false);
  page.install(ProjectKind::mod, "tervane.modrinth", "sodium", "Sodium", std::nullopt, &window);
  EXPECT_EQ(messages(), std::vector<std::string>{"Create a game in the Library first"});
  // The refusal comes before the dependency check is counted.
  EXPECT_EQ(page.dependency_checks(), 0u);
  EXPECT_TRUE(idle());

  page.install(ProjectKind::modpack, "tervane.modrinth", "pack", "Pack", std::nullopt, &window);
  // The mark is set before install returns, so no pumping is needed to see it.
  EXPECT_TRUE(page.state().installing.contains("pack"));
  ASSERT_TRUE(settle([&] { return idle(); }));
  const auto said = messages();
  // The first message is still the refusal from above; the pack adds its start and its failure.
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[1], "Installing Pack; progress is in Activity");
  EXPECT_EQ(said[2], "Didn't install Pack");
}

TEST_F(DiscoverInstall, AModWithNothingToAskInstallsAtOnce) {
  add("solo", "s1", "solo.jar");
  choose_game();
  page.install(ProjectKind::mod, "tervane.modrinth", "solo", "Solo", std::nullopt, &window);
  EXPECT_TRUE(idle());  // not while the check runs
  EXPECT_EQ(page.dependency_checks(), 1u);
  // Being idle isn't enough to wait for: the mark isn't set while the check runs, so that alone
  // would hold at once. The second message shows that the job has ended.
  ASSERT_TRUE(settle([&] { return idle() && messages().size() == 2; }));
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Installing Solo; progress is in Activity",
                                                  "Installed solo.jar into Game"}));
  EXPECT_TRUE(fs::exists(mods() / "solo.jar"));
  // The marks are read again for the same game, kind and source.
  ASSERT_TRUE(settle([&] { return page.state().installed.contains("solo"); }));
}

TEST_F(DiscoverInstall, OfThreeDependenciesTheSecondFailsAndTheRestInstall) {
  add("main", "m1", "main.jar", {"dep-a", "dep-b", "dep-c"});
  add("dep-a", "a1", "dep-a.jar");
  add("dep-b", "b1", "dep-b.jar", {}, api::DependencyKind::Required, false);  // its file is not served
  add("dep-c", "c1", "dep-c.jar");
  choose_game();
  page.install(ProjectKind::mod, "tervane.modrinth", "main", "Main", std::nullopt, &window);
  ASSERT_TRUE(settle([&] { return dialog_key("dependency-together") != nullptr; }));
  // Four items are the three dependencies and the mod itself.
  EXPECT_EQ(dialog_key("dependency-together")->spec().label_text, "Install together (4 items)");
  dialog_key("dependency-together")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);
  ASSERT_TRUE(settle([&] { return idle() && messages().size() == 2; }));
  // The failed dep-b leaves no entry, and the order shows dependencies going in one after another
  // with the project last.
  EXPECT_EQ(added(), (std::vector<std::string>{"dep-a.jar", "dep-c.jar", "main.jar"}));
  const auto& shown = toast::posted().toasts();
  ASSERT_EQ(shown.size(), 2u);
  // The name in the toast is the title from project_summaries, carried through the report and the
  // chosen dependency. The failure takes the place of the success message, although main.jar did
  // install.
  EXPECT_EQ(shown[1].message, "Title dep-b didn't install; Main may not launch");
  EXPECT_EQ(shown[1].kind, toast::ToastKind::Error);
  ASSERT_TRUE(shown[1].technical_details);
  EXPECT_TRUE(shown[1].technical_details.value_or("").starts_with("Title dep-b: "))
      << shown[1].technical_details.value_or("");
}

TEST_F(DiscoverInstall, ConflictsAloneStillAskAndInstallTheModAlone) {
  add("other", "o1", "other.jar");
  add("main", "m1", "main.jar", {"other"}, api::DependencyKind::Incompatible);
  choose_game();
  page.install(ProjectKind::mod, "tervane.modrinth", "other", "Other", std::nullopt, &window);
  // The conflicting mod must be in the game before main is checked. Waiting for idle too makes
  // sure that the job's result was collected, not just that the file appeared.
  ASSERT_TRUE(settle([&] { return fs::exists(mods() / "other.jar") && idle(); }));
  page.install(ProjectKind::mod, "tervane.modrinth", "main", "Main", std::nullopt, &window);
  ASSERT_TRUE(settle([&] { return dialog_key("dependency-together") != nullptr; }));
  ASSERT_NE(dialog_key("dependency-alone"), nullptr);
  // With nothing to install alongside, the two choices would mean the same, so one key is hidden
  // and the other relabelled.
  EXPECT_TRUE(dialog_key("dependency-alone")->isHidden());
  EXPECT_EQ(dialog_key("dependency-together")->spec().label_text, "Install just it");
  dialog_key("dependency-together")->spec().click();
  ASSERT_TRUE(settle([&] { return fs::exists(mods() / "main.jar") && idle(); }));
  EXPECT_EQ(added(), (std::vector<std::string>{"other.jar", "main.jar"}));
}

TEST_F(DiscoverInstall, AProjectFailureShowsOnlyTheInstallFailure) {
  add("dep", "d1", "dep.jar");
  add("main", "m1", "main.jar", {"dep"});
  choose_game();
  // A version that is not listed: the project fails after its dependency installed.
  page.run_install({.game = game, .source = "tervane.modrinth", .project = "main", .version = "gone",
                    .kind = ProjectKind::mod, .dependencies = {{.project = "dep", .version = "d1", .title = "Dep"}}},
                   "Game", "Main");
  ASSERT_TRUE(settle([&] { return idle(); }));
  const auto& shown = toast::posted().toasts();
  // One toast for the start and one for the failure; the dependency that did install gets no
  // message of its own.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].message, "Didn't install Main");
  EXPECT_EQ(shown[1].technical_details, "no version fits this instance");
  // A dependency isn't removed again when the project after it fails.
  EXPECT_TRUE(fs::exists(mods() / "dep.jar"));
}

TEST_F(DiscoverInstall, AWindowClosedDuringTheCheckInstallsNothing) {
  add("main", "m1", "main.jar", {"dep"});
  add("dep", "d1", "dep.jar");
  choose_game();
  auto* doomed = new QWidget;
  // The window gets an overlay root, so the prompt could have opened there had the window lived
  // on.
  new kit::OverlayRoot(doomed);
  page.install(ProjectKind::mod, "tervane.modrinth", "main", "Main", std::nullopt, doomed);
  // Deleted before any events are pumped, so the check's callback can't have run yet and finds its
  // window pointer null.
  delete doomed;
  // The check's answer finds no window: no prompt, no job.
  pump_until([] { return false; }, std::chrono::milliseconds(500));
  timers->advance(runtime::busy_interval);
  // A started job would have posted its "Installing" message, so an empty list shows that none was
  // started.
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(idle());
  EXPECT_FALSE(fs::exists(mods() / "main.jar"));
}

TEST_F(DiscoverInstall, BusyTicksAnnounceTheListsAndOnceMoreAtTheEnd) {
  add("solo", "s1", "solo.jar");
  choose_game();
  tervane_testkit::Gate gate;
  // Holds the server's answer back, which keeps the job running for as long as the test wants to
  // count ticks.
  files.inject("/solo.jar", tervane_testkit::When::always(), tervane_testkit::Fault::hold_before_headers(gate));
  page.run_install({.game = game, .source = "tervane.modrinth", .project = "solo", .version = std::nullopt,
                    .kind = ProjectKind::mod, .dependencies = {}},
                   "Game", "Solo");
  // Goes on only once the download has reached the server and is waiting at the gate.
  ASSERT_TRUE(gate.wait_for_waiting(1));
  pump_until([&] { return messages().size() == 1; });
  const int before = lists_changed;
  timers->advance(runtime::busy_interval);
  timers->advance(runtime::busy_interval);
  // Each busy tick announces the lists once while a job runs.
  EXPECT_EQ(lists_changed, before + 2);
  gate.open();
  ASSERT_TRUE(settle([&] { return idle(); }));
  // Taken after the job has ended; a further tick must not add to it, which shows that the busy
  // timer no longer announces.
  const int ended = lists_changed;
  timers->advance(runtime::busy_interval);
  EXPECT_EQ(lists_changed, ended);  // the final notice came with the result
  EXPECT_GT(ended, before + 2);
}

TEST_F(DiscoverInstall, MarksAreLookedUpOncePerKeyAndALateAnswerIsDropped) {
  add("mine", "v1", "mine.jar");
  ASSERT_TRUE(fs::create_directories(mods()));
  // Same text as add() serves for this name, so the file is identified as v1 of "mine" without
  // having been installed by the service.
  std::ofstream(mods() / "mine.jar") << "bytes of mine.jar";
  // Has to come before choose_game, which starts the lookup that is to be held.
  catalogue->hold_identify();
  choose_game();
  EXPECT_EQ(page.installed_lookups(), 1u);
  // Game, kind and source are unchanged, so neither call starts another lookup.
  page.refresh_installed();
  page.refresh_installed();
  EXPECT_EQ(page.installed_lookups(), 1u);
  ASSERT_TRUE(catalogue->wait_identify_held());
  // Shaders are asked for while the mods' answer is still out.
  page.change_query({DiscoverChange::Kind{ProjectKind::shader}});
  // The kind is part of the key, so the change starts a second lookup while the first is still
  // blocked.
  EXPECT_EQ(page.installed_lookups(), 2u);
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  catalogue->release_identify();
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  // The answer for mods arrives when the page is on shaders. Were it not dropped, "mine" would
  // show up among the marks here.
  EXPECT_TRUE(page.state().installed.empty());

  // Back on mods the marks load; another game empties them at once.
  page.change_query({DiscoverChange::Kind{ProjectKind::mod}});
  ASSERT_TRUE(settle([&] { return page.state().installed.contains("mine"); }));
  EXPECT_EQ(page.state().installed.at("mine").file_name, "mine.jar");
  // No card has this id; the old marks must go at once, without waiting for a new lookup.
  page.set_inputs(page.state().cards, std::string("another"), false);
  EXPECT_TRUE(page.state().installed.empty());
}

TEST_F(DiscoverInstall, AnUpdateReplacesTheFileKeepsItDisabledAndDropsTheMark) {
  add("mine", "v1", "mine-1.jar");
  add("mine", "v2", "mine-2.jar");
  add("off", "o1", "off-1.jar");
  add("off", "o2", "off-2.jar");
  catalogue->latest = {{"mine", "v2"}, {"off", "o2"}};
  ASSERT_TRUE(fs::create_directories(mods()));
  std::ofstream(mods() / "mine-1.jar") << "bytes of mine-1.jar";
  // The suffix marks a disabled mod; the bytes are still those of off-1.jar, so the contents can
  // be recognised.
  std::ofstream(mods() / "off-1.jar.disabled") << "bytes of off-1.jar";
  choose_game();
  ASSERT_TRUE(settle([&] { return page.state().installed.contains("mine"); }));
  EXPECT_EQ(page.state().installed.at("mine").update, "v2");

  // The first update goes through the page's intent handling and the second calls update_installed
  // directly, so both ways in are covered.
  page.handle({DiscoverIntent::Update{.source = "tervane.modrinth", .project = "mine", .title = "Mine",
                                      .file_name = "mine-1.jar", .version = "v2", .kind = ProjectKind::mod}});
  // An update sets no installing mark, so its end is seen by the count of messages: the start and
  // the result.
  ASSERT_TRUE(settle([&] { return messages().size() == 2; }));
  // One at a time: an update holds the game.
  page.update_installed(ProjectKind::mod, "tervane.modrinth", "off", "Off", "off-1.jar.disabled", "o2");
  ASSERT_TRUE(settle([&] { return messages().size() == 4; }));
  EXPECT_TRUE(fs::exists(mods() / "mine-2.jar"));
  EXPECT_FALSE(fs::exists(mods() / "mine-1.jar"));
  // The new file takes over the suffix, so updating a disabled mod doesn't enable it.
  EXPECT_TRUE(fs::exists(mods() / "off-2.jar.disabled"));
  EXPECT_FALSE(fs::exists(mods() / "off-1.jar.disabled"));
  const auto said = messages();
  EXPECT_NE(std::ranges::find(said, "Updated to mine-2.jar (Game)"), said.end());
  ASSERT_TRUE(settle([&] {
    const auto& marks = page.state().installed;
    return marks.contains("mine") && marks.at("mine").file_name == "mine-2.jar";
  }));
  // The file is now the latest version, so the mark stays but no longer offers an update.
  EXPECT_FALSE(page.state().installed.at("mine").update);
}

TEST_F(DiscoverInstall, AnUpdateOfABusyGameFailsWithoutATask) {
  add("mine", "v1", "mine-1.jar");
  choose_game();
  // Holding this reservation makes the game busy, as another running operation would.
  auto lease = service->instances().reserve(game);
  ASSERT_TRUE(lease);
  page.update_installed(ProjectKind::mod, "tervane.modrinth", "mine", "Mine", "mine-0.jar", "v1");
  ASSERT_TRUE(settle([&] { return messages().size() == 2; }));
  const auto& shown = toast::posted().toasts();
  EXPECT_EQ(shown[1].message, "Didn't update Mine");
  EXPECT_EQ(shown[1].technical_details, "instance \"" + game + "\" has an operation in progress");
  // The refusal comes before an activity task is made, so the finished list stays empty.
  EXPECT_TRUE(tervane_core::launcher_service::activity_view(*service, 10).finished.empty());
  // A game that is not in the library is not updated, and nothing is said.
  page.set_inputs({}, game, false);
  page.update_installed(ProjectKind::mod, "tervane.modrinth", "mine", "Mine", "mine-0.jar", "v1");
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(DiscoverInstall, SavingAsksWhereAndACancelledPanelLeavesThePathAlone) {
  add("mine", "v1", "mine-1.jar");
  // A hostile-looking path as file name, needed only for the suggested name; the file itself is
  // never fetched.
  add("mine", "v2", "../up.jar", {}, api::DependencyKind::Required, false);
  const fs::path home = dir.path() / "home";
  ASSERT_TRUE(fs::create_directories(home));
  const fs::path target = home / "kept.jar";
  std::ofstream(target) << "mine";
  // HOME belongs to the process, so its value is kept to be put back at the end.
  const std::optional<QByteArray> old_home =
      qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME")) : std::nullopt;
  qputenv("HOME", home.string().c_str());

  panels.answer = std::nullopt;
  page.save_version_as("tervane.modrinth", "mine", "v1", "mine-1.jar", "Mine");
  EXPECT_EQ(panels.asked_folder, home);
  EXPECT_EQ(panels.asked_name, "mine-1.jar");
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(messages().empty());
  // Cancelling must neither start a job nor touch a file that is already in the folder.
  EXPECT_EQ(tervane_testkit::file_contents(target), "mine");

  // A name that is no plain file name is not offered.
  page.save_version_as("tervane.modrinth", "mine", "v2", "../up.jar", "Mine");
  // The panel was last asked with "mine-1.jar", so the empty name shows that it was asked again
  // and offered nothing.
  EXPECT_EQ(panels.asked_name, "");

  panels.answer = home / "saved.jar";
  page.save_version_as("tervane.modrinth", "mine", "v1", "mine-1.jar", "Mine");
  ASSERT_TRUE(settle([&] { return messages().size() == 2; }));
  EXPECT_EQ(messages()[1], "Saved to " + (home / "saved.jar").string());
  EXPECT_EQ(tervane_testkit::file_contents(home / "saved.jar"), "bytes of mine-1.jar");

  // Walks down the order of folders: HOME first, then USERPROFILE, then the launcher's root. The
  // profile folder is never created here, so the panel's folder is passed on even if it doesn't
  // exist.
  qunsetenv("HOME");
  qputenv("USERPROFILE", (dir.path() / "profile").string().c_str());
  panels.answer = std::nullopt;
  page.save_version_as("tervane.modrinth", "mine", "v1", "mine-1.jar", "Mine");
  EXPECT_EQ(panels.asked_folder, dir.path() / "profile");
  qunsetenv("USERPROFILE");
  page.save_version_as("tervane.modrinth", "mine", "v1", "mine-1.jar", "Mine");
  EXPECT_EQ(panels.asked_folder, service->layout().root());
  if (old_home) qputenv("HOME", *old_home);
}

// Needs no service or page: the toast builders get ready-made results, so their wording is tested
// apart from how an install runs.
TEST(DiscoverInstallToasts, OneToastTellsHowAnInstallEnded) {
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  using tervane_core::ServiceError;
  using tervane_core::launcher_service::ModpackInstall;
  tervane_core::instances::InstanceRecord record;
  record.name = "Pack";
  const ContentInstalled two_failed{.file = "main.jar",
                                    .failed = {{.title = "A", .error = "gone"}, {.title = "B", .error = "broken"}}};
  const auto with_failures = content_install_toast(two_failed, "Game", "Main");
  // Both titles stand in one message, and each error goes on its own line of the details in the
  // same order.
  EXPECT_EQ(with_failures.message, "A, B didn't install; Main may not launch");
  EXPECT_EQ(with_failures.technical_details, "A: gone\nB: broken");
  EXPECT_TRUE(with_failures.is_sticky);
  EXPECT_EQ(content_install_toast(ContentInstalled{.file = "main.jar", .failed = {}}, "Game", "Main").message,
            "Installed main.jar into Game");
  // Some errors have a message of their own, which is shown in place of the general "Didn't
  // install" text.
  EXPECT_EQ(content_install_toast(std::unexpected(ServiceError::manual_download("x.jar")), "Game", "Main").message,
            "The author of x.jar allows downloading it only on the website");

  // Counts of 1 and 3 cover the singular and plural wording, and 0 the plain success. The last
  // case expects "The Pack", the title passed in, where the others expect the record's "Pack".
  const struct {
    tervane_core::Result<ModpackInstall> result;
    const char* message;
    toast::ToastKind kind;
    bool sticky;
  } cases[] = {
      {ModpackInstall{.record = record, .manual = 1},
       "Installed modpack Pack; 1 file has to be downloaded on the website", toast::ToastKind::Info, true},
      {ModpackInstall{.record = record, .manual = 3},
       "Installed modpack Pack; 3 files have to be downloaded on the website", toast::ToastKind::Info, true},
      {ModpackInstall{.record = record, .manual = 0}, "Installed modpack Pack", toast::ToastKind::Success, false},
      {std::unexpected(ServiceError::no_fitting_version()), "Didn't install The Pack", toast::ToastKind::Error, true},
  };
  for (const auto& c : cases) {
    const auto shown = modpack_install_toast(c.result, "The Pack");
    EXPECT_EQ(shown.message, c.message);
    EXPECT_EQ(shown.kind, c.kind) << c.message;
    EXPECT_EQ(shown.is_sticky, c.sticky) << c.message;
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

}  // namespace install_test
}  // namespace tervane_ui::features::discover
