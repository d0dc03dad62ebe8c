// Data version 1475 (1.13): flowing water and lava are water and lava. Going back every water and
// lava block becomes the flowing one, which may not be what it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1475 {

namespace {

constexpr std::int32_t kVersion = 1475;

std::optional<std::string> merge_flowing(std::string_view name) {
  if (name == "minecraft:flowing_water") return "minecraft:water";
  if (name == "minecraft:flowing_lava") return "minecraft:lava";
  return std::nullopt;
}

std::optional<std::string> back_to_flowing(std::string_view name) {
  if (name != "minecraft:water" && name != "minecraft:lava") return std::nullopt;
  const std::string_view fluid = name.substr(std::string_view("minecraft:").size());
  loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                    fmt::format("{} may have been legacy {} or flowing_{}; restoring flowing_{}", name, fluid, fluid,
                                fluid));
  return fmt::format("minecraft:flowing_{}", fluid);
}

}  // namespace

void register_version(types::Registry& r) {
  helpers::register_block_rename(r, kVersion,
                                 helpers::RenameSpec(types::make_renamer(merge_flowing), types::make_renamer(back_to_flowing)));
}

}  // namespace kelvara::dataconverter::versions::v1475
