// Data version 1904 (1.14): tame ocelots of a cat type become cats of their own; a wild ocelot
// that had an owner trusts players instead.
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1904 {

namespace {

// Splits ocelots by CatType: 1 to 3 become cats, while 0 or a missing type stays an ocelot,
// trusting if it had an owner. CatType stays on the cat, which lets revert_cat restore the ocelot
// without guessing.
constexpr std::int32_t kVersion = 1904;

bool non_empty_text(const types::NbtMap& data, std::string_view key) {
  auto text = data.get_string(key);
  return text && !text->empty();
}

}  // namespace

void split_cat(types::NbtMap& ocelot, types::EncodedVersion, types::EncodedVersion) {
  const auto type = ocelot.get_i32("CatType");
  if (type && *type != 0) {
    // Types outside 1 to 3, such as 7, leave the ocelot wholly unchanged, with no Trusting either.
    if (*type < 1 || *type > 3) return;
    ocelot.set_string("id", "minecraft:cat");
    auto owner = ocelot.get_string("OwnerUUID");
    // A cat gets an OwnerUUID in any case, empty when the ocelot had none.
    ocelot.set_string("OwnerUUID", owner ? std::string(*owner) : std::string());
    return;
  }
  if (non_empty_text(ocelot, "Owner") || non_empty_text(ocelot, "OwnerUUID")) ocelot.set_bool("Trusting", true);
}

void revert_cat(types::NbtMap& cat, types::EncodedVersion, types::EncodedVersion) {
  cat.set_string("id", "minecraft:ocelot");
  const auto type = cat.get_i32("CatType");
  if (type && *type >= 1 && *type <= 3) return;
  // Falls back to 1 and not 0, because 0 would mark a wild ocelot.
  cat.set_i32("CatType", 1);
  if (type)
    loss::report_loss(kVersion, loss::LossKind::EntityMergeAmbiguous, true,
                      fmt::format("minecraft:cat CatType={} is not a V1904 ocelot split value; defaulting to 1", *type));
  else
    loss::report_loss(kVersion, loss::LossKind::EntityMergeAmbiguous, true,
                      "minecraft:cat missing CatType; original ocelot CatType 1..3 is unrecoverable, defaulting to 1");
}

// The owner tags, if present, are not touched.
void revert_ocelot(types::NbtMap& ocelot, types::EncodedVersion, types::EncodedVersion) {
  ocelot.remove("Trusting");
  ocelot.set_i32("CatType", 0);
}

}  // namespace kelvara::dataconverter::versions::v1904
