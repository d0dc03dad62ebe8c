// The output forwarder: turns the game's events into file writes and launch updates. Every
// line reaches the launch screen; the output file keeps them up to its cap. Until the game
// starts it remembers the last 50 lines, which an early exit reports.
//
//   auto forwarder = GameForwarder::recording(std::move(file));   // or std::nullopt
//   forwarder.forward_all(events, updates);   // until the exited event or a closed channel
//
// `forward_all` takes every event already queued at each wake-up and passes its updates on
// together; the file's buffer is written when it fills (64 KiB), when the game has printed
// nothing for `flush_pause`, and at the end. A game writes each line on its own, so a wake-up
// often finds only a few lines: writing after every wake-up cost a write for every few lines of
// a chatty game.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/launching/launcher/output.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_core/launching/process.hpp"
#include "tervane_runtime/channel.hpp"

namespace tervane_core::launching::launcher {

inline constexpr std::size_t recent_line_count = 50;
// How long buffered lines wait for more before they are written to the output file.
inline constexpr std::chrono::milliseconds flush_pause{100};

class GameForwarder {
 public:
  static GameForwarder recording(std::optional<OutputFile> file) { return GameForwarder(std::move(file)); }

  // Handles one event; the file is flushed when it is done.
  void forward(GameEvent event, tervane_runtime::Channel<LaunchUpdate>& updates);
  // Handles events until the exited event or until `events` is closed and drained; returns
  // true when the exited event was seen. `on_spawned`, when given, is called at the spawned
  // event (the launch's spawned notifier).
  bool forward_all(tervane_runtime::Channel<GameEvent>& events, tervane_runtime::Channel<LaunchUpdate>& updates,
                   const std::function<void()>& on_spawned = {});

  const std::optional<OutputFile>& file() const noexcept { return file_; }

 private:
  explicit GameForwarder(std::optional<OutputFile> file) : file_(std::move(file)) {}
  // True for the exited event.
  bool handle(GameEvent& event, std::vector<LaunchUpdate>& updates, const std::function<void()>& on_spawned = {});

  std::deque<std::string> recent_;
  std::optional<OutputFile> file_;
  bool started_ = false;
};

}  // namespace tervane_core::launching::launcher
