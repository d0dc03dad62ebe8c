// Fuzz target of the release documents: a version's JSON comes from a loader's server, a modpack
// or a file in the versions folder. A document that reads must write itself back to the same
// document, and the plan built from it on either host keeps every file it names inside the
// libraries or versions folder and every address it would fetch from one the launcher may use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tervane_minecraft/launch_plan.hpp"
#include "tervane_minecraft/release/release_manifest.hpp"

namespace fuzz_targets {
namespace {

using tervane_minecraft::LaunchDirectories;

const LaunchDirectories directories{"/data/libraries", "/data/versions", "/data/assets", "/data/natives/run",
                                    "/games/survival"};

bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto it = path.begin();
  for (const auto& part : root) {
    if (it == path.end() || *it != part) return false;
    ++it;
  }
  if (it == path.end()) return false;
  for (; it != path.end(); ++it)
    if (*it == ".." || *it == ".") return false;
  return true;
}

bool kept_in(const std::filesystem::path& path) {
  return inside(path, directories.libraries) || inside(path, directories.versions);
}

void check_plan(const tervane_minecraft::release::ReleaseManifest& manifest, tervane_minecraft::HostProfile host) {
  const auto context = tervane_minecraft::LaunchContext(std::move(host), directories)
                           .with_value("auth_player_name", "Steve")
                           .with_value("auth_uuid", "069a79f444e94726a5befca90e38aaf5")
                           .with_value("auth_access_token", "token")
                           .with_value("user_type", "msa")
                           .with_value("version_type", "release");
  const auto plan = manifest.build_launch_plan(context);
  if (!plan) {
    (void)plan.error().message();
    return;
  }
  for (const auto& entry : plan->classpath)
    if (!kept_in(entry)) std::abort();
  for (const auto& native : plan->natives)
    if (!inside(native.archive, directories.libraries)) std::abort();
  for (const auto& required : plan->required_downloads) {
    if (!kept_in(required.path)) std::abort();
    const auto url = required.download.download_url();
    if (url && !tervane_minecraft::release::download_address_allowed(*url, required.download.expected_sha1()))
      std::abort();
  }
}

}  // namespace

int release_fuzz(const std::uint8_t* data, std::size_t size) {
  using tervane_minecraft::release::ReleaseManifest;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = ReleaseManifest::decode_json(text);
  if (!manifest) {
    (void)manifest.error().message();
    return 0;
  }
  const auto written = manifest->encode_json();
  if (!written) std::abort();
  const auto read_back = ReleaseManifest::decode_json(*written);
  if (!read_back || *read_back != *manifest) std::abort();
  (void)manifest->inherit_from(*manifest);
  tervane_minecraft::HostProfile linux_host;
  tervane_minecraft::HostProfile mac_host;
  mac_host.family = tervane_minecraft::PlatformFamily::osx();
  mac_host.architecture = tervane_minecraft::MachineArchitecture::arm64();
  check_plan(*manifest, std::move(linux_host));
  check_plan(*manifest, std::move(mac_host));
  return 0;
}

}  // namespace fuzz_targets
