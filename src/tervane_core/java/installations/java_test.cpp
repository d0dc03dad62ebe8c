#include "tervane_core/java/installations/java.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/kill_at_rename.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_testkit/test_child.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_core::java::installations {
namespace {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using tervane_testkit::HttpRequest;
using tervane_testkit::HttpResponse;

// Every file of the game mirror on loopback, a data folder, and a Java service over both. With
// `front`, the runtime list's origin is a second server placed before the mirror in the chain.
struct Fixture {
  explicit Fixture(bool front_first = false) : mirror(authority), front(authority) {
    mirror.point(endpoints);
    std::string settings = R"({"schema": 1})";
    if (front_first) {
      endpoints.launcher_meta.replace(0, mirror.base_url().size(), front.base_url());
      settings = R"({"schema": 1, "download_source": "official_first", "mirrors": [{"official_prefix": ")" +
                 front.base_url() + R"(", "mirror_prefix": ")" + mirror.base_url() + R"("}]})";
    }
    dir.write("settings.json", settings);
    auto store = settings::SettingsStore::open(dir.path(), endpoints);
    EXPECT_TRUE(store.has_value());
    shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    tt::HttpTransportOptions options;
    options.ca_file = authority.ca_file();
    auto transport = tt::HttpTransport::create(options);
    EXPECT_TRUE(transport.has_value());
    network::Network net(std::make_shared<tt::HttpTransport>(std::move(*transport)), shared, dir.path() / "partial");
    auto library = instances::InstanceStore::open(storage::Layout(dir.path()));
    EXPECT_TRUE(library.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*library));
    java = std::make_unique<Java>(
        Java::Handles{net, storage::Layout(dir.path()), shared, tasks, hub, *registry, endpoints});
  }

  fs::path runtimes() const { return dir.path() / "runtimes"; }
  // What "runtimes" holds, as names.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(runtimes(), ec)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<activity::FinishedTask> finished() const { return tasks.view(20, {}).finished; }

  tervane_testkit::TestAuthority authority;
  tervane_testkit::GameMirrorServer mirror;
  tervane_testkit::HttpServer front;
  tervane_testkit::TempDir dir;
  Endpoints endpoints;
  std::shared_ptr<settings::SharedSettings> shared;
  activity::Tasks tasks{activity::ActivityLog::open(dir.path())};
  context::ContextHub hub{std::nullopt, std::nullopt};
  std::unique_ptr<instances::Instances> registry;
  std::unique_ptr<Java> java;
};

int run_version(const fs::path& java) {
  const std::string command = "'" + java.string() + "' -version >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Requests for the runtimes' file manifests so far.
std::uint64_t manifest_requests(Fixture& f) {
  std::uint64_t count = 0;
  for (auto& entry : fs::directory_iterator(f.mirror.root() / "launcher-meta" / "v1" / "packages")) {
    count +=
        f.mirror.server().requests("/launcher-meta/v1/packages/" + entry.path().filename().string() + "/manifest.json");
  }
  return count;
}

TEST(JavaInstall, InstallsJava17FromTheRuntimeListOnceAndRecordsTheTask) {
  Fixture f;
  const auto revision = f.hub.get().java_revision;
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  const fs::path folder = f.runtimes() / "java-runtime-gamma";
  EXPECT_EQ(runtime->home, folder);
  EXPECT_EQ(runtime->major, 17u);
  EXPECT_EQ(run_version(folder / "bin" / "java"), 0);
  EXPECT_EQ(fs::status(folder / "bin" / "java").permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_TRUE(fs::is_symlink(folder / "bin" / "jrunscript"));
  EXPECT_EQ(f.names(), std::vector<std::string>{"java-runtime-gamma"});
  EXPECT_GT(f.hub.get().java_revision, revision);

  auto tasks = f.finished();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].outcome, activity::TaskOutcome::succeeded());
  EXPECT_EQ(tasks[0].label, activity::TaskLabel::typed(activity::TaskAction::InstallJava, "17"));
  ASSERT_TRUE(tasks[0].retry);
  const activity::RetryAction retry{activity::RetryAction::InstallJava{17, JavaSource::Mojang, JavaBuild::Any}};
  EXPECT_EQ(*tasks[0].retry, retry);

  // The second call finds it and asks nothing of the file hosts; its task still ends.
  EXPECT_EQ(manifest_requests(f), 1u);
  auto again = f.java->install_java(17, JavaBuild::Any, {});
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(again->home, folder);
  EXPECT_EQ(manifest_requests(f), 1u);
  EXPECT_EQ(f.finished().size(), 2u);
}

TEST(JavaInstall, InstallsAGraalvmArchiveIntoItsFolder) {
  Fixture f;
  if (tervane_testkit::host_graalvm_platform().empty()) GTEST_SKIP() << "no GraalVM build for this host";
  auto runtime = f.java->install_java_from(JavaSource::OracleGraalVm, std::nullopt, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  EXPECT_EQ(runtime->home, f.runtimes() / "graalvm-21");
  EXPECT_EQ(runtime->major, 21u);
  // Neither the archive nor the staging folder is left.
  EXPECT_EQ(f.names(), std::vector<std::string>{"graalvm-21"});
  EXPECT_EQ(f.finished().at(0).label, activity::TaskLabel::typed(activity::TaskAction::InstallJava, "Oracle GraalVM"));
}

TEST(JavaInstall, CancelDuringTheListFetchLeavesTheDiskUnchanged) {
  Fixture f(/*front_first=*/true);
  tt::CancellationToken token;
  // The first source cancels the task while it answers.
  f.front.route_prefix("GET", "/", [token](const HttpRequest&) mutable {
    token.cancel();
    return HttpResponse{.status = 503};
  });
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, token);
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "operation was cancelled");
  EXPECT_FALSE(fs::exists(f.runtimes()));
  EXPECT_EQ(f.finished().at(0).outcome, activity::TaskOutcome::cancelled());
}

TEST(JavaInstall, AListOnlyTheSecondSourceGivesIsUsed) {
  Fixture f(/*front_first=*/true);
  f.front.route_prefix("GET", "/", [](const HttpRequest&) { return HttpResponse{.status = 200, .body = "<html>"}; });
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 21, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  EXPECT_EQ(runtime->major, 21u);
}

TEST(JavaInstall, TwoConcurrentInstallsEndWithOneFolderAndBothSucceed) {
  Fixture f;
  auto first = std::async(std::launch::async, [&] { return f.java->install_java(17, JavaBuild::Any, {}); });
  auto second = std::async(std::launch::async, [&] { return f.java->install_java(17, JavaBuild::Any, {}); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error().message();
  ASSERT_TRUE(b) << b.error().message();
  EXPECT_EQ(a->home, b->home);
  EXPECT_EQ(f.names(), std::vector<std::string>{"java-runtime-gamma"});
  // Only one of them downloaded the manifest.
  EXPECT_EQ(manifest_requests(f), 1u);
}

TEST(JavaInstall, FailedFilesAreCountedAndTheStagingFolderGoes) {
  Fixture f;
  // A broken install of the same runtime stays as it was.
  fs::create_directories(f.runtimes() / "java-runtime-gamma" / "old");
  // The three filler files of every runtime answer with something else than promised.
  std::size_t broken = 0;
  for (auto& entry : fs::recursive_directory_iterator(f.mirror.root() / "release-data")) {
    if (entry.is_regular_file() && entry.path().filename().string().starts_with("file-")) {
      std::ofstream(entry.path(), std::ios::trunc) << "not what was promised";
      ++broken;
    }
  }
  ASSERT_EQ(broken, 9u);
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message(), "install failed: 3 Java files could not be fetched");
  EXPECT_EQ(f.names(), std::vector<std::string>{"java-runtime-gamma"});
  EXPECT_TRUE(fs::exists(f.runtimes() / "java-runtime-gamma" / "old"));
  EXPECT_EQ(f.finished().at(0).outcome,
            activity::TaskOutcome::failed("install failed: 3 Java files could not be fetched"));
}

TEST(JavaInstall, ReplacesABrokenInstallOnlyOnceTheNewOneIsComplete) {
  Fixture f;
  fs::create_directories(f.runtimes() / "java-runtime-gamma" / "old");
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  EXPECT_FALSE(fs::exists(f.runtimes() / "java-runtime-gamma" / "old"));
  EXPECT_EQ(f.names(), std::vector<std::string>{"java-runtime-gamma"});
}

// A Java 17 install over a broken install of it, in a program of its own (this one again, on
// `JavaInstallChild.InstallsOverABrokenRuntime`) killed at its `nth` rename naming the runtime
// folder, where names cannot be exchanged when asked. Everything lives in the child, servers
// included; its data folder outlives it. The child's calls are watched from here, so the
// child's own threads run under ThreadSanitizer too.
struct ChildInstall {
  fs::path root;
  int status = 0;
  bool no_seccomp = false;
};

ChildInstall install_killed_at(int nth, bool without_exchanges) {
  namespace kill = tervane_testkit::kill_at_rename;
  int note[2];
  EXPECT_EQ(::pipe(note), 0);
  ::fcntl(note[0], F_SETFL, O_NONBLOCK);
  ::fcntl(note[0], F_SETFD, FD_CLOEXEC);
  // The child writes its data folder, then a line feed, before it makes the runtime folder.
  std::string root;
  const auto read_note = [&] {
    char buffer[512];
    for (ssize_t got; !root.ends_with('\n') && (got = ::read(note[0], buffer, sizeof buffer)) > 0;)
      root.append(buffer, static_cast<std::size_t>(got));
    return root.ends_with('\n');
  };
  const auto runtime_folder = [&] {
    return (fs::path(root.substr(0, root.size() - 1)) / "runtimes" / "java-runtime-gamma").lexically_normal();
  };
  std::vector<std::string> environment =
      tervane_testkit::child_test_environment({"TERVANE_JAVA_CHILD_NOTE=" + std::to_string(note[1])});
  std::vector<char*> envp = tervane_testkit::exec_list(environment);
  std::string program = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=JavaInstallChild.InstallsOverABrokenRuntime";
  char* argv[] = {program.data(), filter.data(), nullptr};
  auto status = kill::run_killed_at(
      kill::Call::Rename, [&](const fs::path& name) { return read_note() && name == runtime_folder(); }, nth,
      [&] {
        if (without_exchanges && !kill::refuse_exchanges()) ::_exit(kill::no_seccomp_here);
        ::execve(program.c_str(), argv, envp.data());
        return false;
      });
  ::close(note[1]);
  read_note();
  ::close(note[0]);
  ChildInstall done;
  if (root.ends_with('\n')) done.root = root.substr(0, root.size() - 1);
  done.no_seccomp = !status;
  done.status = status.value_or(0);
  return done;
}

// The child of the kill tests below, in a program of its own.
TEST(JavaInstallChild, InstallsOverABrokenRuntime) {
  const char* note = std::getenv("TERVANE_JAVA_CHILD_NOTE");
  if (note == nullptr) GTEST_SKIP() << "started by the JavaInstall kill tests";
  const int fd = std::atoi(note);
  Fixture f;
  const fs::path folder = f.runtimes() / "java-runtime-gamma";
  const std::string root = f.dir.path().string() + "\n";
  if (::write(fd, root.data(), root.size()) != static_cast<ssize_t>(root.size())) ::_exit(3);
  ::close(fd);
  fs::create_directories(folder / "old");
  ::_exit(f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {}) ? 0 : 1);
}

// A kill while the new runtime moves in leaves a runtime folder, old or new: the games that
// use it would not start until the next install.
TEST(JavaInstall, AKillAtAnyStepOfTheSwapLeavesTheOldFolderOrTheNewOne) {
  for (int nth = 1;; ++nth) {
    ASSERT_LE(nth, 4) << "more renames than a swap makes";
    const auto killed = install_killed_at(nth, false);
    if (killed.no_seccomp) GTEST_SKIP() << "no seccomp filters here";
    ASSERT_FALSE(killed.root.empty());
    const fs::path folder = killed.root / "runtimes" / "java-runtime-gamma";
    const bool old = fs::exists(folder / "old");
    const bool fresh = run_version(folder / "bin" / "java") == 0;
    std::error_code ignored;
    fs::remove_all(killed.root, ignored);
    EXPECT_TRUE(old || fresh) << "killed at rename " << nth;
    if (!WIFSIGNALED(killed.status)) {
      EXPECT_TRUE(WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 0);
      EXPECT_TRUE(fresh && !old);
      break;
    }
  }
}

// Where names cannot be exchanged, the old folder is set aside before the new one takes its
// name, and a kill in between leaves the runtime missing. The next install puts it back before
// it looks for the runtime, so even one that cannot fetch a file leaves the old folder in place.
TEST(JavaInstall, TheNextInstallSettlesASwapKilledBetweenItsRenames) {
  for (int nth = 1;; ++nth) {
    ASSERT_LE(nth, 3) << "more renames than a swap makes";
    const auto killed = install_killed_at(nth, true);
    if (killed.no_seccomp) GTEST_SKIP() << "no seccomp filters here";
    ASSERT_FALSE(killed.root.empty());
    Fixture f;
    std::error_code ec;
    fs::copy(killed.root / "runtimes", f.runtimes(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    EXPECT_FALSE(ec) << ec.message();
    fs::remove_all(killed.root, ec);
    for (auto& entry : fs::recursive_directory_iterator(f.mirror.root() / "release-data")) {
      if (entry.is_regular_file()) std::ofstream(entry.path(), std::ios::trunc) << "not what was promised";
    }

    const auto again = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
    const fs::path folder = f.runtimes() / "java-runtime-gamma";
    EXPECT_EQ(f.names(), std::vector<std::string>{"java-runtime-gamma"}) << "killed at rename " << nth;
    if (!WIFSIGNALED(killed.status)) {
      // The swap ran to its end: the new runtime is found and nothing is fetched.
      EXPECT_TRUE(again) << again.error().message();
      EXPECT_EQ(run_version(folder / "bin" / "java"), 0);
      break;
    }
    EXPECT_FALSE(again);
    EXPECT_TRUE(fs::exists(folder / "old")) << "killed at rename " << nth;
  }
}

// What a killed swap leaves is settled at the next start: the old runtime goes back where no
// runtime took its place and goes otherwise; a staging folder (where an exchange leaves the old
// runtime) goes; names the launcher does not make stay.
TEST(JavaInstall, AStartSettlesWhatKilledSwapsLeft) {
  using Files = tervane_testkit::FileTree;
  struct Case {
    const char* name;
    Files before;
    Files after;
  };
  const Case cases[] = {
      {"set aside, nothing in its place",
       {{".java-runtime-gamma.replaced/bin/java", "old"}},
       {{"java-runtime-gamma/bin/java", "old"}}},
      {"set aside, the new one in place",
       {{".java-runtime-gamma.replaced/bin/java", "old"}, {"java-runtime-gamma/bin/java", "new"}},
       {{"java-runtime-gamma/bin/java", "new"}}},
      {"set aside beside a staging folder",
       {{".java-runtime-gamma.replaced/bin/java", "old"}, {".java-runtime-gamma.installing/bin/java", "new"}},
       {{"java-runtime-gamma/bin/java", "old"}}},
      {"exchanged, not yet removed",
       {{".java-runtime-gamma.installing/bin/java", "old"}, {"java-runtime-gamma/bin/java", "new"}},
       {{"java-runtime-gamma/bin/java", "new"}}},
      {"not the launcher's names",
       {{".replaced/a", "a"}, {"...replaced/b", "b"}, {"x.replaced/c", "c"}, {".graalvm-21.zip", "zip"}},
       {{".replaced/a", "a"}, {"...replaced/b", "b"}, {"x.replaced/c", "c"}, {".graalvm-21.zip", "zip"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tervane_testkit::TempDir dir;
    const storage::Layout layout(dir.path());
    tervane_testkit::lay_out(layout.runtimes(), c.before);
    settle_interrupted_installs(layout);
    EXPECT_EQ(tervane_testkit::file_tree(layout.runtimes()), c.after);
  }
}

TEST(JavaInstall, SubjectsNameTheRequest) {
  struct Case {
    JavaSource source;
    std::optional<std::uint32_t> major;
    JavaBuild build;
    std::string subject;
  };
  for (const Case& c :
       {Case{JavaSource::OracleGraalVm, 21, JavaBuild::Any, "21 \u00b7 Oracle GraalVM"},
        Case{JavaSource::OracleGraalVm, std::nullopt, JavaBuild::Any, "Oracle GraalVM"},
        Case{JavaSource::Mojang, 17, JavaBuild::Any, "17"}, Case{JavaSource::Mojang, std::nullopt, JavaBuild::Any, ""},
        Case{JavaSource::Mojang, 17, JavaBuild::Intel, "17 \u00b7 Intel"},
        Case{JavaSource::Mojang, std::nullopt, JavaBuild::Intel, "Intel"},
        Case{JavaSource::OracleGraalVm, std::nullopt, JavaBuild::Intel, "Oracle GraalVM \u00b7 Intel"}}) {
    EXPECT_EQ(install_subject(c.source, c.major, c.build), c.subject);
  }
}

TEST(JavaService, SwitchesRemovesAndOffersRuntimes) {
  Fixture f;
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  const fs::path home = runtime->home;

  // Off with a trailing separator, twice: one entry, hidden from launches.
  ASSERT_TRUE(f.java->set_java_disabled(home.string() + "/", true));
  ASSERT_TRUE(f.java->set_java_disabled(home, true));
  EXPECT_EQ(f.shared->snapshot().disabled_java.size(), 1u);
  auto environment = f.java->environment();
  EXPECT_TRUE(std::none_of(environment.runtimes.begin(), environment.runtimes.end(),
                           [&](const JavaRuntime& r) { return same_path(r.home, home); }));
  auto rows = f.java->java_installations();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [&](const InstallationRow& r) { return same_path(r.runtime.home, home) && r.disabled; }));

  auto offers = f.java->java_offers();
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0], (JavaOffer{JavaSource::Mojang, {8, 17, 21}}));
  EXPECT_EQ(offers[1].source, JavaSource::OracleGraalVm);

  // Outside "runtimes", "runtimes" itself and a folder without Java are refused untouched.
  for (const fs::path& path : {f.dir.path(), f.runtimes(), f.runtimes() / "nothing"}) {
    auto refused = f.java->remove_java(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), ServiceError::no_java(path).message());
  }
  ASSERT_TRUE(f.java->remove_java(home / "bin"));
  EXPECT_FALSE(fs::exists(home));
}

TEST(JavaService, AddJavaSavesTheHomeOnce) {
  Fixture f;
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_TRUE(runtime);
  auto missing = f.java->add_java(f.dir.path() / "partial");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().starts_with("no Java installation found at "));
  ASSERT_TRUE(f.java->add_java(runtime->home / "bin" / "java"));
  ASSERT_TRUE(f.java->add_java(runtime->home));
  EXPECT_EQ(f.shared->snapshot().extra_java_roots, std::vector<fs::path>{runtime->home});
}

TEST(JavaService, InstanceJavaWithoutAReleaseDocumentAndWithTheGamesOwnJava) {
  Fixture f;
  auto runtime = f.java->install_java_from(JavaSource::Mojang, 17, JavaBuild::Any, {});
  ASSERT_TRUE(runtime) << runtime.error().message();
  std::string id;
  {
    auto store = f.registry->lock();
    instances::InstanceSettings own;
    own.java_path = runtime->home;
    auto record = store->create_as("pack", {.name = "Pack", .game_version = "1.21.4"}, own, false, 0);
    ASSERT_TRUE(record) << record.error().message();
    id = record->id;
  }
  auto missing = f.java->instance_java("nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), ServiceError::no_instance("nothing").message());

  // No "meta/versions/1.21.4/1.21.4.json" yet: the needs come from the game version alone.
  auto answer = f.java->instance_java(id);
  ASSERT_TRUE(answer) << answer.error().message();
  ASSERT_TRUE(answer->chosen);
  EXPECT_TRUE(answer->chosen->from_game_path);
  EXPECT_EQ(answer->chosen->runtime.home, runtime->home);
  if (answer->automatic) {
    EXPECT_FALSE(answer->automatic->from_game_path);
  }
  EXPECT_EQ(answer->build_to_install, JavaBuild::Any);
  EXPECT_TRUE(answer->auto_install);
}

}  // namespace
}  // namespace tervane_core::java::installations
