// A game page's reads through the launcher service: a created game answers every section, a
// deleted one answers the no-instance sentence before any file work.
#include "tervane_core/game_page/section_reads.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::game_page {
namespace {

namespace fs = std::filesystem;
using launcher_service::LauncherService;

// Opens a real service over a temporary root and creates one Fabric game in it, which the tests
// then read, change or delete.
class SectionReads : public testing::Test {
 protected:
  void SetUp() override {
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    // Moves the options in, so they are not to be used after this call.
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4", instances::Loader::Fabric, "0.16.9");
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
  }

  // Declared before service_, so the folder outlives the fixture's hold on the service.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

// One game with a single mod file is enough for the sections read here to answer, including those
// that have nothing to show yet.
TEST_F(SectionReads, CreatedGameAnswersEverySection) {
  const auto game = service_->layout().game(id_);
  fs::create_directories(game / "mods");
  // The temp dir's write is given a path relative to its root, so the game's full path is
  // converted first.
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
  // The mod file alone holds 3 bytes. The check is a lower bound because the game's folder may
  // hold other files as well.
  EXPECT_GE(*used, 3u);
  auto read = history(*service_, id_);
  ASSERT_TRUE(read) << read.error().message();
  auto listed = snapshots(*service_, id_);
  ASSERT_TRUE(listed) << listed.error().message();
  // A game without snapshots answers an empty list and not an error.
  EXPECT_TRUE(listed->empty());
  // The test writes no options.txt, and the read must succeed all the same.
  EXPECT_TRUE(options(*service_, id_)) << options(*service_, id_).error().message();
}

// A successful save answers with the new record, and a refused one leaves the stored record as it
// was.
TEST_F(SectionReads, SavesAnswerWithTheSavedRecordOrRefuseUnchanged) {
  auto renamed = rename(*service_, id_, "Renamed");
  ASSERT_TRUE(renamed) << renamed.error().message();
  EXPECT_EQ(renamed->record.name, "Renamed");

  // Starts from the saved settings, because a save takes the whole set and not just the changed
  // field.
  instances::InstanceSettings settings = renamed->record.settings;
  settings.max_memory_mb = 4096;
  auto saved = save_settings(*service_, id_, settings);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->record.settings.max_memory_mb, 4096u);

  settings.min_memory_mb = 8192;  // above the maximum
  EXPECT_FALSE(save_settings(*service_, id_, settings));
  // Read back from the service: the minimum is still unset, so the refused 8192 was not stored.
  EXPECT_EQ(page_record(*service_, id_)->record.settings.min_memory_mb, std::nullopt);
}

// Runs a table of settings through the save, with values on both sides of each memory limit.
TEST_F(SectionReads, SettingsSaveChecksJavaAndMemoryBeforeWriting) {
  // Sets a default minimum of 2048 and no default maximum. The case that gives only a maximum of
  // 1024 is refused because of it.
  ASSERT_TRUE(service_->settings_operations().set_default_memory(2048, std::nullopt));
  const fs::path missing = dir_.path() / "no-java";
  const fs::path not_java = dir_.path();  // exists: only existence is checked
  // An empty min, max or java leaves that setting unset for the game. An empty refusal means the
  // save must succeed.
  struct Case {
    const char* name;
    std::optional<std::uint32_t> min;
    std::optional<std::uint32_t> max;
    std::optional<fs::path> java;
    std::optional<std::string> refusal;
  };
  const std::string range = "memory values are out of range";
  // The refused and accepted rows meet at the borders: 1,048,577 fails and 1,048,576 passes, a
  // maximum of 3072 fails under a minimum of 4096 and passes with an equal one, and a minimum of 0
  // fails where 1 passes.
  const std::vector<Case> cases = {
      {"zero minimum", 0, 4096, {}, range},
      {"maximum past the limit", 2048, 1'048'577, {}, range},
      {"maximum below minimum", 4096, 3072, {}, range},
      {"maximum below the default minimum", {}, 1024, {}, range},
      {"missing java", {}, {}, missing, "no Java installation found at " + missing.string()},
      {"equal bounds", 3072, 3072, {}, {}},
      {"existing path that is no java", {}, {}, not_java, {}},
      {"the limit itself", 1, 1'048'576, {}, {}},
  };
  for (const Case& c : cases) {
    // Read again in each round, because an accepted case changes what is stored for the next one.
    const auto before = page_record(*service_, id_)->record.settings;
    instances::InstanceSettings settings = before;
    // The three fields are overwritten even when the case leaves them empty, so no value carries
    // over from the case before.
    settings.min_memory_mb = c.min;
    settings.max_memory_mb = c.max;
    settings.java_path = c.java;
    auto saved = save_settings(*service_, id_, settings);
    if (c.refusal) {
      ASSERT_FALSE(saved) << c.name;
      // Looks for the sentence inside the message, so text around it does not break the test.
      EXPECT_NE(saved.error().message().find(*c.refusal), std::string::npos) << c.name << ": " << saved.error().message();
      EXPECT_EQ(page_record(*service_, id_)->record.settings, before) << c.name;
    } else {
      ASSERT_TRUE(saved) << c.name << ": " << saved.error().message();
      EXPECT_EQ(saved->record.settings.max_memory_mb, c.max) << c.name;
      EXPECT_EQ(saved->record.settings.java_path, c.java) << c.name;
    }
  }
}

// Asking about a deleted game must not bring its folder back.
TEST_F(SectionReads, DeletedGameAnswersNoInstanceWithoutFileWork) {
  ASSERT_TRUE(service_->instance_library().delete_instance(id_));
  // The layout still builds the path from the id after the game is gone. Its parent is checked so
  // that leftovers beside the game folder count too.
  const fs::path profile = service_->layout().game(id_).parent_path();
  const std::string gone = "no instance \"" + id_ + "\"";

  // Held as functions so that each read runs right before its own folder check, and a failure
  // names the read that caused it.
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
