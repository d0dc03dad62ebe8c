/*
 * Carries out a write request from a game's page: it picks the operation by the request's type,
 * runs it and turns the outcome into an answer. `write` visits the request variant, with the
 * branch for a kind chosen at compile time. World, server and screenshot kinds go on to
 * `world_write`, which visits the same variant again, and content kinds are moved into
 * `content_write`. World, snapshot and screenshot names are checked before the operation is
 * called, so a bad one costs no work. An operation's error passes through `failed`; success
 * becomes a message id, its arguments and the sections to read again.
 */
#include "tervane_core/game_page/write.hpp"

#include <memory>
#include <type_traits>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/game_page/content_write.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/modpack_export.hpp"
#include "tervane_core/launching/install.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/library/snapshots.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_runtime/channel.hpp"

namespace tervane_core::game_page {

namespace {

namespace rq = write_request;
using launcher_service::LauncherService;

// Moves the error out of a failed result, whatever value type the result has, and wraps it as the
// answer's failure. Call it after the result has tested false, and do not read the error again
// afterwards.
template <class T>
Answer failed(Result<T>& result) {
  return std::unexpected(WriteFailure(std::move(result.error())));
}

// A name from the page names one entry of its folder, or the write refuses it before any lease.
std::optional<ServiceError> refuse_name(std::string_view name) {
  if (is_one_name(name)) return std::nullopt;
  // The error is of the snapshot kind even when the name is a world's: `BackupWorld` and
  // `CreateSnapshot` check their world here, while the world writes use `refuse_world` and answer
  // a world error.
  return ServiceError(instances::snapshot_files::SnapshotError::unsafe_name(name));
}

// World and screenshot names are checked before any lease is taken or file looked at.
std::optional<ServiceError> refuse_world(std::string_view name) {
  if (is_one_name(name)) return std::nullopt;
  return ServiceError(worlds::WorldError::unsafe_name(std::string(name)));
}
std::optional<ServiceError> refuse_screenshot(std::string_view name) {
  if (is_one_name(name)) return std::nullopt;
  return ServiceError(worlds::ScreenshotError::unsafe_name(std::string(name)));
}

// `request` arrives const and is visited a second time, so the branches read their fields and move
// nothing out of it.
Answer world_write(LauncherService& service, std::string_view id, const WriteRequest& request) {
  auto& worlds = service.world_operations();
  return std::visit(
      [&]<class R>(const R& asked) -> Answer {
        if constexpr (std::is_same_v<R, rq::CopyWorld>) {
          if (auto bad = refuse_world(asked.world)) return refused(std::move(*bad));
          auto copied = worlds.copy_world(id, asked.world, std::nullopt);
          if (!copied) return failed(copied);
          // The name shown is the one `copy_world` returned, since the request holds just the
          // source world's name and the copy gets a folder of its own.
          return said("instance-world-copied", {Reload::Worlds}, {{"name", *copied}});
        } else if constexpr (std::is_same_v<R, rq::ExportWorldTo>) {
          if (auto bad = refuse_world(asked.world)) return refused(std::move(*bad));
          auto exported = worlds.export_world(id, asked.world, asked.target);
          if (!exported) return failed(exported);
          return said("instance-exported-to", {}, {{"path", asked.target.string()}});
        } else if constexpr (std::is_same_v<R, rq::ImportWorldFrom>) {
          // The request carries an archive path and no world name, so there is no name check here;
          // the name in the answer is the one the import returns.
          auto imported = worlds.import_world(id, asked.archive);
          if (!imported) return failed(imported);
          return said("instance-world-imported", {Reload::Worlds}, {{"name", *imported}});
        } else if constexpr (std::is_same_v<R, rq::DeleteWorld>) {
          if (auto bad = refuse_world(asked.world)) return refused(std::move(*bad));
          auto deleted = worlds.delete_world(id, asked.world);
          if (!deleted) return failed(deleted);
          return said("instance-world-deleted", {Reload::Worlds});
        } else if constexpr (std::is_same_v<R, rq::SaveServer>) {
          // Replacing needs both the position and the entry the page showed there. With `at` = 1
          // and `before` set, `update_server` is called for position 1; with either one absent,
          // the entry goes to `add_server` and `at` is ignored.
          const bool update = asked.at.has_value() && asked.before.has_value();
          auto saved = update ? worlds.update_server(id, static_cast<std::size_t>(*asked.at), *asked.before, asked.entry)
                              : worlds.add_server(id, asked.entry);
          if (!saved) return failed(saved);
          return said(update ? "instance-server-saved" : "instance-server-added", {Reload::Servers},
                      {{"name", asked.entry.name}});
        } else if constexpr (std::is_same_v<R, rq::DeleteServer>) {
          auto removed = worlds.remove_server(id, static_cast<std::size_t>(asked.at), asked.entry);
          if (!removed) return failed(removed);
          return said("instance-server-deleted", {Reload::Servers});
        } else if constexpr (std::is_same_v<R, rq::MoveServer>) {
          auto moved = worlds.move_server(id, static_cast<std::size_t>(asked.from), asked.entry,
                                          static_cast<std::size_t>(asked.to));
          if (!moved) return failed(moved);
          return said("instance-servers-reordered", {Reload::Servers});
        } else if constexpr (std::is_same_v<R, rq::DeleteScreenshot>) {
          if (auto bad = refuse_screenshot(asked.file)) return refused(std::move(*bad));
          auto deleted = worlds.delete_screenshot(id, asked.file);
          if (!deleted) return failed(deleted);
          return said("instance-screenshot-deleted", {Reload::Screenshots});
        } else {
          // `std::visit` instantiates this lambda for the whole variant, so the other kinds need a
          // branch that compiles. `write` calls in here under `is_world_write`, which keeps them
          // from arriving at run time.
          return refused(ServiceError::unexpected("only world, server and screenshot writes reach this function"));
        }
      },
      request);
}

// Decides which kinds `write` hands to `world_write`, so it must list the same types as the
// branches there. A type added here without a branch still compiles and answers the unexpected
// error at run time.
template <class R>
constexpr bool is_world_write =
    std::is_same_v<R, rq::CopyWorld> || std::is_same_v<R, rq::ExportWorldTo> || std::is_same_v<R, rq::ImportWorldFrom> ||
    std::is_same_v<R, rq::DeleteWorld> || std::is_same_v<R, rq::SaveServer> || std::is_same_v<R, rq::DeleteServer> ||
    std::is_same_v<R, rq::MoveServer> || std::is_same_v<R, rq::DeleteScreenshot>;

// Nobody shows a page write's install progress: the updates go to a sink that is closed from
// the start, so every message is dropped as it is sent and nothing piles up.
struct DroppedUpdates {
  // `channel` is already constructed when this body runs, so it is closed before an operation can
  // be handed it.
  DroppedUpdates() { channel.close(); }
  tervane_runtime::Channel<launching::launcher::LaunchUpdate> channel;
};

}  // namespace

// The shared test behind the `refuse_` helpers. Names such as "", ".", "..", "a/b" and "/etc" fail
// it.
bool is_one_name(std::string_view name) noexcept { return storage::is_plain_component(name); }

std::expected<Written, WriteFailure> write(LauncherService& service, std::string_view id, WriteRequest request,
                                           const tervane_transfer::CancellationToken& token) {
  auto& library = service.instance_library();
  // `request` is this function's own object and is visited as non-const, which lets the content
  // branch move its fields out.
  return std::visit(
      [&]<class R>(R& asked) -> Answer {
        if constexpr (is_world_write<R>) {
          // Passes the whole variant rather than `asked`, because `world_write` does its own
          // visit.
          return world_write(service, id, request);
        } else if constexpr (std::is_same_v<R, rq::ExportPackTo>) {
          auto exported = launcher_service::export_modpack(service, id, asked.spec, asked.target, token);
          if (!exported) return failed(exported);
          const std::string path = asked.target.string();
          const auto linked = static_cast<std::int64_t>(exported->linked);
          const auto bundled = static_cast<std::int64_t>(exported->bundled);
          if (exported->offline) return said("instance-export-offline", {}, {{"bundled", bundled}, {"path", path}});
          return said("instance-export-linked", {}, {{"path", path}, {"linked", linked}, {"bundled", bundled}});
        } else if constexpr (std::is_same_v<R, rq::BackupGameTo>) {
          auto done = library.backup_instance(id, asked.target, token);
          if (!done) return failed(done);
          return said("instance-backed-up-to", {}, {{"path", asked.target.string()}});
        } else if constexpr (std::is_same_v<R, rq::BackupWorld>) {
          // The local `refused` hides the helper of that name inside this `if`, hence the failure
          // is spelled out.
          if (auto refused = refuse_name(asked.world)) return std::unexpected(WriteFailure(std::move(*refused)));
          // The same call as for `CreateSnapshot`, with the world required, so the section to read
          // again is the snapshots and not the worlds.
          auto made = library.create_snapshot(id, asked.label, asked.world);
          if (!made) return failed(made);
          return said("instance-world-backed-up", {Reload::Snapshots}, {{"name", asked.world}});
        } else if constexpr (std::is_same_v<R, rq::CreateSnapshot>) {
          // No world means the whole game, so there is no name to check. An empty string is still
          // a name: it is present, fails `is_one_name` and is refused instead of widening the
          // snapshot to the whole game.
          if (asked.world) {
            if (auto refused = refuse_name(*asked.world)) return std::unexpected(WriteFailure(std::move(*refused)));
          }
          auto made = library.create_snapshot(id, asked.label, asked.world);
          if (!made) return failed(made);
          return said("instance-snapshot-created", {Reload::Snapshots});
        } else if constexpr (std::is_same_v<R, rq::RestoreSnapshot>) {
          if (auto refused = refuse_name(asked.snapshot)) return std::unexpected(WriteFailure(std::move(*refused)));
          auto restored = library.restore_snapshot(id, asked.snapshot);
          if (!restored) return failed(restored);
          return said("instance-snapshot-restored", {Reload::Worlds, Reload::Snapshots});
        } else if constexpr (std::is_same_v<R, rq::DeleteSnapshot>) {
          if (auto refused = refuse_name(asked.snapshot)) return std::unexpected(WriteFailure(std::move(*refused)));
          auto deleted = library.delete_snapshot(id, asked.snapshot);
          if (!deleted) return failed(deleted);
          return said("instance-snapshot-deleted", {Reload::Snapshots});
        } else if constexpr (std::is_same_v<R, rq::InstallFiles> || std::is_same_v<R, rq::RepairFiles>) {
          DroppedUpdates updates;
          constexpr bool repair = std::is_same_v<R, rq::RepairFiles>;
          // Both calls have to share one result type for the conditional expression, and so share
          // the error check and the answer below.
          auto done = repair ? launching::repair_instance(service.launch_parts(), service.tasks(), id, token,
                                                          updates.channel)
                             : launching::install_instance(service.launch_parts(), service.tasks(), id, token,
                                                           updates.channel);
          if (!done) return failed(done);
          return said(repair ? "instance-files-repaired" : "instance-files-installed");
        } else if constexpr (std::is_same_v<R, rq::ChangeRuntime>) {
          DroppedUpdates updates;
          auto changed = launching::change_runtime(service.launch_parts(), service.tasks(), id, asked.game_version,
                                                   asked.loader, asked.loader_version, token, updates.channel);
          if (!changed) return failed(changed);
          // Built field by field rather than with `said`, since this answer also has to carry the
          // stored record. `changed` is moved from on the next line, so nothing may read its value
          // after that.
          Written done{.message = "instance-runtime-changed", .arguments = {}, .sections = {}, .record = {}};
          done.record = std::move(*changed);
          return done;
        } else if constexpr (std::is_same_v<R, rq::InstallJava>) {
          auto installed = service.java()->install_instance_java(std::string(id), asked.major, token);
          if (!installed) return failed(installed);
          return said("instance-java-installed", {Reload::Problems, Reload::Java});
        } else if constexpr (std::is_same_v<R, rq::MakeGameFolder>) {
          auto made = library.new_game_folder(id);
          if (!made) return failed(made);
          return said("instance-game-folder-made", {Reload::Problems});
        } else if constexpr (std::is_same_v<R, rq::CopyGame>) {
          auto copied = library.copy_instance(id, asked.name, asked.include_worlds, token);
          if (!copied) return failed(copied);
          // Takes the name from the returned copy, so the message names the game as the library
          // made it and not as the page asked for it.
          return said("instance-game-copied", {}, {{"name", copied->name}});
        } else if constexpr (is_content_request<R>) {
          // `asked` lives inside `request`, so neither may be read once its contents are handed
          // over here.
          return content_write(service, id, std::move(asked), token);
        } else {
          // Keeps the last branch for `DeleteGame` alone. A request kind added to the variant
          // without a branch of its own would otherwise fall through to here and delete the game;
          // with this line it stops the build.
          static_assert(std::is_same_v<R, rq::DeleteGame>);
          auto deleted = library.delete_instance(id);
          if (!deleted) return failed(deleted);
          return said("instance-game-deleted");
        }
      },
      request);
}

}  // namespace tervane_core::game_page
