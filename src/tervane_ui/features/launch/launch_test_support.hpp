// For the launch tests: a window layer that counts what it was asked, and launches a test plays
// step by step (each game's run forwards what the test sends and ends with the result it gives;
// readiness answers from a list the test fills, ready when it is empty).
//
//   FakeLaunches fake;
//   launch.use_core(fake.core({.hide = true, .foreground_on_exit = true}));
//   fake.line("a", "Setting user: Steve");
//   fake.end("a", GameExit{.code = 0, .started = true});
#pragma once

#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/features/launch/launch_actions.hpp"
#include "tervane_ui/platform/app_windows.hpp"

namespace tervane_ui::features::launch::testing {

using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_core::launching::GameExit;

class CountingWindows final : public platform::AppWindows {
 public:
  void hide() override { ++hidden; }
  void bring_to_front(QWidget* window) override { brought.push_back(window); }
  int hidden = 0;
  std::vector<QWidget*> brought;
};

// A launch the test plays step by step: each game's run forwards what the test sends and ends
// with the result the test gives.
struct Step {
  std::optional<LaunchUpdate> update;
  std::optional<Result<GameExit>> end;
};

class FakeLaunches {
 public:
  // Answers of the next readiness checks, first first.
  std::deque<Readiness> answers;

  tervane_runtime::Channel<Step>& script(const std::string& id) {
    std::lock_guard guard(mutex_);
    auto& made = scripts_[id];
    if (!made) made = std::make_shared<tervane_runtime::Channel<Step>>();
    return *made;
  }
  void line(const std::string& id, std::string text) {
    script(id).send({LaunchUpdate::line(tervane_core::launching::LogStream::Stdout, std::move(text)), std::nullopt});
  }
  void signal(const std::string& id, LaunchSignal signal) {
    script(id).send({LaunchUpdate::signal(std::move(signal)), std::nullopt});
  }
  void end(const std::string& id, Result<GameExit> result) { script(id).send({std::nullopt, std::move(result)}); }

  LaunchCore core(AfterLaunchWindow after) {
    return LaunchCore{
        .readiness = [this](const std::string&, bool java_check) {
          std::lock_guard guard(mutex_);
          checks.push_back(java_check);
          if (answers.empty()) return Readiness{Readiness::Ready{}};
          auto next = answers.front();
          answers.pop_front();
          return next;
        },
        .new_game_folder = [this](const std::string& id) {
          folders.push_back(id);
          return folder_result;
        },
        .after_launch = [after](const std::string&) { return after; },
        .run = [this](const std::string& id, std::optional<QuickPlay>, tervane_runtime::Channel<LaunchUpdate>& updates,
                      const tervane_transfer::CancellationToken&) -> Result<GameExit> {
          auto& steps = script(id);
          while (auto step = steps.recv()) {
            if (step->end) return std::move(*step->end);
            updates.send(std::move(*step->update));
          }
          return std::unexpected(ServiceError::cancelled());
        },
    };
  }

  std::size_t check_count() {
    std::lock_guard guard(mutex_);
    return checks.size();
  }

  std::vector<bool> checks;  // the Java-check flag of each readiness check
  std::vector<std::string> folders;
  Result<void> folder_result{};

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<tervane_runtime::Channel<Step>>> scripts_;
};

}  // namespace tervane_ui::features::launch::testing
