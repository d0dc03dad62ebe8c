#include <fstream>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/launching/launcher/runner.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_core/minecraft/mirror_network_test_support.hpp"
#include "tervane_core/minecraft/tiny_processor_test_support.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::launching::launcher {
namespace {

namespace fs = std::filesystem;
namespace forge = minecraft::forge_install;
using tervane_testkit::file_contents;
using tervane_testkit::TempDir;

std::string sha1_hex(std::string_view bytes) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes); }

// A Forge game whose installer (served by the mirror with its digest) embeds the tiny processor
// as its library and patches the client with it.
class FinishLoader : public ::testing::Test {
 protected:
  // Building the jar once serves the whole suite, since the tests only read it.
  static void SetUpTestSuite() {
    classes_ = new TempDir("tervane-processor");
    minecraft::testing::build_tiny_processor_jar(classes_->path());
  }
  static void TearDownTestSuite() {
    delete classes_;
    classes_ = nullptr;
  }

  // A fatal failure here keeps the test body from running, so `finish` can dereference `chain_`
  // without a check of its own.
  void SetUp() override {
    ASSERT_NE(classes_, nullptr);
    auto read = net_.network->chain();
    ASSERT_TRUE(read.has_value());
    chain_.emplace(std::move(*read));
    const fs::path meta = dir_.path() / "meta";
    request_.record.id = "forge";
    request_.record.loader = instances::Loader::Forge;
    request_.record.game_version = "1.21.4";
    request_.record.loader_version = "99.0.0";
    auto java = java::JavaRuntime::at(fs::canonical(tervane_testkit::kJava));
    ASSERT_TRUE(java.has_value());
    request_.runtimes = {*java};
    request_.directories = {meta / "libraries", meta / "versions", meta / "assets", meta / "natives",
                            dir_.path() / "game"};
    request_.endpoints = net_.endpoints;
    // Built from the mirror's endpoints, so it begins with the mirror's base URL; `serve` relies
    // on that when it turns the URL into a file path.
    request_.loader_url = forge::installer_url(forge::Loader::Forge, "1.21.4", "99.0.0", net_.endpoints);
    id_ = *request_.record.release_id();
    fs::create_directories(request_.directories.versions / id_);
    // The processor's input. The temporary stream closes at the end of the statement, so the file
    // is complete before a launch reads it.
    std::ofstream(request_.directories.versions / id_ / (id_ + ".jar")) << "client bytes";
  }

  // Serves an installer running `processors`; the launch downloads it afresh.
  void serve(const std::string& processors) {
    // The Maven layout of `net.example:tiny-processor:1.0`. The library entry and the archive
    // entry both use it, so the two must stay the same for the embedded jar to be found.
    const std::string processor_path = "net/example/tiny-processor/1.0/tiny-processor-1.0.jar";
    const std::string library = R"({"name": "net.example:tiny-processor:1.0",
        "downloads": {"artifact": {"path": ")" +
                                processor_path + R"(", "url": ""}}})";
    // A bracketed value is a Maven coordinate that becomes a path under the libraries folder, here
    // `net/example/client/1.0/client-1.0-patched.jar`; a value in single quotes is taken
    // literally. `PATCHED_SHA` is the digest of the client's bytes followed by "patched", which is
    // what the processor must write.
    const std::string profile = R"({"data": {"PATCHED": {"client": "[net.example:client:1.0:patched]"},
                                              "PATCHED_SHA": {"client": "')" +
                                sha1_hex("client bytespatched") + R"('"},
                                              "LOG": {"client": "')" +
                                log().string() + R"('"}},
                                     "libraries": [)" +
                                library + R"(],
                                     "processors": )" +
                                processors + "}";
    // Cuts the base URL and the slash after it, which is the extra 1, leaving the path relative to
    // the mirror's root. With a base of 20 characters the path starts at index 21.
    const std::string served =
        (net_.mirror.root() / request_.loader_url->substr(net_.mirror.base_url().size() + 1)).string();
    fs::create_directories(fs::path(served).parent_path());
    // A test may call `serve` twice, so the archive of the earlier call goes first.
    fs::remove(served);
    {
      // The block ends the writer's life before the archive is read back for its digest.
      auto writer = tervane_archive::zip::Writer::create(served, {});
      ASSERT_TRUE(writer.has_value());
      ASSERT_TRUE(writer->add_bytes("install_profile.json", profile).has_value());
      ASSERT_TRUE(writer->add_bytes("version.json", "{}").has_value());
      ASSERT_TRUE(
          writer->add_bytes("maven/" + processor_path, file_contents(classes_->path() / "processor.jar")).has_value());
      ASSERT_TRUE(writer->finish().has_value());
    }
    // Hashes the finished archive, so it must follow `finish()`; an earlier digest would not match
    // the bytes served. Truncating replaces the digest of an earlier call.
    std::ofstream(served + ".sha1", std::ios::trunc) << sha1_hex(file_contents(served)) << "\n";
    // A launch reuses an installer it has kept, so without this the second `serve` of a test would
    // go unnoticed.
    fs::remove(forge::installer_path(request_.directories.versions, id_));
  }

  // Each call has its own launcher and channel, so only files on disk carry over from one call to
  // the next. Lines are appended to `lines`, which the caller clears between calls.
  std::expected<void, LaunchServiceError> finish(std::vector<std::string>& lines) {
    const Launcher launcher(*net_.network, *chain_, "");
    tervane_runtime::Channel<LaunchUpdate> updates;
    auto done = launcher.finish_loader(request_, {}, updates, {});
    // `finish_loader` has returned by now, so its updates are already queued and the loop can stop
    // at the first empty read. Updates other than lines are dropped.
    while (auto update = updates.try_recv()) {
      if (auto* line = std::get_if<LaunchUpdate::Line>(&update->value)) lines.push_back(line->text);
    }
    return done;
  }

  // `serve` writes this path into the profile as `LOG`, which the tests pass to the processor as
  // an argument.
  fs::path log() const { return dir_.path() / "runs.log"; }
  // Must be gone after a launch whether the processors succeeded or failed.
  fs::path work() const { return request_.directories.versions / id_ / "installer-work"; }

  static inline TempDir* classes_ = nullptr;
  minecraft::testing::MirrorNetwork net_;
  std::optional<tervane_transfer::SourceChain> chain_;
  TempDir dir_;
  LaunchRequest request_;
  std::string id_;
};

// The second processor is for the server side and names a jar that exists nowhere, so the launch
// can succeed only by skipping it. `{MINECRAFT_JAR}` is not in the profile's data; the launcher
// supplies it.
TEST_F(FinishLoader, PlacesTheEmbeddedLibraryRunsTheProcessorOnceAndCleansUp) {
  serve(R"([{"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{PATCHED}"],
             "outputs": {"{PATCHED}": "{PATCHED_SHA}"}},
            {"jar": "net.example:absent:1.0", "sides": ["server"]}])");
  std::vector<std::string> lines;
  auto done = finish(lines);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  // The whole list is compared, so a line about the skipped server processor would fail the test.
  EXPECT_EQ(lines, (std::vector<std::string>{"preparing the loader from its installer",
                                             "running net.example:tiny-processor:1.0"}));
  EXPECT_EQ(file_contents(request_.directories.libraries / "net/example/client/1.0/client-1.0-patched.jar"),
            "client bytespatched");
  EXPECT_FALSE(fs::exists(work()));

  // Complete: the next launch reads the kept installer and does nothing else.
  lines.clear();
  auto again = finish(lines);
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_TRUE(lines.empty());
  // Still a single entry after two calls, in step with the second call reporting no lines.
  EXPECT_EQ(file_contents(log()), "ran\n");
}

TEST_F(FinishLoader, AFailingProcessorFailsTheLaunchAndLeavesNoWorkFolder) {
  serve(R"([{"jar": "net.example:tiny-processor:1.0", "args": ["fail"]}])");
  std::vector<std::string> lines;
  auto failed = finish(lines);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), LaunchServiceError::Kind::Forge);
  // Only the start is compared; what follows the exit status is left open.
  EXPECT_TRUE(failed.error().message().starts_with("processor net.example:tiny-processor:1.0 failed: exit Some(1): "))
      << failed.error().message();
  EXPECT_FALSE(fs::exists(work()));

  // Processors that succeed without producing the patched client.
  serve(
      R"([{"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{ROOT}/elsewhere.jar"]}])");
  // The processor writes to another path and declares no outputs, so no digest check can catch it.
  // The error comes from looking for the patched client itself.
  auto missing = finish(lines);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "processor output: the patched client is missing after the processors ran");
}

}  // namespace
}  // namespace tervane_core::launching::launcher
