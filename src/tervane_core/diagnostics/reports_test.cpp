/*
 * Runs Diagnostics against a temporary data folder with a real settings store, instance store and
 * plug-in host. The fixture selects the account Notch, creates the game "pack" and registers a
 * Recorder as the one plug-in. With no blocking runner set, the service's file jobs run on the
 * test thread. A test writes files into the game folder, calls the service and checks the answer,
 * the files on disk or the inputs that the Recorder kept.
 */
#include "tervane_core/diagnostics/reports.hpp"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::reports {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::AnalysisSource;
using tervane_plugin_api::analysis::Analyzer;
using tervane_plugin_api::analysis::Finding;
using tervane_plugin_api::analysis::Severity;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::Plugin;
using tervane_plugin_api::plugin::PluginResult;

// Remembers what it was asked and answers two findings that quote the text it saw.
class Recorder final : public Plugin, public Analyzer {
 public:
  // The fixture does not switch the plug-in on itself, so it has to be enabled by default for
  // analyze to be called.
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.recorder";
    out.enabled_by_default = true;
    return out;
  }
  const Analyzer* analyzer() const override { return this; }
  PluginResult<std::vector<Finding>> analyze(HostContext&, const AnalysisInput& input) const override {
    // The host is given a worker pool, so this may run off the test thread. Tests read `inputs`
    // without the lock, which works because they do so after the host's call has returned.
    std::lock_guard lock(mutex);
    inputs.push_back(input);
    const std::string quote = input.text.substr(0, 60);
    // One finding has evidence and one has none, which covers both outcomes of the conversion to a
    // Problem. Their equal severity lets a test check that the host's order is kept.
    return std::vector<Finding>{{"oom", "Out of memory", "Give the game more memory", quote, Severity::Error},
                                {"mixin", "Mixin failed", "Remove the mod", "", Severity::Error}};
  }
  mutable std::mutex mutex;
  mutable std::vector<AnalysisInput> inputs;
};

// Members set up the paths and the pool, then the constructor body opens the stores, builds the
// host and makes the service. The order matters, since Diagnostics keeps a reference to the
// registry.
class Service : public ::testing::Test {
 protected:
  // Setup failures are thrown because gtest's ASSERT macros cannot be used in a constructor. The
  // settings file has to be written before the store opens it.
  Service() {
    dir.write("data/settings.json", R"({"schema": 1, "accounts": [{"name": "Notch"}], "selected_account": "Notch"})");
    auto store = settings::SettingsStore::open(root);
    if (!store) throw std::runtime_error(store.error().message());
    shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    auto library = instances::InstanceStore::open(layout);
    if (!library) throw std::runtime_error(library.error().message());
    registry = std::make_unique<instances::Instances>(std::move(*library));
    host = plugins::PluginHost::make({recorder}, {}, pool);
    host->set_call_timeout(5s);
    diagnostics = std::make_unique<Diagnostics>(
        DiagnosticsParts{.layout = layout,
                         .instances = *registry,
                         .plugins = host,
                         .settings = shared,
                         .blocking = {},
                         .mods = {},
                         .java_installations = {},
                         .finished_tasks = {},
                         .environment = [this](const char* name) -> std::optional<std::string> {
                           // Answering HOME with the temporary folder and nothing else makes the
                           // "~" replacement independent of the machine's own environment.
                           if (std::string_view(name) == "HOME") return dir.path().string();
                           return std::nullopt;
                         }});
    add("pack");
  }

  // Holds the store's lock until it returns, so it must not call anything that takes the lock
  // again.
  void add(const std::string& id) {
    auto store = registry->lock();
    auto made = store->create_as(id, {id, "1.20.1", std::nullopt, instances::Loader::Vanilla}, {}, true, 1);
    if (!made) throw std::runtime_error(made.error().message());
    fs::create_directories(layout.game(id));
  }
  fs::path game() const { return layout.game("pack"); }
  // Spells out the folder that game() gets from the layout. The two must name the same place, or
  // the service would not see the files.
  std::string file(const std::string& relative, std::string text) {
    dir.write("data/profiles/pack/game/" + relative, text);
    return text;
  }
  // A Crashed session in the history is what makes the diagnosis list a LastSession problem, and
  // so lets the analyzers run. A failed ASSERT leaves this helper but not the test that called it.
  void crashed() {
    ASSERT_TRUE(instances::HistoryLog::for_instance(root, "pack")
                    .append(instances::SessionEvent{10, 5, 1, instances::SessionOutcome::Crashed}));
  }
  // Keeps unrelated problems out of the list: Java 17 suits game version 1.20.1, and file checks
  // are off because the fixture installs no game files.
  std::vector<Problem> problems(std::optional<settings::LauncherSettings> settings = std::nullopt) {
    java::JavaRuntime java;
    java.version = "17.0.9";
    java.major = 17;
    java.home = "/jvm/17";
    java.java = "/jvm/17/bin/java";
    const std::vector runtimes{java};
    return diagnostics->inspect_with_analysis(*registry->record("pack"), settings.value_or(shared->snapshot()),
                                              runtimes, false);
  }

  // Declaration order counts here: `root` is built from `dir` and `layout` from `root`.
  // Destruction runs the other way, so `diagnostics` goes before the registry it refers to, and
  // the folder goes last.
  tervane_testkit::TempDir dir;
  fs::path root = dir.path() / "data";
  storage::Layout layout{root};
  std::shared_ptr<settings::SharedSettings> shared;
  std::unique_ptr<instances::Instances> registry;
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<plugins::PluginHost> host;
  std::unique_ptr<Diagnostics> diagnostics;
};

TEST_F(Service, LogsAndFilesOfAGame) {
  EXPECT_EQ(diagnostics->logs("nope").error().message(), "no instance \"nope\"");
  // The same missing latest.log is treated in two ways: logs() succeeds with nothing in it, while
  // asking for that log by itself gives no_such_file_or_directory.
  auto empty = diagnostics->logs("pack");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, GameLogs{});
  EXPECT_EQ(diagnostics->game_log("pack", GameLogSource::latest()).error().io_code(),
            std::errc::no_such_file_or_directory);
  file("logs/latest.log", "[t] [main/INFO]: hello\n");
  file("logs/2024-01-01-1.log", "old");
  file("crash-reports/crash-1.txt", "boom");
  auto logs = diagnostics->logs("pack");
  ASSERT_TRUE(logs);
  EXPECT_EQ(logs->latest, "[t] [main/INFO]: hello\n");
  // Two files are in the folder, but latest.log has its own field and is not listed again.
  EXPECT_EQ(logs->logs.size(), 1u);
  EXPECT_EQ(logs->crash_reports.size(), 1u);
  EXPECT_EQ(*diagnostics->game_log("pack", GameLogSource::crash("crash-1.txt")), "boom");
  EXPECT_EQ(diagnostics->game_log("pack", GameLogSource::live()).error().message(),
            "live output is supplied by the running process");
  EXPECT_EQ(diagnostics->list_files("pack", "../..").error().message(), "unsafe path");
  // The two entries are the folders `logs` and `crash-reports`, which the file() calls above
  // created.
  EXPECT_EQ(diagnostics->list_files("pack", "")->size(), 2u);
  auto crash = diagnostics->crash_report("pack", "crash-1.txt", {});
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->first, "boom");
  EXPECT_EQ(crash->second.game_version, "1.20.1");
  EXPECT_TRUE(diagnostics->history("pack")->events.empty());
}

TEST_F(Service, AnalyzersReadTheNewestCrashReportOnlyAfterAFailedSession) {
  file("crash-reports/crash-old.txt", "old report");
  // Longer than the 262,144 byte limit by 37,856, so the size seen by the analyzer proves both the
  // cut and the choice of file, as the old report has just 10 characters.
  file("crash-reports/crash-new.txt", std::string(300'000, 'x'));
  // Sets the age explicitly, because two files written right after each other could carry the same
  // time.
  fs::last_write_time(game() / "crash-reports/crash-old.txt", fs::file_time_type::clock::now() - 1h);
  // Reports are on disk but no session has failed, so neither a problem nor an analysis is
  // expected.
  EXPECT_TRUE(problems().empty());
  EXPECT_TRUE(recorder->inputs.empty());

  crashed();
  auto without_account = shared->snapshot();
  // Without a selected account the diagnosis gains a NoAccount problem, which gives the findings
  // something of their own severity to be sorted behind.
  without_account.selected_account.reset();
  const auto list = problems(without_account);
  ASSERT_EQ(recorder->inputs.size(), 1u);
  EXPECT_EQ(recorder->inputs[0].text.size(), 262'144u);
  EXPECT_EQ(recorder->inputs[0].source, AnalysisSource::CrashReport);
  // The findings follow the diagnosed problems of their severity, in the host's order.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0].is<problems::kind::NoAccount>());
  EXPECT_EQ(std::get<problems::kind::Plugin>(list[1].kind).rule_id, "oom");
  EXPECT_EQ(std::get<problems::kind::Plugin>(list[2].kind).rule_id, "mixin");
  EXPECT_EQ(std::get<problems::kind::Plugin>(list[2].kind).evidence, std::nullopt);
  EXPECT_TRUE(list[3].is<problems::kind::LastSession>());
}

TEST_F(Service, WithoutCrashReportsTheLatestLogTailIsAnalysed) {
  crashed();
  // The one problem is LastSession itself.
  EXPECT_EQ(problems().size(), 1u);  // no latest log: nothing to analyse
  std::string text;
  while (text.size() < 200'000) text += "[t] [main/INFO]: line " + std::to_string(text.size()) + "\n";
  file("logs/latest.log", text);
  problems();
  ASSERT_EQ(recorder->inputs.size(), 1u);
  EXPECT_EQ(recorder->inputs[0].source, AnalysisSource::GameLog);
  // An upper bound and not an exact size: the tail starts at a line beginning, as the next check
  // shows, so part of a line at the cut is dropped.
  EXPECT_LE(recorder->inputs[0].text.size(), 65'536u);
  EXPECT_TRUE(recorder->inputs[0].text.starts_with("[t]"));
}

TEST_F(Service, AnalysedTextAndFindingsAreRedacted) {
  const std::string text = "Loading " + (game() / "mods/a.jar").string() + " for Notch from " +
                           (dir.path() / "Downloads").string() + " --accessToken abcdefgh12345678\n";
  auto analysed = diagnostics->analyze_game_log(*registry->record("pack"), shared->snapshot(), {}, text, false);
  ASSERT_TRUE(analysed);
  // The game folder lies inside the data root, which lies inside HOME. The jar's path still comes
  // out as "<game>" and not as a longer path under "~".
  EXPECT_EQ(analysed->first, "Loading <game>/mods/a.jar for <player> from ~/Downloads --accessToken <token>\n");
  ASSERT_EQ(recorder->inputs.size(), 1u);
  // Shows that redaction comes before analysis: the plug-in saw the text that the caller got.
  EXPECT_EQ(recorder->inputs[0].text, analysed->first);
  // The 60 characters end at "--ac", inside the argument's name. Redacting this quote a second
  // time has to leave its placeholders as they are.
  EXPECT_EQ(analysed->second[0].finding.evidence, analysed->first.substr(0, 60));
}

TEST_F(Service, ExportsAreRedactedAndWrittenWhole) {
  const auto destination = dir.path() / "out" / "latest.txt";
  // Made beforehand so that the first failure below comes from the missing log and not from a
  // missing folder.
  fs::create_directories(destination.parent_path());
  EXPECT_EQ(diagnostics->export_log("pack", std::nullopt, destination).error().message(), "there is no log yet");
  file("logs/latest.log", "[t] [main/INFO]: Setting user: Notch in " + game().string() + "\n");
  ASSERT_TRUE(diagnostics->export_log("pack", std::nullopt, destination));
  EXPECT_EQ(*problems::read_complete_file(destination.parent_path(), "", "latest.txt", false),
            "[t] [main/INFO]: Setting user: <player> in <game>\n");
  // The finished export leaves no ".part" file beside it.
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "latest.txt.part"));

  // Long logs are exported in part: the end of the latest log, the start of a crash report.
  std::string lines;
  while (lines.size() < 20u << 20) lines += "[t] [main/INFO]: line " + std::to_string(lines.size()) + "\n";
  // The text is over 20 MiB against a limit of 8 MiB, so both exports must cut it. Numbered lines
  // make each position distinct, so a piece from the wrong place would not match.
  file("logs/latest.log", lines);
  file("crash-reports/big.txt", lines);
  ASSERT_TRUE(diagnostics->export_log("pack", std::nullopt, destination));
  const auto tail = *problems::read_complete_file(destination.parent_path(), "", "latest.txt", false);
  // May be below the limit because the tail starts on a whole line. The crash report further down
  // is compared at exactly 8 MiB, even if that splits a line.
  EXPECT_LE(tail.size(), 8u << 20);
  EXPECT_TRUE(lines.ends_with(tail));
  EXPECT_TRUE(tail.starts_with("[t]"));
  ASSERT_TRUE(diagnostics->export_log("pack", "big.txt", destination));
  EXPECT_EQ(*problems::read_complete_file(destination.parent_path(), "", "latest.txt", false),
            lines.substr(0, 8u << 20));

  // Captured text takes the place of a file here, yet it is redacted like one. The root becomes
  // "<launcher>" since it is not inside the game folder.
  ASSERT_TRUE(diagnostics->export_game_log("pack", GameLogSource::live(), dir.path() / "out" / "live.log",
                                           "Notch joined from " + root.string()));
  EXPECT_EQ(*problems::read_complete_file(dir.path(), "out", "live.log", false), "<player> joined from <launcher>");
  EXPECT_FALSE(diagnostics->export_game_log("pack", GameLogSource::log("x.log"), dir.path() / "out" / "x.log"));
}

TEST_F(Service, TheSupportBundleHoldsFactsAndLogsWithoutSecrets) {
  file("logs/latest.log", "Setting user: Notch\n(Session ID is token:eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln:x)\n");
  file("logs/tervane-output.log", "output of Notch\n");
  dir.write("data/logs/launcher.log", "launcher started in " + root.string() + "\n");
  const auto destination = dir.path() / "tervane-diagnostics.zip";
  ASSERT_TRUE(diagnostics->export_diagnostics(destination));
  auto zip = tervane_archive::zip::Reader::open(destination);
  ASSERT_TRUE(zip);
  std::vector<std::string> names;
  // Joins the content of every entry, so one search finds a leak wherever it is.
  std::string all;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    names.push_back(zip->entry(i)->name);
    all += *zip->read_prefix(i, 1 << 20);
  }
  // Pins the order as well: facts first, then each game's logs, then the launcher's. No earlier
  // launcher log was written, so it has no entry.
  EXPECT_EQ(names, (std::vector<std::string>{"about.txt", "settings.txt", "java.txt", "instances.txt", "activity.txt",
                                             "logs/pack-latest.log", "logs/pack-tervane-output.log",
                                             "launcher/launcher.log"}));
  for (const std::string& secret : std::vector<std::string>{"Notch", "eyJ", dir.path().string()}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  }
  // Shows that the line was kept with its path replaced, where the search above would also pass if
  // the line had been dropped.
  EXPECT_NE(all.find("launcher started in <launcher>"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "tervane-diagnostics.zip.part"));
}

TEST_F(Service, ReclaimingWaitsForEveryGameAndDeletesOnlyUnusedFiles) {
  dir.write("data/meta/versions/1.20.1/1.20.1.json", "{}");
  dir.write("data/meta/versions/1.8/1.8.json", "{}");
  dir.write("data/meta/libraries/a/old.jar", "old");
  auto running = registry->reserve("pack");
  ASSERT_TRUE(running);
  // Keeps the game busy for as long as `hold` owns the value, which is what reclaim has to refuse.
  auto hold = std::move(*running).playing(1);
  ASSERT_TRUE(hold);
  auto refused = diagnostics->reclaim();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "instance \"pack\" has an operation in progress");
  EXPECT_TRUE(fs::exists(root / "meta/versions/1.8"));

  { auto done = std::move(*hold); }
  // The scope above took over the running game's value and ended it, so nothing is busy from here
  // on.
  auto offered = diagnostics->reclaimable();
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->files.size(), 2u);
  auto freed = diagnostics->reclaim();
  ASSERT_TRUE(freed);
  // Two bytes of "{}" from 1.8.json and three of "old" from old.jar. The 1.20.1 file stays because
  // "pack" uses that version.
  EXPECT_EQ(*freed, 2u + 3u);
  EXPECT_TRUE(fs::exists(root / "meta/versions/1.20.1/1.20.1.json"));
  EXPECT_FALSE(fs::exists(root / "meta/versions/1.8"));
  // The lease on the shared files has to be given back, or later clean-ups would find them busy.
  EXPECT_FALSE(registry->is_busy("(shared files)"));

  // A used version whose file cannot be parsed no longer tells which files it needs, so nothing
  // may be deleted.
  dir.write("data/meta/versions/1.20.1/1.20.1.json", "{broken");
  EXPECT_EQ(diagnostics->reclaim().error().message(),
            "install failed: the version information of \"1.20.1\" cannot be read, so nothing is offered for removal");
}

TEST_F(Service, SizesOfAGameAndTheDataFolder) {
  EXPECT_EQ(diagnostics->instance_size("nope").error().message(), "no instance \"nope\"");
  file("options.txt", "12345");
  EXPECT_EQ(*diagnostics->instance_size("pack"), 5u);
  dir.write("data/cache/a", "xy");
  EXPECT_EQ(diagnostics->storage_usage().cache, 2u);
  // Frees the same two bytes that storage_usage counted. The fixture registers no cache databases,
  // so there are none to empty first.
  EXPECT_EQ(*diagnostics->clear_cache(), 2u);
}

}  // namespace
}  // namespace tervane_core::diagnostics::reports
