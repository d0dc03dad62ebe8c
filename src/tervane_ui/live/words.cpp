/*
 * Words messages at the moment they are asked for, so the same value follows a change of language.
 */
#include "tervane_ui/live/words.hpp"

#include <cstdint>
#include <limits>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::live {

std::string Words::text() const { return i18n::current_loader().format(id, args); }

i18n::fluent::Arg count_arg(std::uint64_t count) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The clamp comes before the cast, which could otherwise turn a huge count negative.
  return static_cast<std::int64_t>(count > largest ? largest : count);
}

}  // namespace tervane_ui::live
