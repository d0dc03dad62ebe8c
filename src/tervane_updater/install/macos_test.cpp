#include "tervane_updater/install/macos.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tervane_testkit/temp_dir.hpp"

namespace macos_install_test {
namespace {

namespace fs = std::filesystem;
using tervane_updater::install::macos::install_bundle;
using tervane_updater::install::macos::PreparedCommand;

// Records every step; "attach" mounts a folder with (or without) Tervanex.app, "rsync" copies
// it, "swap" renames as the real one does. A step named in `failing` fails instead.
class RecordingSystem final : public tervane_updater::install::macos::System {
 public:
  bool image_holds_app = true;
  std::string failing;
  std::vector<std::string> steps;

  std::expected<void, std::string> run(const PreparedCommand& command) override {
    const std::string step = command.name == "hdiutil" ? command.arguments.front() : command.name;
    steps.push_back(step);
    if (step == failing) return std::unexpected(command.name + ": " + step + " failed");
    if (step == "attach" && image_holds_app) {
      const fs::path mount = command.arguments[command.arguments.size() - 2];
      fs::create_directories(mount / "Tervanex.app" / "Contents");
      std::ofstream(mount / "Tervanex.app" / "Contents" / "version") << "0.3.0";
    }
    if (step == "rsync") {
      std::string source = command.arguments[command.arguments.size() - 2];
      source.pop_back();  // the trailing slash
      fs::copy(source, command.arguments.back(), fs::copy_options::recursive);
    }
    return {};
  }
  std::expected<void, std::string> swap(const fs::path& staged, const fs::path& bundle) override {
    steps.emplace_back("swap");
    if (failing == "swap") return std::unexpected(std::string("swap failed"));
    return process.swap(staged, bundle);
  }

  tervane_updater::install::macos::ProcessSystem process;
};

std::string read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Installation {
  tervane_testkit::TempDir dir;
  fs::path bundle = dir.path() / "Applications" / "Tervanex.app";
  fs::path work = dir.path() / "work";
  Installation() {
    dir.write("Applications/Tervanex.app/Contents/version", "0.2.4");
    fs::create_directories(work);
  }
  std::vector<std::string> left_over() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bundle.parent_path())) names.push_back(entry.path().filename());
    for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename());
    return names;
  }
};

TEST(MacosInstall, AttachesVerifiesCopiesSwapsAndDetachesInOrder) {
  Installation installation;
  RecordingSystem system;
  auto installed = install_bundle("/tmp/Tervanex-0.3.0-macos-arm64.dmg", installation.bundle, system, installation.work);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(system.steps, (std::vector<std::string>{"attach", "codesign", "rsync", "swap", "detach"}));
  EXPECT_EQ(read(installation.bundle / "Contents" / "version"), "0.3.0");
  EXPECT_EQ(installation.left_over(), std::vector<std::string>{"Tervanex.app"});
}

TEST(MacosInstall, DetachesAfterEveryFailureAndKeepsTheRunningBundle) {
  struct Case {
    std::string failing;
    bool image_holds_app;
    std::vector<std::string> steps;
    std::string error;
  };
  const Case cases[] = {
      {"attach", true, {"attach"}, "hdiutil: attach failed"},
      {"", false, {"attach", "detach"}, "disk image contains no Tervanex.app"},
      {"detach", false, {"attach", "detach"}, "disk image contains no Tervanex.app"},
      {"codesign", true, {"attach", "codesign", "detach"}, "codesign: codesign failed"},
      {"rsync", true, {"attach", "codesign", "rsync", "detach"}, "rsync: rsync failed"},
      {"swap", true, {"attach", "codesign", "rsync", "swap", "detach"}, "swap failed"},
      {"detach", true, {"attach", "codesign", "rsync", "swap", "detach"}, "hdiutil: detach failed"},
  };
  for (const Case& c : cases) {
    Installation installation;
    RecordingSystem system;
    system.failing = c.failing;
    system.image_holds_app = c.image_holds_app;
    auto installed = install_bundle("/tmp/image.dmg", installation.bundle, system, installation.work);
    ASSERT_FALSE(installed) << c.failing;
    EXPECT_EQ(installed.error(), c.error) << c.failing;
    EXPECT_EQ(system.steps, c.steps) << c.failing;
    // A detach that fails after the swap leaves the new bundle; every other failure the old one.
    const bool swapped = c.failing == "detach" && c.image_holds_app;
    EXPECT_EQ(read(installation.bundle / "Contents" / "version"), swapped ? "0.3.0" : "0.2.4") << c.failing;
    EXPECT_EQ(installation.left_over(), std::vector<std::string>{"Tervanex.app"}) << c.failing;
  }
}

TEST(MacosInstall, RunNamesTheProgramAndItsTrimmedErrorOutput) {
  auto failed = tervane_updater::install::macos::run(
      {.name = "hdiutil", .program = "/bin/sh", .arguments = {"-c", "echo '  no such image  ' >&2; exit 1"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "hdiutil: no such image");
  EXPECT_TRUE(tervane_updater::install::macos::run({.name = "true", .program = "/bin/true", .arguments = {}}));
  auto missing = tervane_updater::install::macos::run({.name = "gone", .program = "/nonexistent/gone", .arguments = {}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/gone"), std::string::npos);
}

}  // namespace
}  // namespace macos_install_test
