/*
 * Runs whole installations against a mirror supplied by the fixture and judges them by the files
 * on disk, the returned report or error, and the events. The tests follow one pattern: take the
 * plan from MirrorInstall, execute it, then damage or block something and execute the same plan
 * again, or cancel it part way. Where events matter, the receiver is subscribed before execute and
 * drained after it returns, so the sequence is complete without waiting. The repair scan serves as
 * a second opinion on the disk, independent of the installer's own report.
 */
#include "tervane_core/minecraft/install/installer.hpp"

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/minecraft/install/install_test_support.hpp"
#include "tervane_core/minecraft/repair.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_transfer/resource_lock.hpp"

namespace tervane_core::minecraft::install {
namespace {

namespace fs = std::filesystem;
using testing::MirrorInstall;

// Takes what is already queued and never waits: the loop ends at the first try_recv without a
// value. Call it after execute has returned, or events still to come are missed. Events taken here
// are gone, so a later call sees only newer ones.
std::vector<InstallEvent> drain(tervane_runtime::Broadcast<InstallEvent>::Receiver& events) {
  std::vector<InstallEvent> seen;
  for (auto next = events.try_recv(); next.has_value(); next = events.try_recv()) seen.push_back(*next);
  return seen;
}

// A read failure is recorded as a test failure but does not stop the test. Finishing consumes the
// hasher, hence the move.
std::string sha1_of(const fs::path& path) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  EXPECT_TRUE(tervane_io::hash_file(path, hasher).has_value());
  return std::move(hasher).finish_hex();
}

// Replaces the whole content of the file. The parent folder must already exist, since a stream
// does not create it.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts successful transfers whose outcome is Downloaded. Failed transfers and successes with
// another outcome are left out, so this measures what was fetched rather than what was asked for.
std::size_t downloaded(const tervane_transfer::TransferBatchReport& report) {
  std::size_t count = 0;
  for (const auto& [id, result] : report.results)
    if (result && std::holds_alternative<tervane_transfer::TransferOutcome::Downloaded>(result->value)) ++count;
  return count;
}

TEST(Installer, installs_an_old_release_then_a_second_run_fetches_only_the_catalogue) {
  MirrorInstall setup("1.12.2");
  ASSERT_TRUE(setup.plan);
  const InstallationPlan& plan = *setup.plan;
  Installer installer(setup.net.network->transfer_engine());
  auto events = installer.subscribe();

  auto report = installer.execute(plan, {});
  ASSERT_TRUE(report.has_value()) << report.error().message();

  // Every planned file is in place with its checksum, the natives without META-INF.
  for (const auto& artifact : plan.artifacts) {
    ASSERT_TRUE(fs::is_regular_file(artifact.request.destination)) << artifact.request.id;
    // An artifact without a planned digest is checked for presence only, as there is nothing to
    // compare its bytes with.
    if (artifact.request.expected_digest) {
      EXPECT_EQ(sha1_of(artifact.request.destination), artifact.request.expected_digest->hex) << artifact.request.id;
    }
  }
  const auto& folders = setup.folders;
  EXPECT_TRUE(fs::is_regular_file(folders.versions / "1.12.2" / "1.12.2.jar"));
  EXPECT_TRUE(fs::is_regular_file(folders.assets / "log_configs" / "client-1.12.xml"));
  EXPECT_TRUE(fs::is_regular_file(folders.natives / "liblwjgl.so"));
  EXPECT_FALSE(fs::exists(folders.natives / "META-INF"));
  EXPECT_EQ(report->native_files, 1u);
  EXPECT_EQ(report->asset_objects, 3u);
  EXPECT_EQ(report->asset_views, 3u);  // a virtual catalogue: one view per name
  EXPECT_EQ(plan.virtual_assets_directory(), folders.assets / "virtual" / "legacy");
  // The iterator is not recursive, so this counts direct children of the folder, which is why it
  // is 2 although three views were made.
  EXPECT_EQ(std::distance(fs::directory_iterator(folders.assets / "virtual" / "legacy" / "minecraft"), {}), 2);
  EXPECT_EQ(tervane_testkit::file_contents(plan.manifest_path), plan.manifest_json);
  EXPECT_EQ(report->manifest, plan.manifest_path.string());

  // Six stages started and completed in order, then Finished: 13 events.
  auto seen = drain(events);
  ASSERT_EQ(seen.size(), 13u);
  // Stage s owns events 2s and 2s + 1: stage 0 has 0 and 1, stage 5 has 10 and 11, which leaves
  // index 12 for Finished.
  for (std::size_t stage = 0; stage < 6; ++stage) {
    EXPECT_EQ(seen[2 * stage], InstallEvent{InstallEvent::StageStarted{static_cast<InstallStage>(stage)}});
    auto* completed = std::get_if<InstallEvent::StageCompleted>(&seen[2 * stage + 1].value);
    // get_if gives null for another kind of event, so the test must stop here before the pointer
    // is used.
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->stage, static_cast<InstallStage>(stage));
  }
  // Completion events sit at odd indices: 1, 3 and 9 belong to stages 0, 1 and 4.
  EXPECT_EQ(std::get<InstallEvent::StageCompleted>(seen[1].value).count, plan.artifacts.size());
  EXPECT_EQ(std::get<InstallEvent::StageCompleted>(seen[3].value).count, 1u);
  EXPECT_EQ(std::get<InstallEvent::StageCompleted>(seen[9].value).count, 1u);
  EXPECT_EQ(seen[12], InstallEvent{InstallEvent::Finished{plan.manifest_path.string()}});

  // The inspection finds nothing; a second run downloads only the catalogue.
  auto repair = repair::InstallationVerifier::scan(plan);
  ASSERT_TRUE(repair.has_value()) << repair.error().message();
  EXPECT_TRUE(repair->findings.empty());
  auto again = installer.execute(plan, {});
  ASSERT_TRUE(again.has_value()) << again.error().message();
  // The count alone would not say which file was fetched; together with the lookup by id below it
  // shows that the catalogue was the one.
  EXPECT_EQ(downloaded(again->initial), 1u);
  EXPECT_TRUE(again->initial.results.at("catalog:legacy").has_value());
  EXPECT_TRUE(std::holds_alternative<tervane_transfer::TransferOutcome::Downloaded>(
      again->initial.results.at("catalog:legacy")->value));
  EXPECT_EQ(downloaded(again->assets), 0u);
}

TEST(Installer, damaged_and_missing_files_are_found_and_repaired) {
  MirrorInstall setup("1.21.4");
  ASSERT_TRUE(setup.plan);
  const InstallationPlan& plan = *setup.plan;
  Installer installer(setup.net.network->transfer_engine());
  ASSERT_TRUE(installer.execute(plan, {}).has_value());

  // Both references point into the plan's own list and stay valid while the plan is unchanged. The
  // results are dereferenced at once, so the fixture's plan must hold a library and a client.
  const PlannedArtifact& library =
      *std::ranges::find_if(plan.artifacts, [](const PlannedArtifact& a) { return a.kind == ArtifactKind::Library; });
  const PlannedArtifact& client =
      *std::ranges::find_if(plan.artifacts, [](const PlannedArtifact& a) { return a.kind == ArtifactKind::Client; });
  // Same length, other bytes; a shortened client; a lost asset object.
  std::string bytes = tervane_testkit::file_contents(library.request.destination);
  // XOR with a non-zero mask is certain to change the byte (0x00 becomes 0x55) and keeps the
  // length, so a size check passes and only the digest can reveal the damage.
  bytes[bytes.size() / 2] ^= 0x55;
  write_bytes(library.request.destination, bytes);
  fs::resize_file(client.request.destination, 10);
  const auto& object = setup.net.mirror.content().asset_objects.front();
  // An object is stored under the first two digits of its hash: one starting "ab12" lies in
  // objects/ab/ under its full hash.
  const fs::path object_path = setup.folders.assets / "objects" / object.sha1.substr(0, 2) / object.sha1;
  fs::remove(object_path);

  auto repair = repair::InstallationVerifier::scan(plan);
  ASSERT_TRUE(repair.has_value()) << repair.error().message();
  // The checks below go by position: the scan must report the library, then the client, then the
  // asset object.
  ASSERT_EQ(repair->findings.size(), 3u);
  EXPECT_EQ(repair->findings[0].transfer_id, library.request.id);
  EXPECT_TRUE(std::holds_alternative<repair::IntegrityIssue::DigestMismatch>(repair->findings[0].issue.value));
  EXPECT_EQ(repair->findings[1].issue,
            (repair::IntegrityIssue{repair::IntegrityIssue::SizeMismatch{*client.request.expected_size, 10}}));
  EXPECT_EQ(repair->findings[2].transfer_id, "asset:" + object.sha1);
  EXPECT_EQ(repair->findings[2].issue, repair::IntegrityIssue{repair::IntegrityIssue::Missing{}});
  EXPECT_TRUE(repair->native_bundles.empty());

  auto again = installer.execute(plan, {});
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_EQ(downloaded(again->initial), 3u);  // library, client, catalogue
  // Only the deleted object is fetched; the untouched ones are accepted as they are.
  EXPECT_EQ(downloaded(again->assets), 1u);
  auto clean = repair::InstallationVerifier::scan(plan);
  ASSERT_TRUE(clean.has_value());
  EXPECT_TRUE(clean->findings.empty());
}

// A folder standing where an installed file belongs (an unpacked jar, a tool's leftover) is
// replaced by the file, so that repair and launch are not blocked for ever.
TEST(Installer, a_folder_where_an_installed_file_belongs_is_replaced) {
  MirrorInstall setup("1.21.4");
  ASSERT_TRUE(setup.plan);
  const InstallationPlan& plan = *setup.plan;
  Installer installer(setup.net.network->transfer_engine());
  ASSERT_TRUE(installer.execute(plan, {}).has_value());

  const auto& object = setup.net.mirror.content().asset_objects.front();
  const fs::path object_path = setup.folders.assets / "objects" / object.sha1.substr(0, 2) / object.sha1;
  const PlannedArtifact& library =
      *std::ranges::find_if(plan.artifacts, [](const PlannedArtifact& a) { return a.kind == ArtifactKind::Library; });
  // The two paths cover both transfer steps: the library belongs to the initial transfers, the
  // object to the asset transfers.
  for (const fs::path& path : {object_path, library.request.destination}) {
    // The file has to go first, because a folder cannot be created below a path that is a regular
    // file.
    fs::remove(path);
    fs::create_directories(path / "unpacked");
    // With a file inside, the folder cannot be cleared by a plain fs::remove, which takes only
    // empty folders.
    write_bytes(path / "unpacked" / "a.class", "left behind");
  }

  auto repaired = installer.execute(plan, {});
  ASSERT_TRUE(repaired.has_value()) << repaired.error().message();
  EXPECT_TRUE(fs::is_regular_file(object_path));
  EXPECT_EQ(sha1_of(object_path), object.sha1);
  EXPECT_TRUE(fs::is_regular_file(library.request.destination));
  auto clean = repair::InstallationVerifier::scan(plan);
  ASSERT_TRUE(clean.has_value());
  EXPECT_TRUE(clean->findings.empty());
  // Nothing moved aside is left beside them.
  for (const fs::path& path : {object_path, library.request.destination}) {
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST(Installer, a_run_cancelled_half_way_leaves_no_partial_file_at_a_final_path) {
  // 400 objects of 32 KiB make about 12.5 MiB, enough work for a cancellation after 20 objects to
  // land inside the asset stage.
  MirrorInstall setup("1.21.4", {.asset_objects = 400, .asset_bytes = 32 * 1024});
  ASSERT_TRUE(setup.plan);
  const InstallationPlan& plan = *setup.plan;
  auto engine = setup.net.network->transfer_engine();
  // Subscribed before the run starts, so that the watcher's count does not miss early transfers.
  auto transfers = engine.subscribe();
  Installer installer(engine);
  auto events = installer.subscribe();
  tervane_transfer::CancellationToken token;
  // Cancel once some asset objects have arrived.
  std::jthread watcher([&] {
    int assets = 0;
    for (;;) {
      auto event = transfers.recv();
      if (event.closed()) return;
      // A result that is neither closed nor a value carries no event; the watcher goes on to the
      // next one.
      if (!event.has_value()) continue;
      // The counter is raised last in the condition, so other transfers, such as the catalogue or
      // the client, do not count towards the 20.
      if (auto* finished = std::get_if<tervane_transfer::TransferEvent::Finished>(&event->value);
          finished && finished->id.starts_with("asset:") && ++assets == 20) {
        token.cancel();
        return;
      }
    }
  });
  auto report = installer.execute(plan, token);
  // Both threads of work have ended after this line, so the checks below look at a disk and an
  // event queue that no longer change.
  watcher.join();
  ASSERT_FALSE(report.has_value());
  EXPECT_EQ(report.error().kind(), InstallError::Kind::Cancelled);
  auto seen = drain(events);
  ASSERT_FALSE(seen.empty());
  // The failure names the asset stage, so the initial transfers were finished and the catalogue
  // read below is on disk. Being last, it also shows that no Finished event followed.
  EXPECT_EQ(seen.back(),
            (InstallEvent{InstallEvent::StageFailed{"installation was cancelled", InstallStage::AssetTransfers}}));

  // Whatever lies at a final path is whole.
  auto index =
      AssetIndex::decode_json(tervane_testkit::file_contents(plan.asset_catalog_artifact()->request.destination));
  ASSERT_TRUE(index.has_value());
  auto objects = plan.asset_artifacts(*index);
  ASSERT_TRUE(objects.has_value());
  std::size_t present = 0;
  for (const auto& artifact : *objects) {
    // A missing object is allowed after a cancellation; a present one must match its digest.
    if (!fs::exists(artifact.request.destination)) continue;
    ++present;
    EXPECT_EQ(sha1_of(artifact.request.destination), artifact.request.expected_digest->hex);
  }
  // The lower bound comes from the 20 finished transfers the watcher saw, the upper one proves
  // that the cancellation really cut the run short.
  EXPECT_GE(present, 20u);
  EXPECT_LT(present, objects->size());
  // Only the engine's resume files may stay beside a destination; no staged publication does.
  for (const auto& entry : fs::recursive_directory_iterator(setup.data.path() / "meta")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      EXPECT_TRUE(name.ends_with(".tervane.part")) << entry.path();
    }
  }
  // The manifest must be absent after an incomplete run, or the version would look installed.
  EXPECT_FALSE(fs::exists(plan.manifest_path));
}

TEST(Installer, failed_downloads_and_a_held_lock_are_reported) {
  MirrorInstall setup("1.12.2");
  ASSERT_TRUE(setup.plan);
  const InstallationPlan& plan = *setup.plan;
  Installer installer(setup.net.network->transfer_engine());
  auto events = installer.subscribe();

  // Another run holds the publication lock: a cancelled wait ends without any event.
  {
    // No run has created this folder yet, and the lock is for a path inside it.
    fs::create_directories(plan.manifest_path.parent_path());
    // The lock lasts until the end of this block; the later run needs it released.
    auto held = tervane_transfer::resource_lock::acquire({plan.manifest_path});
    ASSERT_TRUE(held.has_value());
    tervane_transfer::CancellationToken token;
    // The cancellation may come before or during the wait for the lock, and both must give the
    // same result. The thread is declared after the token, so an early return from the test still
    // joins it before the token is destroyed.
    std::jthread canceller([&] { token.cancel(); });
    auto blocked = installer.execute(plan, token);
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind(), InstallError::Kind::Cancelled);
    canceller.join();
    // Draining here also leaves the receiver empty, so the two events counted further down belong
    // to the second run alone.
    EXPECT_TRUE(drain(events).empty());
  }

  // The mirror lost the client jar.
  fs::remove(setup.net.mirror.root() / setup.net.mirror.content().client_jar.path);
  auto failed = installer.execute(plan, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), InstallError::Kind::TransfersFailed);
  // The first line gives the number of failures and the next begins with the failed transfer's id.
  // Only the start is compared, since the rest depends on the transfer error.
  EXPECT_TRUE(failed.error().message().starts_with("1 download of the game's files failed\nclient:"))
      << failed.error().message();
  auto seen = drain(events);
  // One StageStarted and one StageFailed: no later stage begins after a failed one, and the event
  // carries the same text as the returned error.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1],
            (InstallEvent{InstallEvent::StageFailed{failed.error().message(), InstallStage::InitialTransfers}}));
  EXPECT_FALSE(fs::exists(plan.manifest_path));
}

}  // namespace
}  // namespace tervane_core::minecraft::install
