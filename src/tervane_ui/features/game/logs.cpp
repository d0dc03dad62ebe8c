/*
 * Runs log requests on the worker and brings each answer back through a finish handler. Reading
 * and analyzing share one path: the job copies its inputs, the handler takes the result, and the
 * page gets it only while its QPointer is still set. Saving asks for a path first and starts its
 * job only once one is chosen.
 */
#include "tervane_ui/features/game/logs.hpp"

#include <optional>
#include <type_traits>
#include <utility>

#include "tervane_ui/features/game/files.hpp"

namespace tervane_ui::features::game::logs {

std::string suggested_name(const GameLogSource& source) {
  return std::visit(
      []<class S>(const S& s) -> std::string {
        if constexpr (std::is_same_v<S, GameLogSource::Live>) {
          return "live-output.log";
        } else if constexpr (std::is_same_v<S, GameLogSource::Latest>) {
          return "latest.log";
        } else {
          // This branch takes any remaining alternative, so a new one without a `name` does not
          // compile until it gets its own case.
          return files::suggested_log_name(s.name);
        }
      },
      source.value);
}

void read(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
          const GameLogSource& source) {
  auto task = work.worker.spawn([reads = work.reads, id, source] { return reads->game_log(id, source); });
  task.when_finished([task, page, source]() mutable {
    auto answer = answer_of(task.take());
    if (page) page->log_arrived(source, std::move(answer));
  });
}

void analyze(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
             std::uint64_t serial, const std::string& text, bool crash) {
  auto task = work.worker.spawn([reads = work.reads, id, text, crash] { return reads->analyze(id, text, crash); });
  task.when_finished([task, page, serial]() mutable {
    auto answer = answer_of(task.take());
    // The serial goes back unchanged, so the page can match the answer to its request.
    if (page) page->log_analysis_arrived(serial, std::move(answer));
  });
}

void export_log(const GameWork& work, const std::string& id, const GameLogSource& source, const std::string& text) {
  auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
  const bool live = std::holds_alternative<GameLogSource::Live>(source.value);
  // Copied before the panel opens, so output arriving while the player picks a path is not in the
  // file. Other sources pass no text.
  std::optional<std::string> captured = live ? std::optional<std::string>(text) : std::nullopt;
  platform::pick_save_path(
      panels, files::save_folder(work), suggested_name(source),
      [worker = work.worker, reads = work.reads, id, source, captured](std::optional<std::filesystem::path> path) {
        if (!path) return;
        auto task = worker.spawn([reads, id, source, captured, path = *path] {
          return reads->export_game_log(id, source, path, captured);
        });
        task.when_finished([task, path = *path]() mutable {
          auto outcome = task.take();
          tervane_core::Result<void> written;
          if (!outcome) {
            // The job can fail to finish, or finish with an export error; `written` stays a
            // success only when neither happened.
            written = std::unexpected(runtime::from_join(outcome.error()));
          } else if (!*outcome) {
            written = std::unexpected((*outcome).error());
          }
          files::tell_export(written, path);
        });
      });
}

}  // namespace tervane_ui::features::game::logs
