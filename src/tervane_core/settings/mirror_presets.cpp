#include "tervane_core/settings/mirror_presets.hpp"

#include <algorithm>
#include <string_view>

namespace tervane_core::settings {
namespace {

MirrorRule rule(std::string_view official, std::string_view official_path, std::string_view mirror,
                std::string_view mirror_path) {
  return MirrorRule{join_origin(official, official_path), join_origin(mirror, mirror_path)};
}

// The same origin over plain HTTP; origins already on HTTP stay as they are.
std::string plain_http(std::string_view origin) {
  constexpr std::string_view secure = "https://";
  if (origin.starts_with(secure)) return "http://" + std::string(origin.substr(secure.size()));
  return std::string(origin);
}

std::string_view without_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<MirrorRule> rules(MirrorPreset preset, const Endpoints& e) {
  switch (preset) {
    case MirrorPreset::Game: {
      const auto& m = e.game_mirror;
      return {
          rule(e.launcher_meta, "/", m, "/"),
          rule(e.version_meta, "/", m, "/"),
          rule(e.release_data, "/", m, "/"),
          rule(e.launcher_download, "/", m, "/"),
          rule(e.asset_objects, "/", m, "/assets/"),
          rule(plain_http(e.asset_objects), "/", m, "/assets/"),
          rule(e.library, "/", m, "/libraries/"),
          rule(plain_http(e.forge_files), "/maven/", m, "/maven/"),
          rule(e.forge_files, "/maven/", m, "/maven/"),
          rule(e.forge_maven, "/", m, "/maven/"),
          rule(e.neoforge_maven, "/releases/", m, "/maven/"),
          rule(e.fabric_meta, "/", m, "/fabric-meta/"),
          rule(e.fabric_maven, "/", m, "/maven/"),
          rule(e.authlib_injector, "/", m, "/mirrors/authlib-injector/"),
      };
    }
    case MirrorPreset::Content: {
      const auto& m = e.content_mirror;
      return {
          rule(e.modrinth_api, "/", m, "/modrinth/"),
          rule(e.modrinth_files, "/", m, "/"),
          rule(e.curseforge_api, "/", m, "/curseforge/"),
          rule(e.curseforge_files, "/", m, "/"),
      };
    }
    case MirrorPreset::Maven: {
      const auto& m = e.maven_mirror;
      return {
          rule(e.maven_central, "/maven2/", m, "/nexus/repository/maven-public/"),
          rule(e.maven_central_alt, "/maven2/", m, "/nexus/repository/maven-public/"),
      };
    }
  }
  return {};
}

std::vector<MirrorRule> merge(MirrorPreset preset, std::vector<MirrorRule> current, const Endpoints& endpoints) {
  for (auto& added : rules(preset, endpoints)) {
    if (std::find(current.begin(), current.end(), added) == current.end()) {
      current.push_back(std::move(added));
    }
  }
  return current;
}

bool is_fallback_rule(const MirrorRule& candidate, const Endpoints& endpoints) {
  auto official = without_trailing_slashes(candidate.official_prefix);
  auto mirror = without_trailing_slashes(candidate.mirror_prefix);
  auto fallbacks = rules(MirrorPreset::Content, endpoints);
  return std::any_of(fallbacks.begin(), fallbacks.end(), [&](const MirrorRule& r) {
    return without_trailing_slashes(r.official_prefix) == official &&
           without_trailing_slashes(r.mirror_prefix) == mirror;
  });
}

}  // namespace tervane_core::settings
