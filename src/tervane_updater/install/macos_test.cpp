#include "tervane_updater/install/macos.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <unistd.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#define TERVANE_KILL_AT_RENAME 1
#endif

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
  auto installed =
      install_bundle("/tmp/Tervanex-0.3.0-macos-arm64.dmg", installation.bundle, system, installation.work);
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

// A launcher killed while copying or swapping leaves its hidden copy beside the bundle (a whole
// application's size); the next installation clears those and nothing else.
TEST(MacosInstall, ClearsWhatAKilledInstallationLeftBesideTheBundle) {
  Installation installation;
  installation.dir.write("Applications/.Tervanex.app.update-7/Contents/version", "0.2.9");
  installation.dir.write("Applications/.Tervanex.app.old-8/Contents/version", "0.2.3");
  installation.dir.write("Applications/.Tervanex.app.notes", "kept");
  installation.dir.write("Applications/Other.app/Contents/version", "1.0");
  RecordingSystem system;
  auto installed = install_bundle("/tmp/image.dmg", installation.bundle, system, installation.work);
  ASSERT_TRUE(installed) << installed.error();
  auto left = installation.left_over();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".Tervanex.app.notes", "Other.app", "Tervanex.app"}));
}

TEST(MacosInstall, RunNamesTheProgramAndItsTrimmedErrorOutput) {
  auto failed = tervane_updater::install::macos::run(
      {.name = "hdiutil", .program = "/bin/sh", .arguments = {"-c", "echo '  no such image  ' >&2; exit 1"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "hdiutil: no such image");
  EXPECT_TRUE(tervane_updater::install::macos::run({.name = "true", .program = "/bin/true", .arguments = {}}));
  auto missing =
      tervane_updater::install::macos::run({.name = "gone", .program = "/nonexistent/gone", .arguments = {}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/gone"), std::string::npos);
}

#ifdef TERVANE_KILL_AT_RENAME
// Kills the calling process as it enters any rename whose source is the string at `from` (the
// swap hands the paths' own strings to the system), so what is on disk afterwards is what a
// kill at that moment leaves.
bool kill_when_renaming_from(const char* from) {
#if defined(__x86_64__)
  constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
  const auto address = reinterpret_cast<std::uintptr_t>(from);
  const auto low = static_cast<std::uint32_t>(address);
  const auto high = static_cast<std::uint32_t>(address >> 32);
  constexpr auto arg = [](int index, int half) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * 8 + half * 4);
  };
  const sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_rename
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 0, 1),
      BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
      BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 5, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 4, 9),
      // rename(from, to): the source is the first argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(0, 0)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 7),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(0, 1)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 4, 5),
      // renameat and renameat2(dir, from, ...): the second.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(1, 0)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(1, 1)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)),
                           .filter = const_cast<sock_filter*>(filter)};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The launcher can be killed at any moment of the swap (a forced quit, a power cut): whatever
// step it dies at, the bundle's path must hold a whole application, old or new.
TEST(MacosInstall, AKillDuringTheSwapAlwaysLeavesAWholeBundle) {
  enum class Moving { RunningBundle, NewBundle };
  for (const Moving moving : {Moving::RunningBundle, Moving::NewBundle}) {
    const char* name = moving == Moving::RunningBundle ? "the running bundle" : "the new bundle";
    Installation installation;
    const fs::path staged = installation.bundle.parent_path() / ".Tervanex.app.update-1";
    installation.dir.write("Applications/.Tervanex.app.update-1/Contents/version", "0.3.0");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const fs::path& from = moving == Moving::RunningBundle ? installation.bundle : staged;
      if (!kill_when_renaming_from(from.c_str())) _exit(2);
      tervane_updater::install::macos::ProcessSystem system;
      _exit(system.swap(staged, installation.bundle) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "no seccomp filters here";
    const std::string version = read(installation.bundle / "Contents" / "version");
    EXPECT_TRUE(version == "0.2.4" || version == "0.3.0") << name << ": \"" << version << '"';
  }
}
#endif

}  // namespace
}  // namespace macos_install_test
