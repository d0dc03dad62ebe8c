// Endpoints: the address of every outside service the core talks to, in one record.
//
// The defaults are the services' real public origins. The composition root hands one record
// to the services it builds; tests point fields at loopback peers:
//
//   Endpoints endpoints;
//   endpoints.library = server.origin();          // "http://127.0.0.1:41234"
//   auto rules = settings::rules(settings::MirrorPreset::Game, endpoints);
//
// Each field is an origin: scheme, "://", host and optional port, without a trailing slash.
// Services join their own paths to it.
#pragma once

#include <string>
#include <string_view>

namespace tervane_core {

struct Endpoints {
  // The game maker's services.
  std::string launcher_meta = "https://launchermeta.mojang.com";  // Java runtime list
  std::string version_meta = "https://piston-meta.mojang.com";    // version manifest, releases
  std::string release_data = "https://piston-data.mojang.com";    // client jars, runtime files
  std::string launcher_download = "https://launcher.mojang.com";
  std::string asset_objects = "https://resources.download.minecraft.net";
  std::string library = "https://libraries.minecraft.net";

  // Microsoft sign-in and the game maker's account services.
  std::string microsoft_login = "https://login.microsoftonline.com";  // identity platform
  std::string xbox_user_auth = "https://user.auth.xboxlive.com";
  std::string xbox_xsts = "https://xsts.auth.xboxlive.com";
  std::string minecraft_services = "https://api.minecraftservices.com";
  std::string session_server = "https://sessionserver.mojang.com";
  // The one host skin and cape pictures of game profiles are accepted from.
  std::string textures = "https://textures.minecraft.net";

  // Loaders.
  std::string forge_files = "https://files.minecraftforge.net";
  std::string forge_maven = "https://maven.minecraftforge.net";
  std::string neoforge_maven = "https://maven.neoforged.net";
  std::string fabric_meta = "https://meta.fabricmc.net";
  std::string fabric_maven = "https://maven.fabricmc.net";
  std::string quilt_meta = "https://meta.quiltmc.org";
  std::string quilt_maven = "https://maven.quiltmc.org";

  // Oracle's GraalVM JDK archives.
  std::string graalvm_download = "https://download.oracle.com";

  // The authentication agent's index and downloads, and the built-in authentication server.
  std::string authlib_injector = "https://authlib-injector.yushi.moe";
  std::string little_skin = "https://littleskin.cn";

  // Content catalogues.
  std::string modrinth_api = "https://api.modrinth.com";
  std::string modrinth_files = "https://cdn.modrinth.com";
  std::string curseforge_api = "https://api.curseforge.com";
  std::string curseforge_files = "https://edge.forgecdn.net";

  // Maven Central under its two host names.
  std::string maven_central = "https://repo1.maven.org";
  std::string maven_central_alt = "https://repo.maven.apache.org";

  // Mirrors offered as presets.
  std::string game_mirror = "https://bmclapi2.bangbang93.com";
  std::string content_mirror = "https://mod.mcimirror.top";
  std::string maven_mirror = "https://maven.aliyun.com";

  // Translation of catalogue texts: the Microsoft Edge browser translation endpoint, and the
  // application's own site, which also serves translated project summaries.
  std::string edge_translation = "https://edge.microsoft.com";
  std::string tervane_site = "https://tervanex.org";

  // The application's own releases: the update site first, then the code repository's
  // release downloads, which mirror it.
  std::string update_site = "https://tervanex.org";
  std::string update_mirror = "https://github.com/tervanex/tervanex";

  // The API root of the built-in authentication server, which is always offered and never
  // stored with the user's servers.
  std::string little_skin_api_root() const { return little_skin + "/api/yggdrasil/"; }

  bool operator==(const Endpoints&) const = default;
};

// `origin` with `path` (which starts with "/") joined to it.
inline std::string join_origin(std::string_view origin, std::string_view path) {
  std::string out(origin);
  out += path;
  return out;
}

}  // namespace tervane_core
