#include "tervane_app/live/wiring.hpp"

#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app::live::wiring {
namespace {

using tervane_core::settings::Language;
using tervane_core::settings::Preferences;

struct QuietSystem final : tervane_ui::platform::SystemSettings {
  tervane_ui::platform::Tone appearance() const override { return tervane_ui::platform::Tone::Light; }
  bool reduced_motion() const override { return false; }
};

// Counts the questions about the desktop's motion wish; never answers.
struct CountingSystem final : tervane_ui::platform::SystemSettings {
  mutable int asked = 0;
  tervane_ui::platform::Tone appearance() const override { return tervane_ui::platform::Tone::Light; }
  bool reduced_motion() const override { return false; }
  void ask_reduced_motion(std::function<void(bool)>) const override { ++asked; }
};

// What a fresh store reads from the file.
Preferences on_disk(const std::filesystem::path& root) {
  return tervane_core::settings::SettingsStore::open(root)->settings().preferences;
}

TEST(Remember, ALibraryOrDiscoverChoiceKeepsEverySavedPreferenceAlsoBeforeTheyWereRead) {
  tervane_ui::testing::test_app();
  const bool was_english = tervane_ui::i18n::locale() == tervane_ui::i18n::Locale::En;
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "data";
  Preferences saved;
  saved.language = Language::English;
  saved.look.font_scale = 115;
  saved.discover.source = "tervane.curseforge";
  saved.library_loader = 2;
  {
    auto store = tervane_core::settings::SettingsStore::open(root);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->set_preferences(saved));
  }
  auto backend = backend::Backend::open(root, {.transport = std::make_shared<tervane_transfer::FileTransport>()});
  ASSERT_TRUE(backend) << backend.error();
  tervane_ui::theme::look::Context context;
  QuietSystem system;
  tervane_ui::platform::Glue glue(context, &system);
  glue.sync = [] {};
  glue.redraw = [] {};
  QWidget window;
  Wiring wiring = make(*backend, glue, false);
  tervane_ui::shell::LauncherShell* shell = build(wiring, window);

  // At once, before the saved record has been read back: the wiring's copy is still empty.
  emit shell->library().remembered(3, 2);
  Preferences expected = saved;
  expected.library_sort = 3;
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return on_disk(root) == expected; }));

  // Discover's choices replace only its part; saves land in the order they were made.
  tervane_core::settings::DiscoverPreferences first;
  first.hide_installed_modpacks = true;
  tervane_core::settings::DiscoverPreferences second = first;
  second.photosensitivity_warning_dismissed = true;
  shell->discover().remember(first);
  shell->discover().remember(second);
  emit shell->library().remembered(1, 0);
  expected.discover = second;
  expected.library_sort = 1;
  expected.library_loader = 0;
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return on_disk(root) == expected; }));
  EXPECT_EQ(backend->service()->settings_operations().settings().preferences, expected);

  // The saved language was applied once the record was read.
  EXPECT_TRUE(tervane_ui::testing::pump_until([] { return tervane_ui::i18n::locale() == tervane_ui::i18n::Locale::En; }));
  tervane_ui::i18n::apply_language(was_english ? Language::English : Language::SimplifiedChinese);
}

// The question starts a program of its own, which would share the processors with the first
// frame: the saved preferences are applied before it, the question after it.
TEST(FirstFrame, TheDesktopsMotionWishIsAskedOnceTheWindowIsPainted) {
  tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir;
  auto backend =
      backend::Backend::open(dir.path() / "data", {.transport = std::make_shared<tervane_transfer::FileTransport>()});
  ASSERT_TRUE(backend) << backend.error();
  tervane_ui::theme::look::Context context;
  CountingSystem system;
  tervane_ui::platform::Glue glue(context, &system);
  glue.sync = [] {};
  QWidget window;
  window.resize(900, 600);
  Wiring wiring = make(*backend, glue, false);
  bool applied = false;
  glue.redraw = [&] { applied = true; };  // the wallpaper step of the saved preferences
  build(wiring, window);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return applied; }));
  EXPECT_EQ(system.asked, 0);
  window.show();
  EXPECT_TRUE(tervane_ui::testing::pump_until([&] { return system.asked == 1; }));
}

}  // namespace
}  // namespace tervane_app::live::wiring
