/*
 * Runs the back end of an embedded schematic studio: commands come in on one channel, and their
 * events go out on another. connect builds the channels and the shared Loop, then starts run_loop,
 * which gives each command a ticket, a cancel token and a job of its own on the pool. The job goes
 * through run_command, which gets the event from answer, or from failed when answer throws. Jobs
 * may overlap, so events can arrive in another order than their commands. When the view lets go,
 * the loop cancels the running jobs first and closes the event channel last.
 */
#include "tervane_ui/features/game/plugins/studio_connection.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/map_operations.hpp"
#include "tervane_core/launcher_service/schematic_operations.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/plugins/write.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_ui/schematic_studio/thumbnails.hpp"

namespace tervane_ui::features::game::plugins::studio_connection {

namespace {

namespace ls = tervane_core::launcher_service;
namespace cmd = schematic_studio::command;
namespace evt = schematic_studio::event;
using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_transfer::CancellationToken;

// What every job of one connection shares: the ids, the service, the event sender and the
// cancel tokens of the jobs still running.
struct Loop {
  Loop(runtime::Worker w, std::string g, std::string p, std::string f, Options o,
       std::shared_ptr<schematic_studio::CommandChannel> c, tervane_runtime::BoundedSender<Event> e)
      : worker(std::move(w)),
        game(std::move(g)),
        plugin(std::move(p)),
        folder(std::move(f)),
        options(std::move(o)),
        commands(std::move(c)),
        events(std::move(e)) {}

  runtime::Worker worker;
  std::string game;
  std::string plugin;
  std::string folder;
  Options options;
  // Kept here as well as read by the loop, so that a finished job can ask whether the view has let
  // go.
  std::shared_ptr<schematic_studio::CommandChannel> commands;
  tervane_runtime::BoundedSender<Event> events;

  // Guards running and next_ticket, which the loop and the jobs touch from different threads. It
  // is not held while work runs or an event is sent.
  std::mutex mutex;
  // Holds a copy of the token each job was given. Cancelling through this map relies on copies of
  // a token sharing one state.
  std::unordered_map<std::uint64_t, CancellationToken> running;
  std::uint64_t next_ticket = 0;
};

// Keeps the value and reduces the error to its message. A void result has no value to move out, so
// success is the empty braces, which make an expected that holds success.
template <class T>
schematic_studio::Answer<T> text_of(Result<T> result) {
  if (!result) return std::unexpected(result.error().message());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// Like text_of, but the error stays sorted into blocked, conflict or failed, so that the view can
// treat these differently.
template <class T>
std::expected<T, WriteFailure> write_of(Result<T> result) {
  if (!result) return std::unexpected(failure(result.error()));
  return std::move(*result);
}

// The work of one command; its one answer.
Event answer(Loop& loop, Command command, const CancellationToken& token) {
  // The command is this function's own copy, so branches may move fields out of it. run_command
  // still holds the original, which failed needs intact if a branch throws halfway.
  auto& service = *loop.worker.service;
  const std::string& game = loop.game;
  const std::string& plugin = loop.plugin;
  return std::visit(
      [&](auto& c) -> Event {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, cmd::Files>) {
          return evt::Files{text_of(ls::schematic_files(service, game, plugin, loop.folder))};
        } else if constexpr (std::is_same_v<C, cmd::Read>) {
          auto read = ls::schematic_read(service, game, plugin, c.file);
          schematic_studio::Answer<schematic_studio::FileRead> result;
          if (read) {
            result = schematic_studio::FileRead{std::move(read->bytes), read->info};
          } else {
            result = std::unexpected(read.error().message());
          }
          // The file name is moved only now, after the read has used it.
          return evt::Read{std::move(c.file), std::move(result)};
        } else if constexpr (std::is_same_v<C, cmd::History>) {
          return evt::History{text_of(ls::schematic_history(service, game))};
        } else if constexpr (std::is_same_v<C, cmd::CanEdit>) {
          return evt::CanEdit{ls::map_can_edit(service, game)};
        } else if constexpr (std::is_same_v<C, cmd::Restore>) {
          return evt::Restored{text_of(ls::schematic_restore(service, game, plugin, c.entry, token))};
        } else if constexpr (std::is_same_v<C, cmd::Backups>) {
          return evt::Backups{text_of(ls::schematic_backups(service, game))};
        } else if constexpr (std::is_same_v<C, cmd::RestoreBackup>) {
          return evt::Restored{text_of(ls::schematic_restore_backup(service, game, plugin, c.backup, token))};
        } else if constexpr (std::is_same_v<C, cmd::Write>) {
          // A write that carries no bytes is passed on as an empty buffer. The static is const, so
          // jobs running at once can share it.
          static const schematic_studio::Bytes nothing;
          const auto& bytes = c.bytes ? *c.bytes : nothing;
          // Braced initialisers are evaluated left to right, so the core call reads c.file before
          // the second member moves it away. Putting the name first would hand the call a
          // moved-from string. The thumbnail branch depends on the same order.
          return evt::Applied{
              write_of(ls::schematic_apply(service, game, plugin, c.file, bytes, c.expected, c.operation, c.summary, token)),
              std::move(c.file)};
        } else if constexpr (std::is_same_v<C, cmd::Remove>) {
          return evt::Removed{write_of(ls::schematic_remove(service, game, plugin, c.files, c.operation, c.summary, token))};
        } else if constexpr (std::is_same_v<C, cmd::Versions>) {
          return evt::Versions{text_of(ls::schematic_versions(service))};
        } else if constexpr (std::is_same_v<C, cmd::GameVersion>) {
          return evt::GameVersion{text_of(ls::schematic_game_version(service, game))};
        } else if constexpr (std::is_same_v<C, cmd::Schemes>) {
          return evt::Schemes{text_of(ls::schematic_schemes(service))};
        } else if constexpr (std::is_same_v<C, cmd::SaveSchemes>) {
          // Saving answers with the same event as loading, so the view takes in the schemes by one
          // route.
          return evt::Schemes{text_of(ls::schematic_schemes_save(service, std::move(c.schemes)))};
        } else if constexpr (std::is_same_v<C, cmd::Catalogs>) {
          // Nearest by distance: below 0 every data version is ordered as from 0.
          const auto target = static_cast<std::uint32_t>(std::max<std::int32_t>(c.data_version, 0));
          // Without the clamp a data version of -1 would be cast to 4294967295, the far end of the
          // range, instead of 0.
          auto catalogs = ls::schematic_catalogs(service, c.version, target);
          schematic_studio::Answer<schematic_studio::CatalogPair> result;
          if (catalogs) {
            result = schematic_studio::CatalogPair{std::move(catalogs->requested), std::move(catalogs->nearest)};
          } else {
            result = std::unexpected(catalogs.error().message());
          }
          return evt::Catalogs{std::move(result), std::move(c.version)};
        } else if constexpr (std::is_same_v<C, cmd::AddPack>) {
          auto added = ls::schematic_pack_add(service, game, c.path, loop.folder);
          // This event carries only an optional error: no text means success. Removing a pack
          // answers with the same event, read the same way.
          return evt::PackAdded{added ? std::nullopt : std::optional(added.error().message())};
        } else if constexpr (std::is_same_v<C, cmd::RemovePack>) {
          auto removed = ls::schematic_pack_remove(service, game, c.path);
          return evt::PackAdded{removed ? std::nullopt : std::optional(removed.error().message())};
        } else if constexpr (std::is_same_v<C, cmd::SetSource>) {
          // The call finishes before c.path is moved into the event. Path and switch go back with
          // the answer, so the view can tell which source it is about.
          auto set = text_of(ls::schematic_source_set(service, game, loop.folder, c.path, c.enabled));
          return evt::SourceSet{std::move(c.path), c.enabled, std::move(set)};
        } else if constexpr (std::is_same_v<C, cmd::SwapSources>) {
          return evt::SourcesChanged{text_of(ls::schematic_source_move(service, game, c.path, c.neighbour))};
        } else if constexpr (std::is_same_v<C, cmd::Names>) {
          auto names = ls::schematic_names(service, game, token);
          schematic_studio::Answer<schematic_studio::NameTables> result;
          if (names) {
            result = std::move(names->languages);
          } else {
            result = std::unexpected(names.error().message());
          }
          return evt::Names{std::move(result)};
        } else {
          // The last branch takes whatever is left, so a command type added without a branch of
          // its own stops the build here. failed ends the same way, and both chains need the new
          // type.
          static_assert(std::is_same_v<C, cmd::Thumbnail>);
          // A renderer given in the options wins; an empty one means the studio's own.
          const tervane_core::worlds::RenderThumbnail& render =
              loop.options.render ? loop.options.render : schematic_studio::thumbnails::render_thumbnail;
          return evt::Thumbnail{text_of(ls::schematic_thumbnail(service, game, plugin, c.file, c.key, render, token)),
                                std::move(c.file)};
        }
      },
      command);
}

// Takes one job from command to sent event. Exceptions from answer become ordinary failure events,
// so a view waiting on the command still hears back.
void run_command(const std::shared_ptr<Loop>& loop, std::uint64_t ticket, const CancellationToken& token,
                 const Command& command) {
  std::optional<Event> event;
  try {
    event.emplace(answer(*loop, command, token));
  } catch (const std::exception& thrown) {
    event.emplace(failed(command, thrown.what()));
  } catch (...) {
    event.emplace(failed(command, "the studio's back end failed"));
  }
  // Runs before the ticket is erased, so the job can still be cancelled through the map while the
  // hook is busy.
  if (loop->options.after_work) loop->options.after_work(command);
  {
    // The lock ends before the send, which may wait for room. Held across it, the lock would stop
    // run_loop from registering commands and, at the end, from reaching the close that wakes the
    // waiting sender. Erasing a ticket the loop has already cleared does nothing.
    std::scoped_lock lock(loop->mutex);
    loop->running.erase(ticket);
  }
  // A view that has let go of its sender gets nothing, even before the loop has seen it go; a
  // full channel makes the job wait for room.
  if (token.is_cancelled() || loop->commands->is_closed()) return;
  loop->events.send(std::move(*event));
}

// Lives as long as the view holds its sender: recv gives nothing once that is gone, and the
// shutdown below follows.
void run_loop(const std::shared_ptr<Loop>& loop) {
  while (auto next = loop->commands->recv()) {
    CancellationToken token;
    std::uint64_t ticket = 0;
    {
      // The token is registered before the job is spawned. A quick job could otherwise erase its
      // ticket first, and the later insert would leave an entry for finished work until the
      // connection ends.
      std::scoped_lock lock(loop->mutex);
      ticket = loop->next_ticket++;
      loop->running.emplace(ticket, token);
    }
    // A refused job (the pool shutting down) is dropped unrun with the program.
    (void)loop->worker.pool->spawn([loop, ticket, token, command = std::move(*next)] {
      run_command(loop, ticket, token, command);
    });
  }
  // The view has let go of its sender: every job still running is cancelled.
  {
    // Jobs erase their own tickets from this map, so walking it needs the lock. A job that erased
    // its ticket just before is not cancelled here, but run_command also checks whether the
    // command channel is closed.
    std::scoped_lock lock(loop->mutex);
    for (auto& [ticket, token] : loop->running) token.cancel();
    loop->running.clear();
  }
  // Wakes jobs waiting for room in the event channel; what is queued stays readable.
  loop->events.channel()->close();
}

}  // namespace

Connection connect(const runtime::Worker& worker, std::string game, std::string plugin, std::string folder,
                   Options options) {
  auto [connection, ends] = schematic_studio::make_connection(schematic_studio::kChannelCapacity);
  // The loop and each job hold this pointer, so the shared state lasts until the last of them is
  // done, even after the view has gone.
  auto loop = std::make_shared<Loop>(worker, std::move(game), std::move(plugin), std::move(folder),
                                     std::move(options), std::move(ends.commands), std::move(ends.events));
  // The loop mostly waits, so it waits on the blocking lane; the commands' jobs run on the
  // workers, since they wait in turn for the core's own blocking jobs.
  (void)worker.pool->spawn_blocking([loop] { run_loop(loop); });
  // A structured binding is not moved implicitly on return, so the move has to be written out.
  return std::move(connection);
}

// Sorts a core error for the view. A busy instance and a conflict are told by kind alone, with no
// text; anything else is Failed and carries the core's message.
WriteFailure failure(const ServiceError& error) {
  if (error.is(ServiceError::Kind::InstanceBusy)) return WriteFailure{WriteFailure::Kind::Blocked, {}};
  // A conflict is recognised by comparing the host error's text with the core's own constant, so
  // an error that rewords or extends that text would come out as Failed. The null check comes
  // first, as the error may wrap something else.
  if (const auto* host = error.wrapped<tervane_core::plugins::HostError>();
      host != nullptr && host->text == tervane_core::plugins::write::conflict) {
    return WriteFailure{WriteFailure::Kind::Conflict, {}};
  }
  return WriteFailure{WriteFailure::Kind::Failed, error.message()};
}

// Builds the event that answer would have given for this command, with the error in place of the
// value. The event type has to match for each command, and names such as the file or version are
// copied back so the view can match the failure to its request.
Event failed(const Command& command, std::string text) {
  return std::visit(
      [&](const auto& c) -> Event {
        using C = std::decay_t<decltype(c)>;
        // One unexpected text converts to the answer type of most events, whatever value they
        // hold. Moving the text in is fine because visit calls this lambda once.
        auto no = std::unexpected(std::move(text));
        if constexpr (std::is_same_v<C, cmd::Files>) {
          return evt::Files{no};
        } else if constexpr (std::is_same_v<C, cmd::Read>) {
          return evt::Read{c.file, no};
        } else if constexpr (std::is_same_v<C, cmd::History>) {
          return evt::History{no};
        } else if constexpr (std::is_same_v<C, cmd::CanEdit>) {
          // This event is a plain yes or no with no place for the error, so a failed check counts
          // as not editable.
          return evt::CanEdit{false};
        } else if constexpr (std::is_same_v<C, cmd::Restore> || std::is_same_v<C, cmd::RestoreBackup>) {
          return evt::Restored{no};
        } else if constexpr (std::is_same_v<C, cmd::Backups>) {
          return evt::Backups{no};
        } else if constexpr (std::is_same_v<C, cmd::Write>) {
          // Write events need a WriteFailure rather than bare text. Something thrown was never
          // sorted by failure, so it is reported as Failed with its text, not as blocked or a
          // conflict.
          return evt::Applied{std::unexpected(WriteFailure{WriteFailure::Kind::Failed, std::move(no.error())}), c.file};
        } else if constexpr (std::is_same_v<C, cmd::Remove>) {
          return evt::Removed{std::unexpected(WriteFailure{WriteFailure::Kind::Failed, std::move(no.error())})};
        } else if constexpr (std::is_same_v<C, cmd::Versions>) {
          return evt::Versions{no};
        } else if constexpr (std::is_same_v<C, cmd::GameVersion>) {
          return evt::GameVersion{no};
        } else if constexpr (std::is_same_v<C, cmd::Schemes> || std::is_same_v<C, cmd::SaveSchemes>) {
          return evt::Schemes{no};
        } else if constexpr (std::is_same_v<C, cmd::Catalogs>) {
          return evt::Catalogs{no, c.version};
        } else if constexpr (std::is_same_v<C, cmd::AddPack> || std::is_same_v<C, cmd::RemovePack>) {
          // Here the text itself marks the failure, since an empty optional would read as success.
          return evt::PackAdded{std::move(no.error())};
        } else if constexpr (std::is_same_v<C, cmd::SetSource>) {
          return evt::SourceSet{c.path, c.enabled, no};
        } else if constexpr (std::is_same_v<C, cmd::SwapSources>) {
          return evt::SourcesChanged{no};
        } else if constexpr (std::is_same_v<C, cmd::Names>) {
          return evt::Names{no};
        } else {
          static_assert(std::is_same_v<C, cmd::Thumbnail>);
          return evt::Thumbnail{no, c.file};
        }
      },
      command);
}

}  // namespace tervane_ui::features::game::plugins::studio_connection
