#include "tervane_ui/live/intent.hpp"

#include <type_traits>

namespace tervane_ui::live {

static_assert(std::is_nothrow_move_constructible_v<LiveIntentValue> &&
              std::is_nothrow_move_assignable_v<LiveIntentValue>);

LiveIntent::LiveIntent(const LiveIntent& other) = default;
LiveIntent::LiveIntent(LiveIntent&& other) noexcept = default;
LiveIntent& LiveIntent::operator=(const LiveIntent& other) = default;
LiveIntent& LiveIntent::operator=(LiveIntent&& other) noexcept = default;
LiveIntent::~LiveIntent() = default;

}  // namespace tervane_ui::live
