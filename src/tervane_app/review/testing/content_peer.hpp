// For the review tool's `--content`: the test kit's loopback Modrinth with a few projects, so
// that a sample game's mods are recognised, one has an update and the version switch lists
// versions with a changelog; the mods folder to match is written by `fill`.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tervane_testkit/fake_modrinth.hpp"

namespace tervane_app::review {

// The constructor loads the fake service with projects and then with versions that name those
// projects by id, and fill writes a mods folder from the same data. The two are tied by file
// bytes: what fill writes for a known mod equals the .bytes of one version here, so a change on
// one side needs the same change on the other. fill is static and uses no server, so it needs no
// ContentPeer to exist.
class ContentPeer {
 public:
  ContentPeer() {
    api_.project({.id = "AANobbMI", .slug = "sodium", .title = "Sodium", .author = "jellysquid3"});
    api_.project({.id = "gvQqBUqZ", .slug = "lithium", .title = "Lithium", .author = "CaffeineMC"});
    api_.project({.id = "YL57xq9U", .slug = "iris", .title = "Iris Shaders", .author = "coderbot"});
    api_.project({.id = "P7dR8mSH", .slug = "fabric-api", .title = "Fabric API", .author = "modmuss50"});
    // Sodium's four versions run from the highest number to the lowest. fill installs S1 (0.5.8),
    // so S2 is a higher number outside the beta channel, S3 is higher still but beta, and S0 is
    // lower and names 1.19.2 as its game version.
    api_.version({.id = "S3", .project = "AANobbMI", .number = "0.6.0-beta.2", .channel = "beta",
                  .changelog = "## 0.6.0 beta 2\n\n- Faster chunk meshing on integrated graphics\n- Fixed a **crash** when "
                               "resizing the window\n- See the [release notes](https://modrinth.com/mod/sodium)",
                  .file_name = "sodium-0.6.0-beta.2.jar", .bytes = "sodium b2", .url = "https://127.0.0.1:9/s3.jar"});
    api_.version({.id = "S2", .project = "AANobbMI", .number = "0.5.11", .changelog = "- Fixes for 1.20.1",
                  .file_name = "sodium-0.5.11.jar", .bytes = "sodium 0.5.11", .url = "https://127.0.0.1:9/s2.jar"});
    api_.version({.id = "S1", .project = "AANobbMI", .number = "0.5.8", .file_name = "sodium-0.5.8.jar",
                  .bytes = "sodium 0.5.8", .url = "https://127.0.0.1:9/s1.jar"});
    api_.version({.id = "S0", .project = "AANobbMI", .number = "0.4.10", .game_versions = {"1.19.2"},
                  .file_name = "sodium-0.4.10.jar", .bytes = "sodium 0.4.10", .url = "https://127.0.0.1:9/s0.jar"});
    api_.version({.id = "L1", .project = "gvQqBUqZ", .number = "0.11.2", .file_name = "lithium-0.11.2.jar",
                  .bytes = "lithium", .url = "https://127.0.0.1:9/l1.jar"});
    api_.version({.id = "I1", .project = "YL57xq9U", .number = "1.6.4", .file_name = "iris-1.6.4.jar", .bytes = "iris",
                  .url = "https://127.0.0.1:9/i1.jar"});
    api_.version({.id = "F1", .project = "P7dR8mSH", .number = "0.92.2+1.20.1", .file_name = "fabric-api.jar",
                  .bytes = "fabric api", .url = "https://127.0.0.1:9/f1.jar"});
  }
  std::string base_url() const { return api_.base_url(); }

  // Known files (one switched off) and two of the player's own.
  static void fill(const std::filesystem::path& mods) {
    std::filesystem::create_directories(mods);
    // "sodium 0.5.8" repeats the bytes of S1. The iris file holds the bytes of I1 under a name
    // ending in .disabled, while "tweaks" and "map" equal no version's bytes. A file already there
    // under the same name is overwritten.
    for (const auto& [name, bytes] : {std::pair{"sodium-0.5.8.jar", "sodium 0.5.8"}, std::pair{"lithium-0.11.2.jar", "lithium"},
                                      std::pair{"iris-1.6.4.jar.disabled", "iris"}, std::pair{"fabric-api.jar", "fabric api"},
                                      std::pair{"my-tweaks.jar", "tweaks"}, std::pair{"old-minimap.jar.disabled", "map"}}) {
      std::ofstream(mods / name, std::ios::binary) << bytes;
    }
  }

 private:
  tervane_testkit::FakeModrinth api_;
};

}  // namespace tervane_app::review
