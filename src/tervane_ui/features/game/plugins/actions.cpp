/*
 * Runs a plugin's action on the worker, then carries out the effects it returns one at a time, in
 * order. run_plugin_action creates a shared State and its finish handler stores the effects and
 * calls step, which goes on until finish runs the waiters. A save holds the run until its panel
 * and its write are over. An action that fails shows an error and goes straight to finish, so
 * waiters run either way.
 */
#include "tervane_ui/features/game/plugins/actions.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "tervane_io/publish.hpp"
#include "tervane_ui/features/game/plugins/requests.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"

namespace tervane_ui::features::game::plugins {

namespace {

using tervane_core::plugins::tabs::PluginEffect;

}  // namespace

// The toast is dropped when its owner is gone. A studio shows it in its own view instead of the
// shared list.
void ToastSink::toast(toast::Toast toast) const {
  if (const auto* game = std::get_if<Game>(&owner)) {
    if (game->page) toast::post(std::move(toast));
  } else if (const auto* studio = std::get_if<Studio>(&owner)) {
    if (studio->view) studio->view->post_toast(std::move(toast));
  }
}

// The run of one action: its effects, the next one to carry out, and who waits for the end.
struct ActionTask::State : std::enable_shared_from_this<ActionTask::State> {
  GameWork work;
  ToastSink sink;
  std::vector<PluginEffect> effects;
  // Index of the next effect; the run is over once it reaches the size of `effects`.
  std::size_t next = 0;
  bool done = false;
  std::vector<std::function<void()>> waiters;

  void finish() {
    // Set before the waiters run, so a when_finished call made from inside one runs at once. The
    // exchange empties the list first, so each waiter runs once.
    done = true;
    for (auto& waiter : std::exchange(waiters, {})) waiter();
  }

  // Carries out the next effect, and after it the one after, until none is left.
  void step() {
    if (next >= effects.size()) {
      finish();
      return;
    }
    // Moves on before the effect is carried out, so the step called after it takes the following
    // one.
    PluginEffect& effect = effects[next++];
    if (auto* notice = std::get_if<PluginEffect::Notice>(&effect.value)) {
      sink.toast(toast::Toast::success(std::move(notice->text)));
      step();
    } else if (const auto* reveal = std::get_if<PluginEffect::Reveal>(&effect.value)) {
      if (work.reveal) work.reveal(reveal->path);
      step();
    } else if (auto* save = std::get_if<PluginEffect::Save>(&effect.value)) {
      // No step here: save calls it itself once the panel was dismissed or the write has ended.
      this->save(save->name, std::move(save->bytes));
    }
  }

  void save(const std::string& name, std::vector<std::uint8_t> bytes) {
    auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
    platform::pick_save_path(
        panels, save_start(work), name,
        [self = shared_from_this(), bytes = std::move(bytes)](std::optional<std::filesystem::path> path) mutable {
          if (!path) {
            // Dismissing the panel skips this save without a toast, and the remaining effects
            // still run.
            self->step();
            return;
          }
          auto task = self->work.worker.spawn([path = *path, bytes = std::move(bytes)] { return write_whole(path, bytes); });
          task.when_finished([self, task, path = *path]() mutable {
            auto outcome = task.take();
            if (!outcome) {
              self->sink.toast(toast::Toast::error(i18n::said("instance-save-failed"))
                                   .technical(runtime::from_join(outcome.error()).message()));
            } else if (!*outcome) {
              self->sink.toast(toast::Toast::error(i18n::said("instance-save-failed")).technical(outcome->error()));
            } else {
              self->sink.toast(toast::Toast::success(
                  i18n::current_loader().format("instance-saved-to", {{"path", path.string()}})));
            }
            // Reached after a failed write too, so one failure does not stop the later effects.
            self->step();
          });
        });
  }
};

bool ActionTask::finished() const { return state_->done; }

void ActionTask::when_finished(std::function<void()> fn) const {
  if (state_->done) {
    fn();
    return;
  }
  state_->waiters.push_back(std::move(fn));
}

std::filesystem::path save_start(const GameWork& work) { return platform::save_panel_folder(work.env, work.data_root); }

// Writes to a temporary file beside the target and then publishes it under `path`. Returns the
// error's message on failure.
std::expected<void, std::string> write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  {
    auto made = tervane_io::create_temporary_sibling(path);
    if (!made) return std::unexpected(made.error().message());
    temporary = made->path;
  }
  auto written = tervane_io::write_and_publish(path, bytes, temporary, tervane_io::durable);
  if (!written) {
    std::error_code ignored;
    // Removes the leftover file. An error here is ignored so that the caller gets the reason the
    // write failed.
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(written.error().message());
  }
  return {};
}

ActionTask run_plugin_action(const GameWork& work, const std::string& id, const std::string& plugin,
                             const std::string& action, ToastSink sink) {
  auto state = std::make_shared<ActionTask::State>();
  state->work = work;
  state->sink = std::move(sink);
  auto task = work.worker.spawn([reads = work.reads, id, plugin, action] { return reads->plugin_action(id, plugin, action); });
  task.when_finished([task, state]() mutable {
    auto outcome = task.take();
    if (!outcome) {
      state->sink.toast(toast::Toast::error(i18n::said("instance-plugin-action-failed"))
                            .technical(runtime::from_join(outcome.error()).message()));
    } else if (!*outcome) {
      state->sink.toast(
          toast::Toast::error(i18n::said("instance-plugin-action-failed")).technical(outcome->error().message()));
    } else if (!**outcome) {
      state->sink.toast(toast::Toast::error(i18n::said("instance-plugin-unavailable")));
    } else {
      // Three layers are opened: the job finished, the core call succeeded, and the plugin was
      // available. An empty effect list is fine: step then finishes at once.
      state->effects = std::move(***outcome);
      state->step();
      // step reaches finish on its own, perhaps much later. Falling through would end the run
      // while a save is still open.
      return;
    }
    state->finish();
  });
  return ActionTask(std::move(state));
}

void plugin_action(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   const std::string& plugin, const std::string& action, const QPointer<QWidget>& window) {
  const ActionTask run = run_plugin_action(work, id, plugin, action, ToastSink{ToastSink::Game{page}});
  // The plugin's view is asked for after a failed action as well. `run` may go out of scope,
  // because the job's handler holds the State.
  run.when_finished([work, id, page, plugin, window] { plugin_view(work, id, page, plugin, window); });
}

}  // namespace tervane_ui::features::game::plugins
