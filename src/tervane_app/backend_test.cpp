#include "tervane_app/backend.hpp"

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_app::backend {
namespace {

namespace fs = std::filesystem;

// The ids of this process's threads with that name, as the system lists them.
std::set<std::string> threads_named(std::string_view name) {
  std::set<std::string> ids;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) ids.insert(task.path().filename().string());
  }
  return ids;
}

// How many threads of that name are not among `before`, once `expected` are or after ten seconds:
// a thread names itself once it runs, and a joined one leaves the list a moment after `join`.
std::size_t new_threads_named(std::string_view name, const std::set<std::string>& before, std::size_t expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::size_t count = 0;
    for (const auto& id : threads_named(name)) count += before.contains(id) ? 0 : 1;
    if (count == expected || std::chrono::steady_clock::now() >= until) return count;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

BackendOptions loopback_only() { return {.transport = std::make_shared<tervane_transfer::FileTransport>()}; }

TEST(DataRoot, TervaneHomeElseTheHostsDefault) {
  using Env = tervane_core::platform::Environment;
  struct Case {
    Env environment;
    std::optional<fs::path> root;
  };
  const Case cases[] = {
      {{{"TERVANE_HOME", "/data/t"}, {"HOME", "/home/u"}}, fs::path("/data/t")},
      {{{"TERVANE_HOME", "rel/t"}}, fs::path("rel/t")},  // as given
      {{{"TERVANE_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.local/share/Tervanex")},
      {{{"TERVANE_HOME", "/bad\xff"}, {"HOME", "/home/u"}}, fs::path("/home/u/.local/share/Tervanex")},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/xdg"}}, fs::path("/xdg/Tervanex")},
      {{{"HOME", "/home/\xff"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(data_root(c.environment), c.root);
}

TEST(Backend, RunsTwoWorkerThreadsWithTheBuiltInPlugins) {
  tervane_testkit::TempDir dir;
  const auto before = threads_named("tervane-worker");
  {
    auto backend = Backend::open(dir.path() / "data", loopback_only());
    ASSERT_TRUE(backend) << backend.error();
    EXPECT_EQ(new_threads_named("tervane-worker", before, 2), 2u);
    std::vector<std::string> ids;
    for (const auto& plugin : builtin_plugins({})) ids.push_back(plugin->manifest().id);
    EXPECT_EQ(ids, (std::vector<std::string>{"tervane.crash-analyzer", "tervane.litematica", "tervane.modrinth",
                                             "tervane.curseforge", "tervane.discord", "tervane.world-explorer"}));
    auto worker = backend->worker();
    ASSERT_TRUE(worker.pool);
    EXPECT_EQ(worker.service, backend->service());
    EXPECT_EQ(worker.pool->spawn([] { return 7; }).get(), 7);

    // A second opening of the same folder is refused, in the core's words, and leaves no threads.
    auto second = Backend::open(dir.path() / "data", loopback_only());
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("already in use"), std::string::npos) << second.error();
    EXPECT_EQ(new_threads_named("tervane-worker", before, 2), 2u);
  }
  EXPECT_EQ(new_threads_named("tervane-worker", before, 0), 0u);
}

}  // namespace
}  // namespace tervane_app::backend
