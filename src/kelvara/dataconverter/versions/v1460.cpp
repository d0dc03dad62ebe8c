// Data version 1460 (1.13): painting motives become namespaced lower-case ids.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "tervane_text/unicode_case.hpp"

namespace kelvara::dataconverter::versions::v1460 {

namespace {

// Lower-cases a painting's motive, splits the three names that ran together and adds the
// namespace; the way back strips the namespace and joins those names again. Both directions share
// kRunTogether, read from opposite sides, and leave a painting without a motive alone.
constexpr std::int32_t kVersion = 1460;
constexpr std::string_view kNamespace = "minecraft:";

// The motives whose words ran together before they became ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRunTogether = {{
    {"skullandroses", "skull_and_roses"},
    {"burningskull", "burning_skull"},
    {"donkeykong", "donkey_kong"},
}};

}  // namespace

void update_painting(types::NbtMap& painting, types::EncodedVersion, types::EncodedVersion) {
  auto motive = painting.get_string("Motive");
  if (!motive) return;
  // Lower-casing comes first because the table's keys are lower case: BurningSkull becomes
  // burningskull, then burning_skull.
  std::string lowered = tervane_text::unicode_lower(*motive);
  for (const auto& [joined, id] : kRunTogether)
    if (lowered == joined) lowered = std::string(id);
  painting.set_string("Motive", helpers::correct_namespace(lowered));
}

void revert_painting(types::NbtMap& painting, types::EncodedVersion, types::EncodedVersion) {
  auto motive = painting.get_string("Motive");
  if (!motive) return;
  // The copy keeps the old value for the comparison below, so an unchanged motive is not written
  // again.
  const std::string stored(*motive);
  std::string text = stored.starts_with(kNamespace) ? stored.substr(kNamespace.size()) : stored;
  for (const auto& [joined, id] : kRunTogether)
    if (text == id) text = std::string(joined);
  if (text != stored) painting.set_string("Motive", text);
  // Reported for any painting with a motive, even an unchanged one, since the lost capitals never
  // show in the stored text.
  loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                    "painting Motive was lowercased by V1460; original CamelCase casing cannot be recovered");
}

}  // namespace kelvara::dataconverter::versions::v1460
