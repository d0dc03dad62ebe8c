// The launch operations of the launcher service: what readiness finds first, the after-launch
// look-up, and a target refused before anything happens.
#include "tervane_core/launcher_service/launch_operations.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
using launching::launcher::LaunchUpdate;
using settings::QuickPlayServer;
using settings::QuickPlayWorld;

class LaunchOperations : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open() {
    // The old service must go before the same root is opened again, since it holds the root's
    // writer lock for as long as it lives.
    service_.reset();
    LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    // An ASSERT leaves only the function it stands in, so after a failure here the test body
    // itself still goes on.
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
  }

  // A game of `version` whose own Java is a runtime of major 17 (a Java home that only looks like one).
  void add(const std::string& id, const std::string& version) {
    // The release file gives the version and the script stands in for the program, which is enough
    // for the runtime to be taken as major 17 without a real Java on the host.
    dir_.write("jdk17/release", "JAVA_VERSION=\"17.0.9\"\nOS_ARCH=\"x86_64\"\n");
    dir_.write("jdk17/bin/java", "#!/bin/sh\n");
    instances::InstanceSettings settings;
    settings.java_path = dir_.path() / "jdk17" / "bin" / "java";
    auto made = service_->instances().lock()->create_as(id, {id, version, std::nullopt, instances::Loader::Vanilla},
                                                        settings, false, 1);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    // The folder is made by hand so that `readiness` gets past its first step; tests that want it
    // missing remove it again.
    fs::create_directories(service_->layout().game(id));
  }

  void add_account() {
    auto settings = service_->settings()->lock();
    ASSERT_TRUE(settings->add_offline_account("Steve", std::nullopt));
    // Selected explicitly by the key of the entry just added at the back of the list, because
    // readiness asks for a selected account and not just a saved one.
    ASSERT_TRUE(settings->select_account(settings->settings().accounts.back().key()));
  }

  // Declared before the service and therefore destroyed after it, so the service closes its files
  // while the directory still exists.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
};

TEST_F(LaunchOperations, ReadinessFindsTheFolderThenTheAccountThenJava) {
  // 1.12.2 on this host holds the game to Java 8; its own Java is 17.
  add("old", "1.12.2");
  // All three obstacles now hold at once: no folder, no account and a Java 17 where 8 is needed.
  // Settling them one by one shows the order in which they are reported.
  fs::remove_all(service_->layout().game("old"));
  EXPECT_EQ(readiness(*service_, "old", true), (Readiness{Readiness::MissingFolder{"old", "old"}}));

  ASSERT_TRUE(new_game_folder(*service_, "old"));
  ASSERT_TRUE(new_game_folder(*service_, "old"));  // an existing folder is fine
  EXPECT_EQ(readiness(*service_, "old", true), Readiness{Readiness::NoAccount{}});

  add_account();
  const auto ready = readiness(*service_, "old", true);
  const auto* conflict = std::get_if<Readiness::JavaConflict>(&ready.value);
  ASSERT_NE(conflict, nullptr);
  EXPECT_EQ(conflict->chosen, 17u);
  EXPECT_EQ(conflict->needed, 8u);
  // Which offer comes out depends on the Java installations of the host, so only the rule that an
  // offer names a major is checked.
  if (conflict->offer != Readiness::JavaConflict::Offer::None) {
    EXPECT_NE(conflict->offer_major, 0u);
  }
  // Answered once: the Java step is skipped.
  EXPECT_EQ(readiness(*service_, "old", false), Readiness{Readiness::Ready{}});

  // A game without a rule its Java breaks, and a game the store does not know, are ready.
  add("modern", "1.21.4");
  EXPECT_EQ(readiness(*service_, "modern", true), Readiness{Readiness::Ready{}});
  // The account is already selected here, so the unknown id goes through all three steps: no
  // record, an account, and no Java answer to object to.
  EXPECT_EQ(readiness(*service_, "ghost", true), Readiness{Readiness::Ready{}});
  EXPECT_EQ(new_game_folder(*service_, "ghost").error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_FALSE(fs::exists(service_->layout().game("ghost")));
}

TEST_F(LaunchOperations, AnIdThatNamesNoFolderIsCheckedLikeAnUnknownGame) {
  // None of these is a plain folder name, and the layout would stop the program on one. They show
  // that readiness checks the id before it asks for a path.
  const char* const ids[] = {"", ".", "..", "a/b", "../profiles"};
  for (const char* id : ids) EXPECT_EQ(readiness(*service_, id, true), Readiness{Readiness::NoAccount{}}) << id;
  add_account();
  for (const char* id : ids) {
    EXPECT_EQ(readiness(*service_, id, true), Readiness{Readiness::Ready{}}) << id;
    // Making a folder has to fail for these ids as well, or a name like "../profiles" would reach
    // outside the games' own directory.
    EXPECT_FALSE(new_game_folder(*service_, id).has_value()) << id;
  }
}

TEST_F(LaunchOperations, AccountsWithoutTheSelectedOneCountAsNone) {
  // The settings file is written while no service is open, so the next `open` reads it from disk
  // and no running store can overwrite it.
  service_.reset();
  dir_.write("data/settings.json",
             R"({"schema": 1, "accounts": [{"name": "Alex"}, {"name": "Steve"}], "selected_account": "Nobody"})");
  open();
  add("game", "1.21.4");
  EXPECT_EQ(readiness(*service_, "game", true), Readiness{Readiness::NoAccount{}});
  // Selecting one of the two saved names is all that changes between the two checks, which pins
  // the cause on the selection.
  ASSERT_TRUE(service_->settings()->lock()->select_account("Steve"));
  EXPECT_EQ(readiness(*service_, "game", true), Readiness{Readiness::Ready{}});
}

TEST_F(LaunchOperations, AfterLaunchTakesTheGamesChoiceOverTheLaunchers) {
  add("kept", "1.21.4");
  add("hidden", "1.21.4");
  // With nothing set on either side the defaults apply: the window stays, and it comes to the
  // front at the end.
  EXPECT_EQ(after_launch(*service_, "kept"), (AfterLaunchWindow{.hide = false, .foreground_on_exit = true}));
  {
    auto settings = service_->settings()->lock();
    // This is a copy; the store changes only when it is handed back whole through
    // `set_preferences`.
    auto preferences = settings->settings().preferences;
    preferences.after_launch = settings::AfterLaunch::Hide;
    preferences.foreground_on_exit = false;
    ASSERT_TRUE(settings->set_preferences(preferences));
  }
  {
    // The scope releases the instance store before `after_launch` reads the same settings again.
    auto store = service_->instances().lock();
    auto own = store->get("kept")->settings;
    own.launch.after_launch = settings::AfterLaunch::Keep;
    ASSERT_TRUE(store->update_settings("kept", own));
  }
  // The game's Keep wins over the launcher's Hide, while `foreground_on_exit` follows the
  // launcher's preference in all three cases.
  EXPECT_EQ(after_launch(*service_, "kept"), (AfterLaunchWindow{.hide = false, .foreground_on_exit = false}));
  EXPECT_EQ(after_launch(*service_, "hidden"), (AfterLaunchWindow{.hide = true, .foreground_on_exit = false}));
  // An unknown game has no choice of its own, so it gets the launcher's Hide.
  EXPECT_EQ(after_launch(*service_, "ghost"), (AfterLaunchWindow{.hide = true, .foreground_on_exit = false}));
}

TEST_F(LaunchOperations, ARefusedTargetTakesNoLeaseAndClosesTheUpdates) {
  add("game", "1.21.4");
  add_account();
  const struct {
    settings::QuickPlay target;
    const char* message;
  } refused[] = {
      {QuickPlayWorld{"a/b"}, "instance launch settings are not valid: the world name is not a valid save folder"},
      {QuickPlayServer{"host:0"}, "instance launch settings are not valid: the port is not a number from 1 to 65535"},
      {QuickPlayServer{"host:70000"},
       "instance launch settings are not valid: the port is not a number from 1 to 65535"},
  };
  // Each case gets a new channel, since the launch closes the one it is given.
  for (const auto& c : refused) {
    tervane_runtime::Channel<LaunchUpdate> updates;
    auto run = launch_world(*service_, "game", c.target, updates, {});
    ASSERT_FALSE(run.has_value()) << c.message;
    EXPECT_EQ(run.error().kind(), ServiceError::Kind::Store);
    EXPECT_EQ(run.error().message(), c.message);
    EXPECT_TRUE(updates.is_finished()) << c.message;  // closed, nothing sent
    // Reserving succeeds only if the refused launch left no lease behind. The result is a
    // temporary that ends with the statement, so it does not stand in the way of the next case.
    EXPECT_TRUE(service_->instances().reserve("game").has_value()) << c.message;
  }

  // A server with blanks around it passes the check: this launch stops only at the missing folder.
  fs::remove_all(service_->layout().game("game"));
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto run = launch_world(*service_, "game", QuickPlayServer{" host:25565 "}, updates, {});
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().kind(), ServiceError::Kind::GameFolderMissing);
  // Only the closing is checked here, because this launch got past the target check and no promise
  // is made about what it sent.
  EXPECT_TRUE(updates.is_closed());
}

}  // namespace
}  // namespace tervane_core::launcher_service
