// Fuzz target of the mod manifest readers: a jar's manifest is whatever its author packed. The
// first byte chooses the manifest (its value modulo four, in the order the jar is asked), the
// rest is its text. Whatever a manifest yields names the loader its file belongs to, in valid
// UTF-8, and a version only when it says something.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tervane_core/content/installed/mod_metadata.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

int mod_manifest_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace installed = tervane_core::content::installed;
  if (size == 0) return 0;
  constexpr std::string_view loaders[] = {"fabric", "quilt", "neoforge", "forge"};
  const std::size_t kind = data[0] % installed::items::manifest_entries.size();
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto meta = installed::items::metadata_of_manifest(installed::items::manifest_entries[kind], text);
  if (!meta) return 0;
  if (meta->loader != loaders[kind]) std::abort();
  if (!tervane_text::is_valid_utf8(meta->id)) std::abort();
  if (meta->name && !tervane_text::is_valid_utf8(*meta->name)) std::abort();
  if (meta->version) {
    if (!tervane_text::is_valid_utf8(*meta->version) || tervane_text::trim(*meta->version).empty() ||
        meta->version->find("${") != std::string::npos)
      std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
