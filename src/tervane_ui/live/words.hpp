// A message to show: its catalogue id with its arguments, kept apart from the text so the live
// view-models can be checked by what they mean and worded in whichever language is current.
//
//   Words{"time-minutes-ago", {{"count", std::int64_t{5}}}}.text()   // "5 minutes ago"
#pragma once

#include <string>

#include "tervane_ui/i18n/fluent.hpp"

namespace tervane_ui::live {

struct Words {
  std::string id;
  i18n::fluent::Args args;

  // The message in the current language.
  std::string text() const;
  bool operator==(const Words&) const = default;
};

// A count for a message argument: beyond the largest signed 64-bit number it saturates.
i18n::fluent::Arg count_arg(std::uint64_t count);

}  // namespace tervane_ui::live
