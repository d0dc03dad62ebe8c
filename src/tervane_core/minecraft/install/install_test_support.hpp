// For the installation tests: a release of the loopback game mirror fetched and planned into a
// temporary data folder, ready for `Installer::execute` and the inspection.
//
//   MirrorInstall setup("1.12.2");
//   Installer installer(setup.net.network->transfer_engine());
//   auto report = installer.execute(*setup.plan, {});
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/install/plan.hpp"
#include "tervane_core/minecraft/mirror_network_test_support.hpp"

namespace tervane_core::minecraft::install::testing {

// Everything but the game folder lies under "meta". For "1.12.2" the natives go to
// root/meta/versions/1.12.2/natives, so each release has its own natives folder.
inline tervane_minecraft::LaunchDirectories data_folders(const std::filesystem::path& root, std::string_view id) {
  const auto meta = root / "meta";
  return {meta / "libraries", meta / "versions", meta / "assets", meta / "versions" / id / "natives", root / "game"};
}

// The constructor does all the work in order: catalogue, release document, launch plan,
// installation plan. It uses EXPECT checks because the fatal ASSERT ones return from the function,
// which a constructor does not allow.
struct MirrorInstall {
  explicit MirrorInstall(std::string id, const tervane_testkit::GameMirrorSizes& sizes = {}) : net(sizes) {
    auto chain = net.network->chain();
    EXPECT_TRUE(chain.has_value());
    auto catalog = catalog::fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
    EXPECT_TRUE(catalog.has_value());
    // The id must be one that the mirror's catalogue lists, since the lookup is dereferenced
    // directly.
    auto document = catalog::fetch_release(net.network->fetcher(), *chain, *catalog->get(id));
    EXPECT_TRUE(document.has_value());
    release = document->manifest;
    // Every folder lies inside `data`, so the paths are good only while this object lives.
    folders = data_folders(data.path(), id);
    auto context = tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), folders)
                       .with_value("auth_player_name", "Steve")
                       .with_value("auth_uuid", "0")
                       .with_value("auth_access_token", "0")
                       .with_value("user_type", "msa")
                       .with_value("version_type", "release");
    auto launch = release.build_launch_plan(context);
    EXPECT_TRUE(launch.has_value());
    launch_plan = *launch;
    auto built =
        InstallationPlan::build(release, launch_plan, folders, *chain, std::nullopt, net.endpoints.asset_objects);
    EXPECT_TRUE(built.has_value()) << built.error().message();
    // Stays empty when the build failed, so a test should check it before use if it goes on after
    // a failure.
    if (built) plan.emplace(std::move(*built));
  }

  // Declared before `data` and the plan, so the network outlives them when the members are
  // destroyed in reverse order.
  minecraft::testing::MirrorNetwork net;
  tervane_testkit::TempDir data;
  tervane_minecraft::release::ReleaseManifest release;
  tervane_minecraft::LaunchPlan launch_plan;
  tervane_minecraft::LaunchDirectories folders;
  std::optional<InstallationPlan> plan;
};

}  // namespace tervane_core::minecraft::install::testing
