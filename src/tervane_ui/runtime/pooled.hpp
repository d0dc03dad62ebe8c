// Short work for Qt's global thread pool (pictures, shadows, encodings), from any thread.
//
//   runtime::start_pooled([picture] { decode(picture); });
#pragma once

#include <functional>

namespace tervane_ui::runtime {

void start_pooled(std::function<void()> work);

}  // namespace tervane_ui::runtime
