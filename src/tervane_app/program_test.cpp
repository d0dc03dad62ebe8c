// The program itself, started as a separate process the way a user starts it.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tervane_core::process::Command;
using tervane_core::process::Output;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Command program(tervane_core::platform::Environment environment) {
  environment.emplace("QT_QPA_PLATFORM", "offscreen");
  // A sanitizer build's program reads its suppressions from these, as the test itself does, and
  // keeps the count of what they left out off its standard error, which some tests read.
  const auto current = tervane_core::platform::current_environment();
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const auto found = current.find(name); found != current.end()) {
      environment.emplace(name, found->second + (found->first == "LSAN_OPTIONS" ? ":print_suppressions=0" : ""));
    }
  }
  Command command{.program = TERVANEX_PROGRAM, .arguments = {}, .environment = std::move(environment)};
  command.out = Output::tail(64 * 1024);
  command.err = Output::tail(64 * 1024);
  return command;
}

bool eventually(const std::function<bool()>& condition) {
  for (auto waited = 0ms; waited < 60s; waited += 50ms) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(Program, StartsLogsAndRefusesASecondStartOnTheSameFolder) {
  tervane_testkit::TempDir dir;
  const fs::path root = dir.path() / "data";
  const fs::path log = root / "logs" / "launcher.log";
  auto first = tervane_core::process::spawn(program({{"TERVANE_HOME", root.string()}, {"HOME", dir.path().string()}}));
  ASSERT_TRUE(first);
  ASSERT_TRUE(eventually([&] { return read_file(log).find("INFO  tervanex: Tervanex 0.2.4 starting") != std::string::npos; }))
      << read_file(log);
  // The first holds the folder once its window is up; the window keeps it running.
  ASSERT_TRUE(eventually([&] { return fs::exists(root / "launcher.db"); }));
  EXPECT_FALSE(first->wait({.limit = 300ms}));

  auto second = tervane_core::process::spawn(program({{"TERVANE_HOME", root.string()}}));
  ASSERT_TRUE(second);
  auto ended = second->wait({.limit = 60s});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status.code, 1);
  EXPECT_NE(ended->err_tail.find("ERROR tervanex: could not open the data folder: "), std::string::npos)
      << ended->err_tail;
  const std::string text = read_file(log);
  EXPECT_NE(text.find("ERROR tervanex: could not open the data folder: launcher data at"), std::string::npos) << text;
  EXPECT_NE(text.find("already in use"), std::string::npos);

  first->signal_group(SIGTERM);
  EXPECT_TRUE(first->wait({.limit = 30s}));
}

TEST(Program, WithoutADataFolderEndsWithStatusOneAndSaysNothing) {
  auto child = tervane_core::process::spawn(program({{"PATH", "/usr/bin:/bin"}}));
  ASSERT_TRUE(child);
  auto ended = child->wait({.limit = 60s});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status.code, 1);
  EXPECT_EQ(ended->out_tail, "");
  EXPECT_EQ(ended->err_tail, "");
}

// The program asks the desktop whether to animate while its first frame is up; a quit that comes
// first ends the question. The start-up probe quits right after its first frame, and the desktop
// here takes its time to answer.
TEST(Program, AQuitBeforeTheDesktopAnswersLeavesNoQuestionRunning) {
  tervane_testkit::TempDir dir;
  const fs::path tools = dir.path() / "bin";
  fs::create_directories(tools);
  {
    std::ofstream slow(tools / "gsettings");
    slow << "#!/bin/sh\nexec sleep 30\n";
  }
  fs::permissions(tools / "gsettings", fs::perms::owner_all);
  Command command = program({{"TERVANE_HOME", (dir.path() / "data").string()},
                             {"HOME", dir.path().string()},
                             {"PATH", tools.string() + ":/usr/bin:/bin"}});
  command.program = TERVANEX_FIRST_FRAME;
  auto child = tervane_core::process::spawn(std::move(command));
  ASSERT_TRUE(child);
  auto ended = child->wait({.limit = 20s});
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->status.success()) << ended->err_tail;
  EXPECT_NE(ended->out_tail.find("first-frame "), std::string::npos);
  EXPECT_EQ(ended->err_tail.find("QProcess"), std::string::npos) << ended->err_tail;
}

// A probe program that quits by itself soon after its start: what it printed and logged.
struct QuitRun {
  bool ended = false;
  bool success = false;
  std::string err_tail;
  std::string log;
};

QuitRun quit_after_start(const char* probe) {
  tervane_testkit::TempDir dir;
  const fs::path root = dir.path() / "data";
  Command command = program({{"TERVANE_HOME", root.string()}, {"HOME", dir.path().string()}});
  command.program = probe;
  auto child = tervane_core::process::spawn(std::move(command));
  if (!child) return {};
  auto ended = child->wait({.limit = 60s});
  if (!ended) return {};
  return {.ended = true,
          .success = ended->status.success(),
          .err_tail = ended->err_tail,
          .log = read_file(root / "logs" / "launcher.log")};
}

constexpr std::string_view cut_short =
    "INFO  tervanex: quitting with work still running; the next start settles what it left";

// With nothing running, the core is let go as the application ends: answers still waiting for
// the window hold it no longer, and the process ends without cutting anything short.
TEST(Program, AQuitWithNothingRunningLetsTheCoreGoAtOnce) {
  const QuitRun run = quit_after_start(TERVANEX_FIRST_FRAME);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.success) << run.err_tail;
  EXPECT_NE(run.log.find("INFO  tervanex: Tervanex 0.2.4 starting"), std::string::npos);
  EXPECT_EQ(run.log.find(cut_short), std::string::npos) << run.log;
}

// Work that holds the core past the window gets a moment after a quit, then the process ends
// at once instead of tearing the program down under it, and the log says so.
TEST(Program, AQuitWhileCoreWorkRunsEndsTheProcessAndSaysSo) {
  const QuitRun run = quit_after_start(TERVANEX_QUIT_AT_WORK);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.success) << run.err_tail;
  EXPECT_NE(run.log.find("INFO  tervanex::probe: still working"), std::string::npos);
  EXPECT_NE(run.log.find(cut_short), std::string::npos) << run.err_tail;
}

// libcurl, libsecret, libarchive, libzip and libepoxy (with the libraries they bring) are loaded
// by their first use, and what only some actions need is linked from static archives: none of
// them is among what the loader maps before `main`. Nor are fmt and spdlog, compiled in.
TEST(Program, StartsWithoutTheLibrariesOnlySomeActionsUse) {
  Command command{.program = "/usr/bin/ldd", .arguments = {TERVANEX_PROGRAM}, .environment = {}};
  command.out = Output::tail(64 * 1024);
  auto child = tervane_core::process::spawn(std::move(command));
  ASSERT_TRUE(child);
  auto ended = child->wait({.limit = 60s});
  ASSERT_TRUE(ended);
  ASSERT_NE(ended->out_tail.find("libQt6Widgets"), std::string::npos) << ended->out_tail;
  for (const char* library :
       {"libcurl",    "libsecret", "libgnutls", "libgssapi", "libldap",  "libarchive",      "libzip",
        "libxml2",    "libacl",    "libnettle", "libbz2",    "libjpeg",  "libwebp",         "libgif",
        "libsqlite3", "libre2",    "libgumbo",  "libcmark",  "libcares", "libtomlplusplus", "libdeflate",
        "libcrypto",  "libepoxy",  "libfmt",    "libspdlog"}) {
    EXPECT_EQ(ended->out_tail.find(library), std::string::npos) << library;
  }
}

}  // namespace
}  // namespace tervane_app
