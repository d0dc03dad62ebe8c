/*
 * Runs a plug-in host against small in-process plug-ins and checks which faults stop a plug-in,
 * which are forgiven, and what a plug-in may reach. The fixture builds a host on a shared worker
 * pool, and each test hands it plug-ins whose manifest and behaviour it chose. Calls go through
 * the host, which answers with an empty optional on failure, so tests read the plug-in's status
 * afterwards to tell a fault from a harmless refusal. Tests of timing hold a plug-in inside its
 * call with a gate, change something from the test thread, then open the gate.
 */
#include "tervane_core/plugins/plugin_host.hpp"

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_plugin_api/analysis.hpp"
#include "tervane_plugin_api/launch.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::plugins {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::Analyzer;
using tervane_plugin_api::analysis::Finding;
using tervane_plugin_api::launch::DiscordActivity;

using Findings = std::vector<Finding>;
using Behaviour = std::function<PluginResult<Findings>(HostContext&)>;

// A test plug-in: its manifest and what its analyzer does are given by the test.
class TestPlugin final : public Plugin, public Analyzer {
 public:
  // Both hooks are optional: with no behaviour, analyze succeeds with an empty list, and with no
  // on_manifest the manifest is simply returned.
  TestPlugin(Manifest manifest, Behaviour behaviour = {}, std::function<void()> on_manifest = {})
      : manifest_(std::move(manifest)), behaviour_(std::move(behaviour)), on_manifest_(std::move(on_manifest)) {}

  Manifest manifest() const override {
    // Runs before the manifest is handed out, so a hook that throws or blocks leaves the host
    // without even an id for this plug-in.
    if (on_manifest_) on_manifest_();
    return manifest_;
  }
  // Gives every test plug-in the analyzer role and no other, which the content test below relies
  // on.
  const Analyzer* analyzer() const override { return this; }
  PluginResult<Findings> analyze(HostContext& host, const AnalysisInput&) const override {
    // Counted before the behaviour runs, so a call that blocks or throws still counts. It is
    // atomic because a timed-out call may still be running on another thread while the test reads
    // it.
    ++calls;
    return behaviour_ ? behaviour_(host) : PluginResult<Findings>(Findings{});
  }

  mutable std::atomic<int> calls = 0;

 private:
  Manifest manifest_;
  Behaviour behaviour_;
  std::function<void()> on_manifest_;
};

Finding finding(std::string id) {
  Finding out;
  out.id = std::move(id);
  return out;
}

// The enabled flag sets only the default, which counts when no saved state says otherwise.
Manifest manifest(std::string id, bool enabled = true) {
  Manifest out;
  out.id = std::move(id);
  out.enabled_by_default = enabled;
  return out;
}

// A gate the plug-ins wait on; opened by the test, and always before the pool goes away.
struct Gate {
  std::promise<void> opened;
  // A promise hands out its future once, so it is shared here to let several plug-ins wait on the
  // same gate.
  std::shared_future<void> waiting = opened.get_future().share();
  bool open_once = false;
  void open() {
    // Setting a promise twice throws, and both a test and TearDown may open the gate, so the flag
    // makes the second call do nothing. The flag is a plain bool: open the gate from the test
    // thread only.
    if (!open_once) opened.set_value();
    open_once = true;
  }
};

class Host : public ::testing::Test {
 protected:
  Gate gate;
  // Declared after the gate, so it is destroyed first and a plug-in still leaving its wait finds
  // the gate alive.
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 16});

  // Runs even when a fatal assertion ended the test early, so a plug-in still waiting is released
  // before the fixture's members are destroyed.
  void TearDown() override { gate.open(); }

  // Builds a host with the given saved states, keyed by plug-in id. Pass core to allow manifests
  // that ask for native capabilities; an ordinary host refuses them.
  std::shared_ptr<PluginHost> host_of(std::vector<std::shared_ptr<const Plugin>> plugins, bool core = false,
                                      std::map<std::string, PluginState> states = {}) {
    auto host = core ? PluginHost::make_core(std::move(plugins), std::move(states), pool)
                     : PluginHost::make(std::move(plugins), std::move(states), pool);
    // Generous for calls that should succeed on a loaded machine; tests that wait for a
    // deadline shorten it once the registry is built.
    host->set_call_timeout(2s);
    return host;
  }

  // Goes through the host's normal call path, so a timeout, an exception, a plug-in error and a
  // disabled plug-in all come back as an empty optional. The analyzer pointer needs no check
  // because TestPlugin returns itself.
  static std::optional<Findings> analyze(const PluginHost& host, std::string_view id) {
    return host.call(id, [](const Plugin& plugin, Context& context) {
      return plugin.analyzer()->analyze(context, AnalysisInput{});
    });
  }

  // Dereferences the lookup directly, so the id must be one the registry accepted.
  static PluginStatus status(const PluginHost& host, std::string_view id) { return host.plugin_by_id(id)->status; }
};

TEST_F(Host, RegistryRefusesBadManifestsAndKeepsTheFirstOfAnId) {
  auto api2 = manifest("test.api");
  api2.api_version = 2;
  auto bad_setting = manifest("test.settings");
  // The three numbers are minimum, maximum and default: 11 lies outside 0 to 10, so the
  // declaration is refused.
  bad_setting.settings.push_back(SettingField{"n", {}, {}, SettingKind{SettingKind::Number{0, 10, 11}}});
  auto twice = manifest("test.twice");
  twice.settings.push_back(SettingField{"k", {}, {}, SettingKind{SettingKind::Toggle{}}});
  // Each field is valid alone; the repeated key is what makes the manifest invalid.
  twice.settings.push_back(SettingField{"k", {}, {}, SettingKind{SettingKind::Toggle{}}});
  auto discord = manifest("test.discord");
  discord.permissions.push_back(Permission{Permission::Native{NativeCapability::Discord}});

  // The order matters: problems are expected in this order, and the discord plug-in is picked out
  // again by its index, 6. The second test.a is disabled by default and must not replace the
  // first.
  std::vector<std::shared_ptr<const Plugin>> plugins{
      std::make_shared<TestPlugin>(manifest("test.a")),
      std::make_shared<TestPlugin>(manifest("test.a", false)),
      std::make_shared<TestPlugin>(api2),
      std::make_shared<TestPlugin>(manifest("Test.upper")),
      std::make_shared<TestPlugin>(bad_setting),
      std::make_shared<TestPlugin>(twice),
      std::make_shared<TestPlugin>(discord),
      std::make_shared<TestPlugin>(manifest("test.throws"), Behaviour{}, [] { throw std::runtime_error("boom"); }),
      std::make_shared<TestPlugin>(manifest("test.stuck"), Behaviour{}, [this] { gate.waiting.wait(); }),
      std::make_shared<TestPlugin>(manifest("z.9-x.b")),
  };
  auto host = host_of(plugins);
  const auto& registry = host->registry();
  EXPECT_EQ(registry.order, (std::vector<std::string>{"test.a", "z.9-x.b"}));
  // The last two problems carry no id, because the manifest that would have named the plug-in
  // never arrived. A bad plug-in costs only itself: the valid one after the stuck one is still
  // registered.
  EXPECT_EQ(registry.problems, (std::vector<std::string>{
                                   "test.a: duplicate plugin id",
                                   "test.api: incompatible plugin API",
                                   "Test.upper: invalid plugin id",
                                   "test.settings: invalid setting declaration",
                                   "test.twice: invalid setting declaration",
                                   "test.discord: native capabilities require a core plugin",
                                   "plugin panicked",
                                   "plugin call timed out",
                               }));
  // The same plug-in object that was just refused is accepted once the host is a core one.
  EXPECT_TRUE(host_of({plugins[6]}, /*core=*/true)->registry().entries.contains("test.discord"));
}

TEST(ValidateManifest, Ids) {
  // An id needs at least two non-empty parts joined by dots, made of lowercase letters, digits and
  // hyphens. A part may be a single digit, as in x.1.y.
  for (const char* good : {"a.b", "tervane.world-explorer", "x.1.y"})
    EXPECT_FALSE(validate_manifest(manifest(good))) << good;
  for (const char* bad : {"", "nodot", ".a", "a.", "a..b", "a_b.c", "a b.c", "A.b"}) {
    EXPECT_EQ(validate_manifest(manifest(bad)), "invalid plugin id") << bad;
  }
}

TEST_F(Host, ListsDefaultsAndValidatesStates) {
  auto declared = manifest("test.on");
  // The choice lists its options first and its default last.
  declared.settings.push_back(SettingField{"mode", {}, {}, SettingKind{SettingKind::Choice{{"a", "b"}, "a"}}});
  auto host =
      host_of({std::make_shared<TestPlugin>(declared), std::make_shared<TestPlugin>(manifest("test.off", false))});
  auto listed = host->list();
  ASSERT_EQ(listed.size(), 2u);
  // The list is sorted by id, not by the order given: test.off comes before test.on although it
  // was passed second.
  EXPECT_EQ(listed[0].manifest.id, "test.off");
  EXPECT_EQ(listed[0].status.kind, PluginStatus::Kind::Disabled);
  EXPECT_EQ(listed[1].status.kind, PluginStatus::Kind::Enabled);
  // With nothing saved the state stays empty, and the Enabled status above comes from the
  // manifest's default.
  EXPECT_FALSE(listed[1].state);
  EXPECT_EQ(host->enabled_ids(), std::vector<std::string>{"test.on"});

  EXPECT_TRUE(host->validate_state("test.on", PluginState{}));
  EXPECT_EQ(host->validate_state("test.none", {}).error().message(), "plugin: unknown plugin test.none");
  // The type must match as well as the value: the text "a" is refused for a choice even though "a"
  // is one of its options.
  EXPECT_EQ(host->validate_state("test.on", PluginState{std::nullopt, {{"mode", Text{"a"}}}}).error().message(),
            "plugin: invalid plugin setting mode");
  // A key the manifest doesn't declare is refused, whatever its value.
  EXPECT_EQ(host->validate_state("test.on", PluginState{std::nullopt, {{"other", Toggle{}}}}).error().message(),
            "plugin: invalid plugin setting other");
}

TEST_F(Host, AStuckCallTimesOutAndStopsThePlugin) {
  auto plugin = std::make_shared<TestPlugin>(manifest("test.slow"), [this](HostContext&) -> PluginResult<Findings> {
    gate.waiting.wait();
    return Findings{};
  });
  auto host = host_of({plugin});
  (void)host->registry();
  // Shortened only after registry() has run, so that reading the manifest keeps the generous limit
  // and just the analyze call meets 300 ms.
  host->set_call_timeout(300ms);
  EXPECT_FALSE(analyze(*host, "test.slow"));
  EXPECT_EQ(status(*host, "test.slow"), (PluginStatus{PluginStatus::Kind::Failed, "plugin call timed out"}));
  // Lets the first call return long after its deadline. The late result must not bring the plug-in
  // back, so the next call is refused without reaching it.
  gate.open();
  EXPECT_FALSE(analyze(*host, "test.slow"));
  EXPECT_EQ(plugin->calls, 1);  // a stopped plug-in is not called again
}

TEST_F(Host, AThrowingCallIsReportedAsAPanicAndCounted) {
  auto host = host_of({std::make_shared<TestPlugin>(
      manifest("test.throw"), [](HostContext&) -> PluginResult<Findings> { throw std::logic_error("plug-in bug"); })});
  // The exception must stay inside the host: the caller sees only an empty answer, and the text
  // "plug-in bug" does not appear in the status.
  EXPECT_FALSE(analyze(*host, "test.throw"));
  EXPECT_EQ(status(*host, "test.throw"), (PluginStatus{PluginStatus::Kind::Failed, "plugin panicked"}));
  // Once the plug-in has failed, asking for its grants gives nothing.
  EXPECT_FALSE(host->granted("test.throw"));
}

TEST_F(Host, OnlyNetworkErrorsLeaveThePluginRunning) {
  auto host = host_of({
      std::make_shared<TestPlugin>(manifest("test.net"),
                                   [](HostContext&) -> PluginResult<Findings> {
                                     // Being offline isn't the plug-in's fault, so the caller gets
                                     // no answer but the status stays Enabled.
                                     return std::unexpected(PluginError::network_failure("offline"));
                                   }),
      std::make_shared<TestPlugin>(manifest("test.denied"),
                                   [](HostContext& host) -> PluginResult<Findings> {
                                     // The call was made without a game folder, so there is
                                     // nothing to read from. Passing the refusal on as the
                                     // plug-in's own error is what stops it.
                                     auto read = host.read_file("x");  // no root: refused
                                     return std::unexpected(read.error());
                                   }),
      std::make_shared<TestPlugin>(manifest("test.ok"),
                                   [](HostContext&) -> PluginResult<Findings> { return Findings{finding("f")}; }),
  });
  EXPECT_FALSE(analyze(*host, "test.net"));
  EXPECT_EQ(status(*host, "test.net").kind, PluginStatus::Kind::Enabled);
  EXPECT_FALSE(analyze(*host, "test.denied"));
  EXPECT_EQ(status(*host, "test.denied"), (PluginStatus{PluginStatus::Kind::Failed, "permission denied"}));
  EXPECT_EQ(analyze(*host, "test.ok")->at(0).id, "f");
}

TEST_F(Host, AContentCallToAPluginWithoutTheRoleGivesNothingAndNoFault) {
  auto host = host_of({std::make_shared<TestPlugin>(manifest("test.plain"))});
  // The host answers nothing for a missing role, and unlike a denied permission this does not mark
  // the plug-in as failed.
  auto answer =
      host->call_content("test.plain", [](const tervane_plugin_api::content::ContentSource& source, Context&) {
        return PluginResult<std::size_t>(source.capabilities().kinds.size());
      });
  EXPECT_FALSE(answer);
  EXPECT_EQ(status(*host, "test.plain").kind, PluginStatus::Kind::Enabled);
}

TEST_F(Host, ValuesComputedWhileSettingsChangeAreDropped) {
  // Tells the test that the plug-in is inside its call. It can be set once only, so this plug-in
  // must run a single time.
  std::promise<void> started;
  auto plugin = std::make_shared<TestPlugin>(manifest("test.a"), [&](HostContext&) -> PluginResult<Findings> {
    started.set_value();
    gate.waiting.wait();
    return Findings{finding("stale")};
  });
  auto host = host_of({plugin});
  // Long enough that the call ends through the gate and not through its deadline, which would stop
  // the plug-in and hide what is tested.
  host->set_call_timeout(10s);
  // The call blocks until the gate opens, so it needs its own thread while the test saves
  // settings.
  auto answer = std::async(std::launch::async, [&] { return analyze(*host, "test.a"); });
  started.get_future().wait();
  // Must come after the wait for started: a save made before the call began would just give the
  // call the new settings, and its value would be kept.
  host->set_state("test.a", PluginState{true, {}});
  gate.open();
  EXPECT_FALSE(answer.get());
  EXPECT_EQ(status(*host, "test.a").kind, PluginStatus::Kind::Enabled);
  // Disabling stops calls without a fault; the count below stays at 1 because the plug-in isn't
  // entered again.
  host->set_state("test.a", PluginState{false, {}});
  EXPECT_FALSE(analyze(*host, "test.a"));
  EXPECT_EQ(plugin->calls, 1);
}

// A settings save while the call runs makes the host refuse the plug-in's presence update; the
// plug-in passing that refusal on must not stop it.
TEST_F(Host, ARefusalCausedByASettingsSaveIsNotAFault) {
  auto discord = manifest("test.discord");
  discord.permissions.push_back(Permission{Permission::Native{NativeCapability::Discord}});
  std::promise<void> started;
  auto plugin = std::make_shared<TestPlugin>(discord, [&](HostContext& host) -> PluginResult<Findings> {
    started.set_value();
    gate.waiting.wait();
    const DiscordActivity activity{"123", "Playing", std::nullopt};
    // Returns the host's refusal unchanged. In other tests a returned permission error stops the
    // plug-in, so the host has to tell a refusal caused by the save from a real one.
    if (auto shown = host.discord_activity(&activity); !shown) return std::unexpected(shown.error());
    return Findings{};
  });
  auto host = host_of({plugin}, /*core=*/true);
  host->set_call_timeout(10s);
  auto answer = std::async(std::launch::async, [&] { return analyze(*host, "test.discord"); });
  started.get_future().wait();
  host->set_state("test.discord", PluginState{true, {}});
  gate.open();
  EXPECT_FALSE(answer.get());
  EXPECT_EQ(status(*host, "test.discord").kind, PluginStatus::Kind::Enabled);
  // The refused update must leave no trace: no activity is recorded for the plug-in.
  EXPECT_FALSE(host->native()->activity("test.discord"));
}

TEST_F(Host, TheContextGivesEffectiveSettingsAndConfinesFiles) {
  tervane_testkit::TempDir dir;
  fs::create_directories(dir.path() / "cfg");
  std::ofstream(dir.path() / "cfg/a.json") << "{}";
  auto declared = manifest("test.ctx");
  declared.permissions.push_back(Permission{Permission::ReadFiles{"cfg"}});
  declared.permissions.push_back(Permission{Permission::WriteFiles{"cfg", "*.json"}});
  declared.settings.push_back(SettingField{"mode", {}, {}, SettingKind{SettingKind::Choice{{"a", "b"}, "a"}}});
  declared.settings.push_back(SettingField{"n", {}, {}, SettingKind{SettingKind::Number{0, 5, 1}}});
  // One saved value of each sort: "b" is a valid option, 9 is outside 0 to 5, and "gone" is not
  // declared. The plug-in should see "b", the default 1, and nothing.
  const PluginState saved{std::nullopt, {{"mode", Choice{"b"}}, {"n", Number{9}}, {"gone", Toggle{true}}}};
  auto host = host_of({std::make_shared<TestPlugin>(declared)}, false, {{"test.ctx", saved}});
  // Nothing here waits for a deadline; a late answer on a loaded machine would stop the plug-in.
  host->set_call_timeout(30s);

  auto seen = host->call_in("test.ctx", dir.path(), [](const Plugin&, Context& context) {
    EXPECT_EQ(context.setting("mode"), SettingValue(Choice{"b"}));
    EXPECT_EQ(context.setting("n"), SettingValue(Number{1}));  // out of range: the default
    EXPECT_FALSE(context.setting("gone"));
    EXPECT_FALSE(context.cancelled());
    EXPECT_EQ(context.read_file("cfg/a.json").value(), (Bytes{'{', '}'}));
    // A root but no backups folder: reads work, writes do not.
    EXPECT_TRUE(context.write_file("cfg/b.json", {}, std::nullopt).error().is(PluginError::Kind::PermissionDenied));
    return PluginResult<int>(1);
  });
  EXPECT_EQ(seen, 1);
  // The same plug-in called without a folder: reading, listing and fetching all fail. The callback
  // answers with a value instead of passing an error on, so these refusals don't stop the plug-in.
  auto rootless = host->call("test.ctx", [](const Plugin&, Context& context) {
    return PluginResult<bool>(!context.read_file("cfg/a.json") && !context.list_files("cfg") &&
                              !context.fetch("https://example.org/"));
  });
  EXPECT_EQ(rootless, true);

  // Paths come back relative to the game folder with the granted folder in front, in the form
  // read_file takes.
  auto granted = host->list_granted("test.ctx", dir.path(), "cfg");
  ASSERT_TRUE(granted) << granted.error();
  EXPECT_EQ(*granted, std::vector<std::string>{"cfg/a.json"});
  // These two report their errors as text to the host's caller, and a refused path here doesn't
  // count against the plug-in, as the last check shows.
  EXPECT_EQ(host->read_model("test.ctx", dir.path(), "other").error(), "permission denied");
  EXPECT_EQ(host->read_model("test.none", dir.path(), "cfg/a.json").error(), "unknown plugin test.none");
  EXPECT_EQ(status(*host, "test.ctx").kind, PluginStatus::Kind::Enabled);
}

// Writes through the context keep to the folder they checked while a racing thread swaps a
// link to outside the root in its place.
TEST_F(Host, WritesNeverLeaveTheRootThroughASwappedLink) {
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "game";
  const auto outside = dir.path() / "outside";
  fs::create_directories(root / "cfg/sub");
  fs::create_directories(outside);
  auto declared = manifest("test.writer");
  declared.permissions.push_back(Permission{Permission::WriteFiles{"cfg", "*.json"}});
  auto host = host_of({std::make_shared<TestPlugin>(declared)});
  host->set_call_timeout(30s);

  std::atomic<bool> stop = false;
  std::thread racer([&] {
    // Each round parks the real folder, moves the link to cfg/sub, moves it back and restores the
    // folder. Between the second and third rename, cfg/sub leads outside the root. Rename errors
    // are ignored because the writer is using the same names.
    fs::create_directory_symlink(outside, root / "cfg/link");
    while (!stop) {
      std::error_code ignored;
      fs::rename(root / "cfg/sub", root / "cfg/parked", ignored);
      fs::rename(root / "cfg/link", root / "cfg/sub", ignored);
      fs::rename(root / "cfg/sub", root / "cfg/link", ignored);
      fs::rename(root / "cfg/parked", root / "cfg/sub", ignored);
    }
  });
  auto written = host->call_in("test.writer", root, [&](const Plugin&, Context& context) {
    // Writes are refused without a backups folder, so one is set here; otherwise the race would
    // never be exercised.
    context.backups = dir.path() / "backups";
    int ok = 0;
    for (int i = 0; i < 1500; ++i) {
      if (context.write_file("cfg/sub/f" + std::to_string(i) + ".json", Bytes{'x'}, std::nullopt)) ++ok;
    }
    return PluginResult<int>(ok);
  });
  // Joined before any fatal assertion, since leaving the test with a joinable thread would
  // terminate the process. The stop flag is read only between rounds, so the racer ends after the
  // last rename of a round.
  stop = true;
  racer.join();
  ASSERT_TRUE(written);
  // The check that matters: not one of the 1500 writes may have landed behind the link.
  EXPECT_TRUE(fs::is_empty(outside));
  // How many writes met the real folder during the race depends on timing; once the racer has
  // put everything back, a write goes through.
  auto after = host->call_in("test.writer", root, [&](const Plugin&, Context& context) {
    context.backups = dir.path() / "backups";
    return PluginResult<bool>(context.write_file("cfg/sub/after.json", Bytes{'x'}, std::nullopt).has_value());
  });
  ASSERT_TRUE(after);
  EXPECT_TRUE(*after);
  EXPECT_TRUE(fs::exists(root / "cfg/sub/after.json"));
}

TEST_F(Host, NetworkCallsReachOnlyTheListedLoopbackPeer) {
  tervane_testkit::HttpServer server;
  server.serve("/api", "answer");
  auto declared = manifest("test.web");
  declared.permissions.push_back(Permission{Permission::Network{{"127.0.0.1"}}});
  auto host = host_of({std::make_shared<TestPlugin>(declared)});
  host->with_network_config(
      std::make_shared<const tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create()),
      *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()}));
  // Packs both outcomes into one number: an HTTP status is positive, an error is its kind negated.
  // Returning the error itself would stop the plug-in on a refusal.
  auto status_of = [&](std::string url) {
    return host->call("test.web", [url](const Plugin&, Context& context) {
      auto answer = context.fetch(url);
      return PluginResult<int>(answer ? answer->status : -static_cast<int>(answer.error().kind()));
    });
  };
  EXPECT_EQ(status_of(server.url("/api")), 200);
  EXPECT_EQ(status_of("http://localhost:" + std::to_string(server.port()) + "/api"),
            -static_cast<int>(PluginError::Kind::PermissionDenied));
  // A count of one shows that the refused request was stopped before it reached the server.
  EXPECT_EQ(server.requests("/api"), 1u);
}

// A request cut at the call's deadline makes the late return a network fault, which leaves the
// plug-in running, even when the plug-in answers with a value after it.
TEST_F(Host, ALateReturnAfterTheNetworkDeadlineIsTransient) {
  tervane_testkit::HttpServer server;
  server.serve("/slow", "late");
  // The server accepts the request but sends no headers, so the fetch can only end by being cut
  // off.
  server.inject("/slow", tervane_testkit::When::always(), tervane_testkit::Fault::stall_before_headers());
  auto declared = manifest("test.web");
  declared.permissions.push_back(Permission{Permission::Network{{"127.0.0.1"}}});
  auto host = host_of({std::make_shared<TestPlugin>(declared)});
  (void)host->registry();
  host->set_call_timeout(200ms);
  host->with_network_config(
      std::make_shared<const tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create()),
      *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()}));
  auto answer = host->call("test.web", [url = server.url("/slow")](const Plugin&, Context& context) {
    (void)context.fetch(url);
    return PluginResult<int>(1);  // ignores the failure and answers anyway, after the deadline
  });
  // The value 1 is dropped because it came after the deadline, yet the plug-in stays enabled,
  // unlike one stuck for reasons of its own.
  EXPECT_FALSE(answer);
  EXPECT_EQ(status(*host, "test.web").kind, PluginStatus::Kind::Enabled);
}

}  // namespace
}  // namespace tervane_core::plugins
