#include "tervane_app/backend.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_app::backend {
namespace {

namespace fs = std::filesystem;

// Threads of this process with that name, as the system lists them.
int threads_named(std::string_view name) {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) ++count;
  }
  return count;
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
  const int before = threads_named("tervane-worker");
  {
    auto backend = Backend::open(dir.path() / "data", loopback_only());
    ASSERT_TRUE(backend) << backend.error();
    EXPECT_EQ(threads_named("tervane-worker") - before, 2);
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
    EXPECT_EQ(threads_named("tervane-worker") - before, 2);
  }
  EXPECT_EQ(threads_named("tervane-worker"), before);
}

}  // namespace
}  // namespace tervane_app::backend
