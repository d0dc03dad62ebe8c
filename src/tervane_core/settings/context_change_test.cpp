/*
 * Checks which settings changes a context hub passes on to its subscribers. Each case applies one
 * change to a copy of the same starting settings, hands the result of `context_change` to a new
 * hub, and states whether the subscriber wakes and what the three revisions then read. The current
 * instance and the selected account must match the new settings in each case.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/settings/settings_store.hpp"

namespace tervane_core::settings {
namespace {

// The three numbers are the revisions expected after a single save on a new hub: 0 means the
// change must leave that revision alone.
struct SaveCase {
  const char* name;
  void (*change)(LauncherSettings&);
  bool wakes;
  std::uint64_t accounts, java, plugins;
};

// Test names show the case, not the bytes of its functions.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SettingsSaved : public testing::TestWithParam<SaveCase> {};

TEST_P(SettingsSaved, mirrors_and_counts_only_what_changed) {
  LauncherSettings before;
  // Two roots let a case swap them, and the nested one lets a case spell the same folder
  // differently.
  before.extra_java_roots = {"/a", "/c/d"};
  before.accounts.emplace_back().name = "Steve";
  context::ContextHub hub(before.current_instance, before.selected_account);
  // Subscribed before the save, so that the save is what `has_changed` can report.
  auto receiver = hub.subscribe();
  LauncherSettings now = before;
  GetParam().change(now);
  hub.settings_saved(context_change(now, before));
  EXPECT_EQ(receiver.has_changed(), GetParam().wakes);
  auto context = hub.get();
  EXPECT_EQ(context.accounts_revision, GetParam().accounts);
  EXPECT_EQ(context.java_revision, GetParam().java);
  EXPECT_EQ(context.plugins_revision, GetParam().plugins);
  EXPECT_EQ(context.current_instance, now.current_instance);
  EXPECT_EQ(context.selected_account, now.selected_account);
}

INSTANTIATE_TEST_SUITE_P(
    ContextChange, SettingsSaved,
    testing::Values(
        SaveCase{"memory_only", [](LauncherSettings& s) { s.default_max_memory_mb = 4096; }, false, 0, 0, 0},
        SaveCase{"current_game", [](LauncherSettings& s) { s.current_instance = "pack"; }, true, 0, 0, 0},
        SaveCase{"selected_account", [](LauncherSettings& s) { s.selected_account = "Steve"; }, true, 1, 0, 0},
        SaveCase{"auth_server_added", [](LauncherSettings& s) { s.auth_servers.emplace_back().url = "https://a/"; },
                 true, 1, 0, 0},
        SaveCase{"java_roots_reordered",
                 [](LauncherSettings& s) {
                   // Order counts: the same two folders swapped must raise the Java revision.
                   s.extra_java_roots = {"/c/d", "/a"};
                 },
                 true, 0, 1, 0},
        SaveCase{"java_roots_same_folders",
                 [](LauncherSettings& s) {
                   // "/c//d" names the same folder as "/c/d", so this must not wake anyone.
                   s.extra_java_roots = {"/a", "/c//d"};
                 },
                 false, 0, 0, 0},
        SaveCase{"auto_install_java", [](LauncherSettings& s) { s.auto_install_java = false; }, true, 0, 1, 0},
        SaveCase{"plugin_state", [](LauncherSettings& s) { s.plugins["modrinth"].enabled = true; }, true, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane_core::settings
