/*
 * Both functions here word a Java runtime by collecting the parts that are known and handing them
 * to one joining helper, so a missing implementor or architecture leaves no stray separator. The
 * settings view is mostly plain copies; the download source may be derived from an older switch,
 * and the Java rows are built one by one in the order given.
 */
#include "tervane_ui/live/settings.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {
namespace {

using tervane_core::settings::DownloadSourcePreference;

constexpr std::string_view separator = " · ";

// A separator is written only once the output holds text: {"Azul", "/opt/x"} gives "Azul ·
// /opt/x", one part stands alone, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

SettingsView settings_view(const tervane_core::settings::LauncherSettings& settings,
                           const std::vector<tervane_core::java::installations::InstallationRow>& runtimes,
                           std::optional<tervane_core::diagnostics::disk::StorageUsage> storage,
                           const std::filesystem::path& data_folder, std::optional<std::uint64_t> total_memory_mb) {
  SettingsView view;
  view.preferences = settings.preferences;
  view.launch_defaults = settings.launch;
  view.mirror_rules = settings.mirrors;
  view.java_roots = settings.extra_java_roots;
  // A missing minimum stays missing in the view instead of turning into a number such as 0.
  view.min_memory_mb = settings.default_min_memory_mb;
  view.max_memory_mb = settings.default_max_memory_mb;
  view.download_concurrency = settings.download_concurrency;
  view.auto_update = settings.auto_update;
  view.auto_install_java = settings.auto_install_java;
  view.auto_download_block_assets = settings.auto_download_block_assets;
  view.java_source = settings.java_source;
  // Settings written before the source choice existed only carry the mirror switch.
  view.download_source = settings.download_source.value_or(
      settings.prefer_mirrors ? DownloadSourcePreference::MirrorFirst : DownloadSourcePreference::OfficialFirst);
  const std::filesystem::path runtimes_folder = data_folder / "runtimes";
  for (const auto& [runtime, disabled] : runtimes) {
    std::vector<std::string> detail;
    if (runtime.implementor) detail.push_back(*runtime.implementor);
    if (runtime.architecture) detail.push_back(*runtime.architecture);
    // The home is added without a condition, so a runtime with neither implementor nor
    // architecture still shows where it lies.
    detail.push_back(runtime.home.string());
    view.java.push_back(JavaRow{
        .path = runtime.home,
        .title = "Java " + runtime.version,
        .detail = joined(detail),
        .disabled = disabled,
        .downloaded = runtime.installed_under(runtimes_folder),
    });
  }
  view.storage = storage;
  view.data_folder = data_folder;
  view.total_memory_mb = total_memory_mb;
  return view;
}

std::string java_label(const tervane_core::java::JavaRuntime& runtime, const tervane_minecraft::HostProfile& host) {
  // The label takes the major number while the rows take the full version: "1.8.0_392" with major
  // 8 reads "Java 8" here.
  std::vector<std::string> parts{"Java " + std::to_string(runtime.major)};
  if (runtime.implementor) parts.push_back(*runtime.implementor);
  if (runtime.architecture) parts.push_back(*runtime.architecture);
  if (!runtime.is_native(host)) parts.emplace_back(i18n::text("java-translated"));
  return joined(parts);
}

}  // namespace tervane_ui::live
