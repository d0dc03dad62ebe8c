// The program's shutdown step for the schematic preview threads, without the worker's types.
#pragma once

namespace tervane_ui::model_view::worker {

// Closes every preview worker still open and joins every preview thread; for the program's
// shutdown and tests, on a thread that may wait for a frame in progress.
void join_preview_workers();

}  // namespace tervane_ui::model_view::worker
