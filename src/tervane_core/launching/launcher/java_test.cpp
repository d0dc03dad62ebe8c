/*
 * Checks how `LaunchJava` chooses, requests, keeps and refuses runtimes. Host profile and Rosetta
 * state are passed in, so the results don't depend on the machine running the tests. `Installer`
 * plays the other end of the request channel on its own thread, giving scripted answers in order
 * and recording what was asked. The tests then look at the choice or error, the lines sent to the
 * user and the recorded requests.
 */
#include "tervane_core/launching/launcher/java.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace tervane_core::launching::launcher {
namespace {

using java::JavaNeeds;
using java::JavaRuntime;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;
using Answer = std::expected<JavaRuntime, std::string>;

const HostProfile linux_x64{"", PlatformFamily::linux(), MachineArchitecture::x86_64(), {}};
const HostProfile mac_arm{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}};

// Describes a runtime without touching the disk: version "21.0.2" with "amd64" gets the home
// `/jvm/21.0.2-amd64`. The version must be one `parse_major` understands, since its result is
// dereferenced unchecked.
JavaRuntime runtime(std::string version, std::optional<std::string> architecture) {
  JavaRuntime java;
  java.version = std::move(version);
  java.major = *java::parse_major(java.version);
  java.architecture = std::move(architecture);
  java.home = "/jvm/" + java.version + "-" + java.architecture.value_or("none");
  java.java = java.home / "bin/java";
  return java;
}

JavaNeeds needs(std::uint32_t major) {
  return JavaNeeds::create("1.21.4", instances::Loader::Vanilla, major)
      .with_start("net.minecraft.client.main.Main", {});
}

// Drains the channel, so a second call returns only what was sent since the first.
std::vector<std::string> lines(tervane_runtime::Channel<LaunchUpdate>& updates) {
  std::vector<std::string> out;
  while (auto update = updates.try_recv()) {
    if (auto* line = std::get_if<LaunchUpdate::Line>(&update->value)) out.push_back(line->text);
  }
  return out;
}

// Answers each request with the next answer; a missing answer drops the request unanswered.
struct Installer {
  // The worker uses `requests` and `seen` through `this`, so both must be built before it starts;
  // members are initialised in the order they are declared.
  explicit Installer(std::vector<std::optional<Answer>> answers)
      : requests(std::make_shared<JavaRequests>()), worker([this, answers = std::move(answers)]() mutable {
          for (auto& answer : answers) {
            auto request = requests->recv();
            // The channel was closed with answers left over, so the thread ends.
            if (!request) return;
            // Recorded before the reply is sent, so a test can read `seen` once `java_for` has
            // returned with that answer.
            seen.push_back({request->major, request->intel});
            // With no answer, `request` is destroyed at the end of this round together with its
            // reply sender, which the waiting side sees as closed.
            if (answer) request->reply.send(std::move(*answer));
          }
        }) {}
  // Wakes a worker still waiting for a request. The thread is joined right after this body, and
  // without the close that join could wait forever.
  ~Installer() { requests->close(); }

  std::shared_ptr<JavaRequests> requests;
  std::vector<std::pair<std::optional<std::uint32_t>, bool>> seen;
  // Declared last so that it is destroyed, and thereby joined, first, while the members it uses
  // still exist.
  std::jthread worker;
};

// Both runtimes are for the right machine, so the major version decides: 21 is taken over 17, with
// nothing announced or requested.
TEST(LaunchJava, AFittingRuntimeIsChosenWithoutAnyRequest) {
  Installer installer({});
  LaunchJava java(installer.requests, linux_x64, false);
  tervane_runtime::Channel<LaunchUpdate> updates;
  const std::vector<JavaRuntime> known{runtime("17.0.9", "amd64"), runtime("21.0.2", "amd64")};
  auto choice = java.java_for(needs(21), std::nullopt, known, updates, {});
  ASSERT_TRUE(choice) << choice.error().message();
  EXPECT_EQ(choice->runtime.major, 21u);
  EXPECT_TRUE(lines(updates).empty());
  EXPECT_TRUE(installer.seen.empty());
}

TEST(LaunchJava, WithoutAnInstallerAMissingJavaIsNamed) {
  LaunchJava java(nullptr, linux_x64, false);
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto choice = java.java_for(needs(21), std::nullopt, {}, updates, {});
  ASSERT_FALSE(choice);
  EXPECT_EQ(choice.error().message(), "no installed Java can run this game; it needs Java 21");
}

// Only one answer is scripted, so the second call has to be met from the cache.
TEST(LaunchJava, AnInstalledRuntimeIsKeptForTheNextCall) {
  Installer installer({Answer(runtime("17.0.9", "amd64"))});
  LaunchJava java(installer.requests, linux_x64, false);
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto first = java.java_for(needs(17), std::nullopt, {}, updates, {});
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->runtime.major, 17u);
  EXPECT_EQ(lines(updates), std::vector<std::string>{"no installed Java fits; downloading Java 17"});
  auto second = java.java_for(needs(17), std::nullopt, {}, updates, {});
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->runtime, first->runtime);
  EXPECT_TRUE(lines(updates).empty());
  ASSERT_EQ(installer.seen.size(), 1u);
  // Java 17 was asked for, and not as an Intel build, since the host is x86-64 Linux.
  EXPECT_EQ(installer.seen[0], (std::pair<std::optional<std::uint32_t>, bool>{17, false}));
}

// The three answers are used up in order, one for each call: a failure, a runtime too old for Java
// 21, and a request dropped unanswered. Each call sends a new request because none of the earlier
// ones left anything in the cache.
TEST(LaunchJava, FailedUnfitAndUnansweredInstallsAreReported) {
  Installer installer({Answer(std::unexpected("disk full")), Answer(runtime("1.8.0_392", "amd64")), std::nullopt});
  LaunchJava java(installer.requests, linux_x64, false);
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto failed = java.java_for(needs(21), std::nullopt, {}, updates, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the Java this game needs could not be downloaded: disk full");
  auto unfit = java.java_for(needs(21), std::nullopt, {}, updates, {});
  ASSERT_FALSE(unfit);
  EXPECT_EQ(unfit.error().kind(), LaunchServiceError::Kind::NoJava);
  EXPECT_TRUE(java.installed().empty());  // the refused runtime is not kept
  auto dropped = java.java_for(needs(21), std::nullopt, {}, updates, {});
  ASSERT_FALSE(dropped);
  // A dropped request reads the same as having no installer at all.
  EXPECT_EQ(dropped.error().message(), "no installed Java can run this game; it needs Java 21");
}

TEST(LaunchJava, ACancelledWaitEndsTheLaunch) {
  auto requests = std::make_shared<JavaRequests>();  // nobody serves it
  LaunchJava java(requests, linux_x64, false);
  tervane_runtime::Channel<LaunchUpdate> updates;
  tervane_transfer::CancellationToken token;
  // Keeps the reply sender alive; if it were destroyed, the wait would end as unanswered instead
  // of cancelled. Declared before the thread, so it outlives the thread that fills it.
  std::optional<JavaRequest> held;  // the request stays unanswered
  std::jthread canceller([&] {
    // Blocks until `java_for` has sent its request, so the cancel cannot come before the request.
    held = requests->recv();  // once the request is out, the user gives up
    token.cancel();
  });
  auto choice = java.java_for(needs(21), std::nullopt, {}, updates, token);
  ASSERT_FALSE(choice);
  EXPECT_EQ(choice.error().message(), "launch cancelled");
}

TEST(LaunchJava, AnIntelRuntimeIsRefusedOnAnArmMacWithoutRosetta) {
  LaunchJava java(nullptr, mac_arm, true);
  tervane_runtime::Channel<LaunchUpdate> updates;
  // Fits by version but is not native to the Arm host, so the choice succeeds and the Rosetta
  // check then refuses it.
  const std::vector<JavaRuntime> intel{runtime("21.0.2", "x86_64")};
  auto choice = java.java_for(needs(21), std::nullopt, intel, updates, {});
  ASSERT_FALSE(choice);
  EXPECT_EQ(choice.error().kind(), LaunchServiceError::Kind::RosettaMissing);
  // A runtime that doesn't state its architecture is not refused, even with Rosetta missing.
  const std::vector<JavaRuntime> unmarked{runtime("21.0.2", std::nullopt)};
  EXPECT_TRUE(java.java_for(needs(21), std::nullopt, unmarked, updates, {}));
}

}  // namespace
}  // namespace tervane_core::launching::launcher
