/*
 * Holds the single compiled copy of InstanceIntent's copy, move and destruction code.
 */
#include "tervane_ui/instance_detail/intent.hpp"

#include <type_traits>

namespace tervane_ui::instance_detail {

// A payload whose move could throw would end the program inside the noexcept moves below; this
// stops it at compile time.
static_assert(std::is_nothrow_move_constructible_v<intent::Variant> &&
              std::is_nothrow_move_assignable_v<intent::Variant>);

InstanceIntent::InstanceIntent(const InstanceIntent& other) = default;
InstanceIntent::InstanceIntent(InstanceIntent&& other) noexcept = default;
InstanceIntent& InstanceIntent::operator=(const InstanceIntent& other) = default;
InstanceIntent& InstanceIntent::operator=(InstanceIntent&& other) noexcept = default;
InstanceIntent::~InstanceIntent() = default;

}  // namespace tervane_ui::instance_detail
