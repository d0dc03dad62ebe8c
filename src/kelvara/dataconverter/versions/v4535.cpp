// Data version 4535: the copper golem's oxidation stage is a name instead of a number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4535 {

namespace {

// Translates the golem's weather_state between a number and a name, with the position in kStages
// as the link between them. Input that fits no stage falls back to the first one in both
// directions.
constexpr std::int32_t kVersion = 4535;
// The order is part of the data format: index 2 is "weathered", so entries must not be reordered.
constexpr std::array<std::string_view, 4> kStages = {"unaffected", "exposed", "weathered", "oxidized"};

}  // namespace

// Quotes text for the loss message, putting a backslash before quotes and backslashes.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void update_golem(types::NbtMap& golem, types::EncodedVersion, types::EncodedVersion) {
  const auto stage = golem.get_i64("weather_state");
  // The range is checked before the cast, since -1 would become a huge index. A missing number or
  // 7 gives "unaffected".
  const bool known = stage && *stage >= 0 && *stage < static_cast<std::int64_t>(kStages.size());
  golem.set_string("weather_state", std::string(known ? kStages[static_cast<std::size_t>(*stage)] : kStages[0]));
}

void revert_golem(types::NbtMap& golem, types::EncodedVersion, types::EncodedVersion) {
  // Stays 0 without a report when no name can be read; "oxidized" gives 3.
  std::int32_t number = 0;
  if (const auto name = golem.get_string("weather_state")) {
    bool found = false;
    for (std::size_t i = 0; i < kStages.size(); ++i) {
      if (*name != kStages[i]) continue;
      number = static_cast<std::int32_t>(i);
      found = true;
    }
    if (!found)
      loss::report_loss(
          kVersion, loss::LossKind::UnsupportedInTarget, false,
          fmt::format("unknown copper_golem weather_state {}; restoring legacy unaffected state", quoted(*name)));
  }
  golem.set_i32("weather_state", number);
}

}  // namespace kelvara::dataconverter::versions::v4535
