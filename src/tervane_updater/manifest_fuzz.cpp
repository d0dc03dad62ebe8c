// Fuzz target of the checksum-list reader: the list comes from a server. A chosen package must
// name this target, carry a lower-case digest and a version that prints back into its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_updater/manifest.hpp"

namespace fuzz_targets {

int manifest_fuzz(const std::uint8_t* data, std::size_t size) {
  const auto target = tervane_updater::AssetTarget::macos_arm64();
  auto release = tervane_updater::find_asset(std::string_view(reinterpret_cast<const char*>(data), size), target);
  if (!release) {
    (void)release.error().message();
    return 0;
  }
  if (!release->asset.ends_with(target.suffix) || release->sha256.size() != 64) std::abort();
  for (char c : release->sha256) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
  }
  if (release->asset.find(release->version.text()) == std::string::npos) std::abort();
  return 0;
}

}  // namespace fuzz_targets
