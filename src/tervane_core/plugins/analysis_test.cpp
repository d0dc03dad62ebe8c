/*
 * Runs `PluginHost::analyze` against scripted plug-ins and checks which findings come back and in
 * what order. `Reader` is plug-in and analyzer in one and hands each input to a callable; the
 * fixture builds the host on its worker pool and holds a latch for an analyzer that must hang. The
 * tests cover ordering and switching off between runs, analyzers that throw, refuse or overrun the
 * deadline, and one disabled while the analysis is still under way. `seen` turns results into
 * strings, so a single comparison covers owner, order and input.
 */
#include "tervane_core/plugins/analysis.hpp"

#include <functional>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::plugins {
namespace {

using namespace std::chrono_literals;
using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::Analyzer;
using tervane_plugin_api::analysis::Finding;
using Findings = std::vector<Finding>;

// One object plays both roles: the host holds it as a plug-in and reaches `analyze` through
// `analyzer()`. With the third argument false it has no analyzer role, and its behaviour is not
// run.
class Reader final : public Plugin, public Analyzer {
 public:
  using Behaviour = std::function<PluginResult<Findings>(const AnalysisInput&)>;
  Reader(std::string id, Behaviour behaviour, bool analyzer = true)
      : id_(std::move(id)), behaviour_(std::move(behaviour)), role_(analyzer) {}
  Manifest manifest() const override {
    Manifest out;
    out.id = id_;
    // No test switches a reader on before its first analysis, so the manifest default has to do
    // it.
    out.enabled_by_default = true;
    return out;
  }
  // Null takes the branch in `PluginHost::analyze` that returns an empty list, so a plug-in
  // without the role counts as a successful call with no findings, not as a failure.
  const Analyzer* analyzer() const override { return role_ ? this : nullptr; }
  PluginResult<Findings> analyze(HostContext&, const AnalysisInput& input) const override { return behaviour_(input); }

 private:
  std::string id_;
  Behaviour behaviour_;
  bool role_;
};

Finding named(std::string id) {
  Finding out;
  out.id = std::move(id);
  return out;
}

// Each finding names the input it saw, so the test sees that every analyzer read the same text.
Reader::Behaviour finds(std::vector<std::string> ids) {
  // Captures `ids` by value because the closure outlives the parameter. On the text "log",
  // `finds({"b1", "b2"})` yields the ids "b1@log" and "b2@log".
  return [ids](const AnalysisInput& input) -> PluginResult<Findings> {
    Findings out;
    for (const auto& id : ids) out.push_back(named(id + "@" + input.text));
    return out;
  };
}

AnalysisInput input(std::string text) {
  AnalysisInput out;
  out.text = std::move(text);
  return out;
}

// A finding "a1@log" from "test.a" becomes "test.a:a1@log".
std::vector<std::string> seen(const std::vector<analysis::PluginFinding>& found) {
  std::vector<std::string> out;
  for (const auto& item : found) out.push_back(item.plugin_id + ":" + item.finding.id);
  return out;
}

class Analysis : public ::testing::Test {
 protected:
  std::promise<void> release;
  // Once the promise is set, waits on this future return at once, so a behaviour that blocks on it
  // can be called again later.
  std::shared_future<void> released = release.get_future().share();
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  bool opened = false;
  // Setting a promise twice throws, and `TearDown` calls this again after a test that has already
  // opened the latch; the flag makes the second call harmless.
  void open() {
    if (!opened) release.set_value();
    opened = true;
  }
  // Releases an analyzer that still waits, even when the test body ended early; its lambda reads
  // `released` through the fixture, which is about to be destroyed.
  void TearDown() override { open(); }

  std::shared_ptr<PluginHost> host_of(PluginHost::Plugins plugins) {
    auto host = PluginHost::make(std::move(plugins), {}, pool);
    host->set_call_timeout(2s);
    return host;
  }
};

TEST_F(Analysis, FindingsComeByPluginIdThenInEachAnalyzersOrder) {
  // Registered "b" first: the listing goes by id, not registration.
  auto host = host_of({std::make_shared<Reader>("test.b", finds({"b1", "b2"})),
                       std::make_shared<Reader>("test.plain", finds({"never"}), /*analyzer=*/false),
                       std::make_shared<Reader>("test.a", finds({"a1"}))});
  EXPECT_EQ(seen(host->analyze(input("log"))),
            (std::vector<std::string>{"test.a:a1@log", "test.b:b1@log", "test.b:b2@log"}));

  // The switch takes effect on the next analysis of the same host. Once back on, "test.a" leads
  // again, because its place comes from its id.
  host->set_state("test.a", PluginState{false, {}});
  EXPECT_EQ(seen(host->analyze(input("x"))), (std::vector<std::string>{"test.b:b1@x", "test.b:b2@x"}));
  host->set_state("test.a", PluginState{true, {}});
  EXPECT_EQ(seen(host->analyze(input("y"))).front(), "test.a:a1@y");
  EXPECT_TRUE(host_of({})->analyze(input("z")).empty());
}

TEST_F(Analysis, FaultyAnalyzersAreStoppedAndTheOthersStillAnswer) {
  auto host = host_of({
      std::make_shared<Reader>("test.panics",
                               [](const AnalysisInput&) -> PluginResult<Findings> { throw std::runtime_error("bug"); }),
      std::make_shared<Reader>("test.refuses",
                               [](const AnalysisInput&) -> PluginResult<Findings> {
                                 return std::unexpected(PluginError::invalid("cannot read"));
                               }),
      std::make_shared<Reader>("test.slow",
                               [this](const AnalysisInput&) -> PluginResult<Findings> {
                                 // Blocks until `open()`, so this call overruns its deadline
                                 // however fast the machine is.
                                 released.wait();
                                 return Findings{named("late")};
                               }),
      std::make_shared<Reader>("test.works", finds({"w"})),
  });
  (void)host->registry();
  // Lowered after the registry has been fetched, so that step still runs under the fixture's 2 s
  // limit and the analysis below under 200 ms.
  host->set_call_timeout(200ms);
  EXPECT_EQ(seen(host->analyze(input("log"))), (std::vector<std::string>{"test.works:w@log"}));
  for (const auto* id : {"test.panics", "test.refuses", "test.slow"})
    EXPECT_EQ(host->plugin_by_id(id)->status.kind, PluginStatus::Kind::Failed) << id;
  EXPECT_EQ(host->plugin_by_id("test.slow")->status.failure, "plugin call timed out");
  // From here the slow analyzer would answer at once, so its absence from the next result comes
  // from its failed status and not from another timeout.
  open();
  host->set_call_timeout(2s);
  // Stopped for the rest of the run.
  EXPECT_EQ(seen(host->analyze(input("again"))), (std::vector<std::string>{"test.works:w@again"}));
}

TEST_F(Analysis, AnAnalyzerSwitchedOffWhileTheAnalysisRunsContributesNothing) {
  // Declared before it is assigned because the second behaviour captures the variable by
  // reference; it is read when `analyze` runs, after the assignment.
  std::shared_ptr<PluginHost> host;
  host = host_of({
      std::make_shared<Reader>("test.first", finds({"early"})),
      // While the second analyzer runs, the user switches the first one off.
      std::make_shared<Reader>("test.second",
                               [&](const AnalysisInput&) -> PluginResult<Findings> {
                                 // "test.first" sorts ahead, so "early" has already been collected
                                 // at this point. The filter on enabled ids at the end of
                                 // `analyze` is what removes it.
                                 host->set_state("test.first", PluginState{false, {}});
                                 return Findings{named("kept")};
                               }),
  });
  EXPECT_EQ(seen(host->analyze(input("log"))), (std::vector<std::string>{"test.second:kept"}));
}

}  // namespace
}  // namespace tervane_core::plugins
