// The studio view's back end: the other end of its command and event channels. One loop job per
// connection waits for commands and starts a job of its own for each, so a slow command (a
// download, a picture) never holds up the rest; each job does its work through the launcher
// service and answers with exactly one event, in the order the jobs finish. When the view lets
// go of its command sender the loop cancels every job still running and ends; a cancelled job
// sends nothing, but work it had handed to the core (a write under the game's lease) runs to
// its end.
//
//   auto connection = studio_connection::connect(worker, game_id, "tervane.litematica", "schematics");
//   view.connect(std::move(connection));
#pragma once

#include <functional>
#include <string>

#include "tervane_core/error.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"

namespace tervane_ui::features::game::plugins::studio_connection {

using schematic_studio::Command;
using schematic_studio::Connection;
using schematic_studio::Event;
using schematic_studio::WriteFailure;

struct Options {
  // Draws a thumbnail; the studio's GPU renderer when empty.
  tervane_core::worlds::RenderThumbnail render;
  // Runs on a command's job between its work and its answer (tests hold a job there).
  std::function<void(const Command&)> after_work;
};

// Starts the loop on the worker's pool for one game, plug-in and studio folder.
Connection connect(const runtime::Worker& worker, std::string game, std::string plugin, std::string folder,
                   Options options = {});

// How a write or a removal failed: `Blocked` while another operation holds the game's lease,
// `Conflict` when the file changed since it was read, `Failed` with the sentence otherwise.
WriteFailure failure(const tervane_core::ServiceError& error);

// The answer to `command` when its job failed as a job, with `text` as its failure.
Event failed(const Command& command, std::string text);

}  // namespace tervane_ui::features::game::plugins::studio_connection
