#include "tervane_core/launcher_service/settings_operations.hpp"

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace settings_operations_test {

namespace {
using namespace tervane_core::settings;  // NOLINT(google-build-using-namespace)

namespace tt = tervane_transfer;

// Nothing here downloads; a file transport starts no driver thread.
std::shared_ptr<const tt::Transport> transport() { return std::make_shared<tt::FileTransport>(); }

class SettingsOperations : public ::testing::Test {
 protected:
  SettingsOperations()
      : shared_(std::make_shared<SharedSettings>(std::move(*SettingsStore::open(dir_.path())))),
        instances_(std::move(*instances::InstanceStore::open(dir_.path()))),
        network_(transport(), shared_, dir_.path() / "partial-downloads"),
        settings_(shared_, instances_, network_,
                  {.invalidate_translations = [this] { ++invalidations_; },
                   .sources_changed = [this](tt::SourceChain) { ++chains_; }}) {}

  std::string add_game(const std::string& name) {
    auto store = instances_.lock();
    return store->create({.name = name, .game_version = "1.20.4"}, 1000).value().id;
  }
  // What a fresh store reads from the file: the change was saved, not only held in memory.
  LauncherSettings on_disk() { return SettingsStore::open(dir_.path())->settings(); }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<SharedSettings> shared_;
  instances::Instances instances_;
  network::Network network_;
  int invalidations_ = 0;
  int chains_ = 0;
  Settings settings_;
};

TEST_F(SettingsOperations, changes_are_saved_through_the_settings_store) {
  ASSERT_TRUE(settings_.set_default_memory(1024, 4096));
  ASSERT_TRUE(settings_.set_auto_update(false));
  ASSERT_TRUE(settings_.set_release_notes_seen("9.9.9"));
  ASSERT_TRUE(settings_.accept_terms());
  const auto saved = on_disk();
  EXPECT_EQ(saved.default_min_memory_mb, 1024u);
  EXPECT_EQ(saved.default_max_memory_mb, 4096u);
  EXPECT_EQ(saved.release_notes_seen, "9.9.9");
  EXPECT_EQ(settings_.settings(), saved);

  auto refused = settings_.set_default_memory(4096, 1024);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(ServiceError::Kind::Settings));
  EXPECT_EQ(on_disk().default_min_memory_mb, 1024u);
}

TEST_F(SettingsOperations, only_a_switch_of_translation_drops_translations) {
  Preferences preferences = settings_.settings().preferences;
  preferences.translation.enabled = !preferences.translation.enabled;
  ASSERT_TRUE(settings_.set_preferences(preferences));
  EXPECT_EQ(invalidations_, 1);
  EXPECT_EQ(on_disk().preferences, preferences);

  preferences.after_launch = preferences.after_launch == AfterLaunch::Keep ? AfterLaunch::Hide : AfterLaunch::Keep;
  ASSERT_TRUE(settings_.set_preferences(preferences));
  EXPECT_EQ(invalidations_, 1);
}

TEST_F(SettingsOperations, an_edit_of_the_preferences_keeps_every_part_it_does_not_touch) {
  Preferences saved = settings_.settings().preferences;
  saved.language = Language::English;
  saved.discover.source = "curseforge";
  ASSERT_TRUE(settings_.set_preferences(saved));
  ASSERT_TRUE(settings_.edit_preferences([](Preferences& p) {
    p.library_sort = 2;
    p.translation.enabled = !p.translation.enabled;
  }));
  saved.library_sort = 2;
  saved.translation.enabled = !saved.translation.enabled;
  EXPECT_EQ(on_disk().preferences, saved);
  EXPECT_EQ(invalidations_, 1);
}

TEST_F(SettingsOperations, download_concurrency_resizes_the_shared_budget_only_when_saved) {
  auto engine = network_.transfer_engine();
  ASSERT_TRUE(settings_.set_download_concurrency(4));
  EXPECT_EQ(engine.budget.size(), 4u);
  EXPECT_FALSE(settings_.set_download_concurrency(0));
  EXPECT_EQ(engine.budget.size(), 4u);
  EXPECT_EQ(on_disk().download_concurrency, 4u);
}

TEST_F(SettingsOperations, source_changes_hand_a_new_chain_to_the_plugin_host) {
  ASSERT_TRUE(settings_.add_mirror_preset(MirrorPreset::Maven));
  EXPECT_FALSE(on_disk().mirrors.empty());
  ASSERT_TRUE(settings_.set_download_source(DownloadSourcePreference::MirrorFirst));
  ASSERT_TRUE(settings_.set_mirror_rules({}));
  EXPECT_EQ(chains_, 3);
  EXPECT_TRUE(on_disk().mirrors.empty());
}

TEST_F(SettingsOperations, only_an_existing_game_becomes_current) {
  const auto game = add_game("Survival");
  auto refused = settings_.set_current_instance("gone");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(ServiceError::Kind::NoInstance));
  EXPECT_EQ(settings_.current_instance(), std::nullopt);

  ASSERT_TRUE(settings_.set_current_instance(game));
  EXPECT_EQ(on_disk().current_instance, game);
  EXPECT_EQ(settings_.current_instance(), game);
  {
    auto store = instances_.lock();
    ASSERT_TRUE(store->remove(game));
  }
  EXPECT_EQ(settings_.current_instance(), std::nullopt);
  EXPECT_EQ(on_disk().current_instance, game) << "repair is the settlement's work";
}

TEST_F(SettingsOperations, game_settings_are_checked_against_java_and_the_memory_defaults) {
  const auto game = add_game("Survival");
  ASSERT_TRUE(settings_.set_default_memory(std::nullopt, 4096));

  auto high = settings_.update_instance_settings(game, {.min_memory_mb = 8192});
  ASSERT_FALSE(high);
  EXPECT_EQ(high.error().message(), "memory values are out of range");

  auto missing_java = settings_.update_instance_settings(game, {.java_path = dir_.path() / "no-java"});
  ASSERT_FALSE(missing_java);
  EXPECT_TRUE(missing_java.error().is(ServiceError::Kind::NoJava));

  ASSERT_TRUE(settings_.update_instance_settings(
      game, {.java_path = dir_.path(), .max_memory_mb = 8192, .min_memory_mb = 8192}));
  auto store = instances_.lock();
  EXPECT_EQ(store->get(game)->settings.max_memory_mb, 8192u);
}

TEST_F(SettingsOperations, after_launch_follows_the_game_then_the_preference) {
  const auto game = add_game("Survival");
  Preferences preferences = settings_.settings().preferences;
  preferences.after_launch = AfterLaunch::Hide;
  ASSERT_TRUE(settings_.set_preferences(preferences));
  EXPECT_EQ(settings_.after_launch_for(game), AfterLaunch::Hide);
  EXPECT_EQ(settings_.after_launch_for("gone"), AfterLaunch::Hide);

  instances::InstanceSettings own;
  own.launch.after_launch = AfterLaunch::Keep;
  ASSERT_TRUE(settings_.update_instance_settings(game, own));
  EXPECT_EQ(settings_.after_launch_for(game), AfterLaunch::Keep);
}

}  // namespace
}  // namespace settings_operations_test
}  // namespace tervane_core::launcher_service
