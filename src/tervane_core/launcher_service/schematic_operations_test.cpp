#include "tervane_core/launcher_service/schematic_operations.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

TEST(LauncherSchematicOperations, VersionsComeFromTheWorldsFacade) {
  unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe): before any thread
  tervane_testkit::TempDir dir;
  LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  auto opened = LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  auto& service = **opened;

  auto none = schematic_versions(service);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "install failed: block asset index unreachable");

  auto folder = service.layout().model_cache() / "bundle" / "1";
  std::filesystem::create_directories(folder);
  const std::string digest(64, 'a');
  std::ofstream(folder / "blocks.json") << R"({"format":1,"file":"all.tbk","size":1,"sha256":")" << digest
                                        << R"(","versions":[{"id":"a","data_version":3700},)"
                                        << R"({"id":"b","data_version":3955},{"id":"c","data_version":3700}]})";
  auto stored = schematic_versions(service);
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(*stored, (std::vector<std::pair<std::string, std::uint32_t>>{{"b", 3955}, {"a", 3700}, {"c", 3700}}));
}

}  // namespace
}  // namespace tervane_core::launcher_service
