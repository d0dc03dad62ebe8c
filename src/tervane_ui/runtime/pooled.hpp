// Short work for Qt's global thread pool (pictures, shadows, encodings), from any thread.
//
//   runtime::start_pooled([picture] { decode(picture); });
#pragma once

#include <functional>

namespace tervane_ui::runtime {

void start_pooled(std::function<void()> work);

// Makes up to `count` of the pool's threads now, while the caller waits on something else: work
// started later finds them idle instead of each start making a thread. Returns at once.
void start_pool_threads(int count);

}  // namespace tervane_ui::runtime
