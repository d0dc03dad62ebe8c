/*
 * Runs update checks on one thread that otherwise waits for a command or the next tick. A check
 * goes through `refresh`, which calls `check`, `fetch` and the install function in turn and
 * publishes a status before each. `automatic_`, `next_`, `ready_` and `shown_` are used by that
 * thread alone and have no lock; other threads reach the loop through `send` and the destructor.
 * `start` connects the events to the UI thread, and `apply` turns a restart request into an
 * `Install` command.
 */
#include "tervane_app/live/update.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "tervane_app/live/wiring.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_app/relaunch.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::live::update {
namespace {

using tervane_ui::live::UpdateStatus;
using Kind = tervane_ui::live::UpdateStatus::Kind;

UpdateStatus status(Kind kind, std::string text = {}) {
  UpdateStatus made;
  made.kind = kind;
  made.text = std::move(text);
  return made;
}

}  // namespace

// The restriction is converted by its number, so the updater's enum and the UI's enum must keep
// the same values in the same order.
tervane_ui::live::UpdateStatus restricted(tervane_updater::UpdateRestriction restriction) {
  return {.kind = Kind::Restricted,
          .text = {},
          .restriction = static_cast<tervane_ui::live::UpdateRestriction>(restriction)};
}

Loop::Loop(LoopOptions options) : options_(std::move(options)) {
  if (!options_.now) options_.now = [] { return std::chrono::steady_clock::now(); };
  if (!options_.install) {
    options_.install = [client = options_.client](const std::filesystem::path& package) {
      return client->install(package);
    };
  }
  // Started last, because `run` uses the clock and the install function filled in above.
  thread_ = std::jthread([this] { run(); });
}

// The body only signals: the closed channel ends the wait and the token ends a transfer. The join
// comes afterwards, when `thread_` is destroyed. As the last member it goes first, while the
// channel, the token and the options still exist.
Loop::~Loop() {
  commands_.close();
  stopping_.cancel();
}

bool Loop::send(UpdateCommand command) { return commands_.send(command); }

void Loop::publish(UpdateEvent event) {
  // A restart is not a status and leaves `shown_` as it was.
  if (const auto* shown = std::get_if<UpdateStatus>(&event)) shown_ = *shown;
  if (options_.publish) options_.publish(std::move(event));
}

void Loop::run() {
  const auto& restriction = options_.client->restriction();
  if (restriction) {
    publish(restricted(*restriction));
  } else {
    automatic_ = options_.auto_update;
    if (automatic_) ready_ = refresh(std::move(ready_), false);
  }
  next_ = options_.now() + options_.period;
  while (!commands_.is_closed()) {
    auto wait = options_.slice;
    if (automatic_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - options_.now());
      // An overdue tick gives a negative rest, which becomes 0 and is taken at once. With 20
      // minutes left and a slice of one hour the wait is 20 minutes; with a slice of 5 ms the
      // clock is read again after 5 ms.
      wait = std::clamp(left, std::chrono::milliseconds(0), options_.slice);
    }
    auto command = commands_.recv_for(wait);
    if (commands_.is_closed()) break;  // at once, also with a command waiting
    if (command) {
      handle(*command);
    } else if (options_.now() >= next_) {
      // The tick: missed hours are not made up, and a tick while off is taken without action.
      next_ = options_.now() + options_.period;
      if (automatic_) ready_ = refresh(std::move(ready_), false);
    }
  }
}

void Loop::handle(UpdateCommand command) {
  const auto& restriction = options_.client->restriction();
  switch (command) {
    case UpdateCommand::AutomaticOff: automatic_ = false; return;
    case UpdateCommand::AutomaticOn:
      // On a restricted installation the switch stays off, and no status is published for it.
      automatic_ = !restriction;
      if (automatic_) {
        next_ = options_.now() + options_.period;  // checked now, so the next one in an hour
        ready_ = refresh(std::move(ready_), false);
      }
      return;
    case UpdateCommand::CheckNow:
      if (restriction) {
        publish(restricted(*restriction));
      } else {
        // A check asked for by the user leaves `next_` alone, so the hourly tick keeps its time.
        ready_ = refresh(std::move(ready_), true);
      }
      return;
    // Without a held update this publishes nothing. The update stays in `ready_` afterwards, so a
    // repeated command publishes the restart again.
    case UpdateCommand::Install:
      // A held update is always installed already: only the restart is left.
      if (ready_) publish(ready_->relaunch);
      return;
  }
}

// Three outcomes: an error, a newer release, or an empty optional when there is nothing newer. The
// restriction and the target are tested first, so neither of those errors costs a request.
std::expected<std::optional<tervane_updater::UpdateRelease>, tervane_updater::UpdateError> Loop::check() const {
  using tervane_updater::UpdateError;
  const auto& client = *options_.client;
  if (const auto& restriction = client.restriction()) return std::unexpected(UpdateError::unavailable(*restriction));
  if (!options_.target) {
    return std::unexpected(UpdateError::not_available_for(tervane_updater::AssetTarget::platform()));
  }
  // A quit ends the check at once: the loop's end waits for it.
  auto list = client.with_fallback(stopping_);
  if (!list) return std::unexpected(list.error());
  auto release = tervane_updater::find_asset(*list, *options_.target);
  if (!release) return std::unexpected(release.error());
  // Strictly newer: with 0.2.4 running, 0.3.0 is returned, while 0.2.4 or an older version gives
  // the empty result.
  if (release->version > client.version()) return std::move(*release);
  return std::nullopt;
}

std::expected<std::filesystem::path, tervane_updater::UpdateError> Loop::fetch(
    const tervane_updater::UpdateRelease& release) const {
  using tervane_updater::UpdateError;
  const auto& client = *options_.client;
  std::error_code error;
  // A folder that exists already is no error, so this can run before every download.
  std::filesystem::create_directories(client.updates_folder(), error);
  if (error) return std::unexpected(UpdateError::file(error.message()));
  const auto destination = client.updates_folder() / release.asset;
  auto made =
      tervane_transfer::TransferRequest::create("update:" + release.asset, client.download(release), destination);
  if (!made) return std::unexpected(UpdateError::from_transfer(made.error()));
  // The digest comes from the release entry, so the transfer is held to the package which that
  // entry names.
  auto request = std::move(*made).expect_sha256(release.sha256);
  if (!request) return std::unexpected(UpdateError::from_transfer(request.error()));
  auto moved = client.engine().transfer(std::move(*request), stopping_);
  if (!moved) return std::unexpected(UpdateError::from_transfer(moved.error()));
  return destination;
}

void Loop::report_failure(const tervane_updater::UpdateError& error, bool visible) {
  if (visible) {
    publish(status(Kind::Failed, error.message()));
    return;
  }
  logging::logger("tervanex::live::update")->warn("automatic update check failed: {}", error.message());
}

// Takes the held update by value and returns the one to hold next. Callers move `ready_` in and
// assign the result back, so every early return has to hand `held` back or a finished update would
// be forgotten.
std::optional<Loop::Ready> Loop::refresh(std::optional<Ready> held, bool visible) {
  const UpdateStatus before = shown_;
  publish(status(Kind::Checking));
  // Chooses the status that remains after a check without a new package. With 0.3.0 held, a failed
  // visible check publishes Checking, Failed and then UpdateReady 0.3.0, so the restart stays on
  // offer.
  auto settle = [&](std::optional<Ready> kept) {
    if (kept) {
      publish(status(Kind::UpdateReady, kept->version));
    } else if (shown_.kind != Kind::Failed && shown_.kind != Kind::UpToDate) {
      // An automatic check that failed silently must not leave "checking" (or a download) shown.
      publish(before);
    }
    return kept;
  };
  auto found = check();
  if (!found) {
    report_failure(found.error(), visible);
    return settle(std::move(held));
  }
  // `found` holds a value here, so this only removes the outer layer; the inner optional still
  // says whether there is a newer release.
  const std::optional<tervane_updater::UpdateRelease> newest = std::move(found).value_or(std::nullopt);
  if (!newest) {
    publish(status(Kind::UpToDate));
    return settle(std::move(held));
  }
  const auto& release = *newest;
  std::string version = release.version.text();
  // The same version is already installed and waits for its restart, so it is neither fetched nor
  // installed again.
  if (held && held->version == version) {
    publish(status(Kind::UpdateReady, version));
    return held;
  }
  publish(status(Kind::Downloading, version));
  auto package = fetch(release);
  if (!package) {
    report_failure(package.error(), visible);
    return settle(std::move(held));
  }
  publish(status(Kind::Installing, version));
  auto installed = options_.install(*package);
  if (!installed) {
    report_failure(installed.error(), visible);
    return settle(std::move(held));
  }
  publish(status(Kind::UpdateReady, version));
  // Only now is an earlier held update replaced; a failure in any step above keeps it.
  return Ready{.version = std::move(version), .package = std::move(*package), .relaunch = std::move(*installed)};
}

void start(const wiring::Wiring& wiring, LoopOptions options) {
  if (!wiring.state) return;
  wiring.state->updates.reset();  // the earlier loop ends before the new one starts
  if (wiring.worker.service) options.auto_update = wiring.worker.service->settings()->snapshot().auto_update;
  QPointer<tervane_ui::shell::LauncherShell> shell = wiring.shell;
  std::function<void()> quit = wiring.quit;
  // Replaces any `publish` function the caller passed in.
  options.publish = [shell, quit](UpdateEvent event) {
    // The call runs on the UI thread, in order; a shell that has gone drops it.
    tervane_ui::runtime::post_to_ui([shell, quit, event = std::move(event)] {
      if (const auto* relaunch = std::get_if<tervane_updater::Relaunch>(&event)) {
        // The bundle is noted before quitting. Without a bundle the program just quits.
        if (relaunch->bundle) relaunch::request(*relaunch->bundle);
        if (quit) quit();
        return;
      }
      if (shell) shell->set_update_status(std::get<tervane_ui::live::UpdateStatus>(event));
    });
  };
  wiring.state->updates = std::make_shared<Loop>(std::move(options));
}

void apply(const wiring::Wiring& wiring) {
  // A request made while a game has a slot is dropped, not kept for later.
  if (wiring.shell && !wiring.shell->launch().games().empty()) return;
  if (wiring.state && wiring.state->updates) wiring.state->updates->send(UpdateCommand::Install);
}

}  // namespace tervane_app::live::update
