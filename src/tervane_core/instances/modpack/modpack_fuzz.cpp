// Fuzz target of the two modpack readers: a pack is a file from anywhere, and the paths its
// index names are where the import writes. The bytes are read both as "modrinth.index.json"
// and as CurseForge's "manifest.json"; what either accepts must name only safe paths inside
// the game folder, a name that is not blank, and a loader version exactly when it names a loader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_core/instances/modpack/curseforge.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_text/characters.hpp"

namespace {

namespace modpack = tervane_core::instances::modpack;

void check(const modpack::PackIndex& index) {
  if (tervane_text::is_blank(index.name)) std::abort();
  if (index.loader_version.has_value() != (index.loader != tervane_core::instances::Loader::Vanilla)) std::abort();
  for (const auto& file : index.files) {
    if (!modpack::is_safe_relative(file.path)) std::abort();
    // The download addresses go through the same URL reader the downloader uses.
    for (const auto& url : file.downloads) (void)modpack::is_trusted_source(url);
  }
  for (const auto& folder : index.folders) {
    if (!folder.ends_with('/') || !modpack::is_safe_relative(std::string_view(folder).substr(0, folder.size() - 1))) {
      std::abort();
    }
  }
}

}  // namespace

namespace fuzz_targets {

int modpack_fuzz(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto index = modpack::parse_index(text)) {
    check(*index);
  } else {
    (void)index.error().message();
  }
  auto manifest = modpack::curseforge::parse_manifest(text);
  if (!manifest) {
    (void)manifest.error().message();
    return 0;
  }
  if (!modpack::is_safe_relative(manifest->overrides)) std::abort();
  // Nothing resolved: every file becomes a download by hand.
  auto index = modpack::curseforge::index(*manifest, {}, {});
  if (!index) std::abort();
  check(*index);
  if (index->pending.size() != manifest->files.size()) std::abort();
  return 0;
}

}  // namespace fuzz_targets
