/*
 * Checks the settings view and the Java label against values built in memory. Each test makes
 * settings or runtimes by hand, calls the function once per case and compares the result with
 * literals, so a change of wording, order or separator shows up as a failure. The label test also
 * needs the English catalogue, which it selects itself before reading any text.
 */
#include "tervane_ui/live/settings.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {
namespace {

using tervane_core::java::JavaRuntime;
using tervane_core::java::installations::InstallationRow;
using tervane_core::settings::DownloadSourcePreference;
using tervane_core::settings::LauncherSettings;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;

// Implementor and architecture default to absent, so a call names only the parts its case is
// about. The version and the major number are passed separately and are not checked against each
// other.
JavaRuntime runtime(const std::string& home, const std::string& version, std::uint32_t major,
                    std::optional<std::string> implementor = std::nullopt,
                    std::optional<std::string> architecture = std::nullopt) {
  return JavaRuntime{.home = home,
                     .java = home + "/bin/java",
                     .version = version,
                     .major = major,
                     .implementor = std::move(implementor),
                     .architecture = std::move(architecture)};
}

TEST(SettingsView, DownloadSourceComesFromTheStoredChoiceElseFromTheMirrorSwitch) {
  struct Case {
    std::optional<DownloadSourcePreference> stored;
    bool prefer_mirrors;
    DownloadSourcePreference shown;
  };
  // The first two rows have no stored choice, so the switch decides. The last two keep the switch
  // on and expect the stored choice to win; OfficialFirst there shows that a stored value equal to
  // the view's default is still told apart from a missing one.
  const Case cases[] = {
      {std::nullopt, false, DownloadSourcePreference::OfficialFirst},
      {std::nullopt, true, DownloadSourcePreference::MirrorFirst},
      {DownloadSourcePreference::OfficialOnly, true, DownloadSourcePreference::OfficialOnly},
      {DownloadSourcePreference::OfficialFirst, true, DownloadSourcePreference::OfficialFirst},
  };
  for (const auto& c : cases) {
    LauncherSettings settings;
    settings.download_source = c.stored;
    settings.prefer_mirrors = c.prefer_mirrors;
    EXPECT_EQ(settings_view(settings, {}, std::nullopt, "/data", std::nullopt).download_source, c.shown)
        << c.prefer_mirrors;
  }
}

// The three automatic switches and the Java source are set to something other than the view's own
// defaults (true and Mojang), so a forgotten copy fails instead of passing by chance.
TEST(SettingsView, CopiesTheEditedSettingsAndKeepsAMissingMemoryBound) {
  LauncherSettings settings;
  settings.default_min_memory_mb = std::nullopt;
  settings.default_max_memory_mb = 4096;
  settings.download_concurrency = 8;
  settings.auto_update = false;
  settings.auto_install_java = false;
  settings.auto_download_block_assets = false;
  settings.java_source = tervane_core::settings::JavaSource::OracleGraalVm;
  settings.extra_java_roots = {"/opt/jdks"};
  settings.mirrors = {{.official_prefix = "https://a/", .mirror_prefix = "https://b/"}};
  settings.launch.jvm_arguments = {"-XX:+UseG1GC"};
  settings.preferences.look.mono_font = "Mono X";
  // Four different numbers, so two swapped fields would make the comparison below fail.
  const tervane_core::diagnostics::disk::StorageUsage storage{.games = 1, .shared = 2, .java = 3, .cache = 4};
  const auto view = settings_view(settings, {}, storage, "/data", 16384);
  EXPECT_EQ(view.min_memory_mb, std::nullopt);
  EXPECT_EQ(view.max_memory_mb, 4096u);
  EXPECT_EQ(view.download_concurrency, 8u);
  EXPECT_FALSE(view.auto_update);
  EXPECT_FALSE(view.auto_install_java);
  EXPECT_FALSE(view.auto_download_block_assets);
  EXPECT_EQ(view.java_source, tervane_core::settings::JavaSource::OracleGraalVm);
  EXPECT_EQ(view.java_roots, settings.extra_java_roots);
  EXPECT_EQ(view.mirror_rules, settings.mirrors);
  EXPECT_EQ(view.launch_defaults, settings.launch);
  EXPECT_EQ(view.preferences, settings.preferences);
  EXPECT_EQ(view.storage, storage);
  EXPECT_EQ(view.total_memory_mb, 16384u);
  EXPECT_EQ(view.data_folder, "/data");
  // The page loads plugins and Java offers separately, so the function must leave both empty.
  EXPECT_TRUE(view.plugins.empty());
  EXPECT_TRUE(view.java_offers.empty());
}

TEST(SettingsView, JavaRowsWordTheKnownPartsAndMarkOnlyRuntimesUnderRuntimesDownloaded) {
  // The rows cover both optional parts, architecture alone, neither, and implementor alone. The
  // last home starts with the same characters as "/data/runtimes" but lies in a sibling folder, so
  // a plain text prefix test would wrongly mark it as downloaded.
  const std::vector<InstallationRow> rows = {
      {runtime("/data/runtimes/java-runtime-delta", "21.0.3", 21, "Eclipse Adoptium", "x86_64"), false},
      {runtime("/usr/lib/jvm/java-21", "21.0.3", 21, std::nullopt, "aarch64"), true},
      {runtime("/opt/bare", "1.8.0_392", 8), false},
      {runtime("/data/runtimes-old/java-17", "17.0.9", 17, "Azul"), false},
  };
  const auto view = settings_view(LauncherSettings{}, rows, std::nullopt, "/data", std::nullopt);
  // This must stop the test on a mismatch, because the loop below indexes four rows without
  // looking at the size.
  ASSERT_EQ(view.java.size(), 4u);
  // The two closing flags are disabled and downloaded, in that order: only the second row is
  // disabled and only the first is downloaded.
  const JavaRow expected[] = {
      {"/data/runtimes/java-runtime-delta", "Java 21.0.3", "Eclipse Adoptium · x86_64 · /data/runtimes/java-runtime-delta",
       false, true},
      {"/usr/lib/jvm/java-21", "Java 21.0.3", "aarch64 · /usr/lib/jvm/java-21", true, false},
      {"/opt/bare", "Java 1.8.0_392", "/opt/bare", false, false},
      {"/data/runtimes-old/java-17", "Java 17.0.9", "Azul · /data/runtimes-old/java-17", false, false},
  };
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(view.java[i], expected[i]) << i;
}

TEST(JavaLabel, NamesMajorImplementorArchitectureAndATranslatedRuntime) {
  // The language has to be set before the expected text is fetched and the labels are made, since
  // both read the current catalogue.
  i18n::apply_language(tervane_core::settings::Language::English);
  // A fixed arm64 macOS host is passed in place of the default, so the outcome does not depend on
  // the machine running the test: aarch64 is native here and x86_64 is translated.
  const HostProfile arm{.os_version = {},
                        .family = tervane_minecraft::PlatformFamily::osx(),
                        .architecture = MachineArchitecture::arm64(),
                        .features = {}};
  const std::string translated(i18n::text("java-translated"));
  // The third case has version "1.8.0_392" and expects "Java 8", which proves that the major
  // number is used. The last two have no architecture and must not be called translated.
  const std::pair<JavaRuntime, std::string> cases[] = {
      {runtime("/a", "21.0.3", 21, "Eclipse Adoptium", "aarch64"), "Java 21 · Eclipse Adoptium · aarch64"},
      {runtime("/b", "17.0.9", 17, std::nullopt, "x86_64"), "Java 17 · x86_64 · " + translated},
      {runtime("/c", "1.8.0_392", 8), "Java 8"},
      {runtime("/d", "21", 21, "Azul"), "Java 21 · Azul"},
  };
  for (const auto& [java, label] : cases) EXPECT_EQ(java_label(java, arm), label) << java.home;
  // The expected label comes from the same lookup as the real one, so a missing message could go
  // unnoticed above. These two checks rule out an empty text and the bare id.
  EXPECT_FALSE(translated.empty());
  EXPECT_NE(translated, "java-translated");
}

}  // namespace
}  // namespace tervane_ui::live
