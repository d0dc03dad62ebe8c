// A game page's reads through the launcher service: a created game answers every section, a
// deleted one answers the no-instance sentence before any file work.
#include "tervane_core/game_page/section_reads.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::game_page {
namespace {

namespace fs = std::filesystem;
using launcher_service::LauncherService;

class SectionReads : public testing::Test {
 protected:
  void SetUp() override {
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4", instances::Loader::Fabric, "0.16.9");
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
  }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

TEST_F(SectionReads, CreatedGameAnswersEverySection) {
  const auto game = service_->layout().game(id_);
  fs::create_directories(game / "mods");
  dir_.write(fs::relative(game / "mods/a.jar", dir_.path()).string(), "jar");

  auto page = page_record(*service_, id_);
  ASSERT_TRUE(page) << page.error().message();
  EXPECT_EQ(page->record.name, "Pack");
  auto mods = content(*service_, id_, content::ProjectKind::mod);
  ASSERT_TRUE(mods) << mods.error().message();
  ASSERT_EQ(mods->size(), 1u);
  EXPECT_EQ((*mods)[0].file_name, "a.jar");
  auto used = size(*service_, id_);
  ASSERT_TRUE(used) << used.error().message();
  EXPECT_GE(*used, 3u);
  auto read = history(*service_, id_);
  ASSERT_TRUE(read) << read.error().message();
  auto listed = snapshots(*service_, id_);
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(options(*service_, id_)) << options(*service_, id_).error().message();
}

TEST_F(SectionReads, SavesAnswerWithTheSavedRecordOrRefuseUnchanged) {
  auto renamed = rename(*service_, id_, "Renamed");
  ASSERT_TRUE(renamed) << renamed.error().message();
  EXPECT_EQ(renamed->record.name, "Renamed");

  instances::InstanceSettings settings = renamed->record.settings;
  settings.max_memory_mb = 4096;
  auto saved = save_settings(*service_, id_, settings);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->record.settings.max_memory_mb, 4096u);

  settings.min_memory_mb = 8192;  // above the maximum
  EXPECT_FALSE(save_settings(*service_, id_, settings));
  EXPECT_EQ(page_record(*service_, id_)->record.settings.min_memory_mb, std::nullopt);
}

TEST_F(SectionReads, DeletedGameAnswersNoInstanceWithoutFileWork) {
  ASSERT_TRUE(service_->instance_library().delete_instance(id_));
  const fs::path profile = service_->layout().game(id_).parent_path();
  const std::string gone = "no instance \"" + id_ + "\"";

  std::vector<std::pair<const char*, std::function<std::string()>>> reads = {
      {"record", [&] { return page_record(*service_, id_).error().message(); }},
      {"snapshots", [&] { return snapshots(*service_, id_).error().message(); }},
      {"history", [&] { return history(*service_, id_).error().message(); }},
      {"size", [&] { return size(*service_, id_).error().message(); }},
  };
  for (const auto& [name, failure] : reads) {
    EXPECT_EQ(failure(), gone) << name;
    EXPECT_FALSE(fs::exists(profile)) << name << " left files behind";
  }
}

}  // namespace
}  // namespace tervane_core::game_page
