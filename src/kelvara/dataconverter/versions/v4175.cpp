// Data version 4175 (1.21.4): custom model data becomes a compound of value lists, and the
// equippable component names its model `asset_id`.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4175 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Rewrites two item components in both directions. update_components wraps a plain model number in
// a compound with a floats list, and revert_components takes the first number out again and
// reports what does not fit. Both also rename the model key of the equippable component.
constexpr std::int32_t kVersion = 4175;
constexpr std::string_view kModelData = "minecraft:custom_model_data";

void update_components(NbtMap& components, EncodedVersion, EncodedVersion) {
  // The rename comes first because the return below would skip it for items without a model
  // number.
  if (NbtMap* equippable = components.get_map_mut("minecraft:equippable")) equippable->rename_key("model", "asset_id");
  const auto number = components.get_f64(kModelData);
  if (!number) return;
  NbtMap model;
  // A stored 7 becomes a floats list holding 7.0. A value that is already a compound gives no
  // number and never gets here.
  model.set_list("floats", NbtValue::List{NbtValue(static_cast<float>(*number))});
  components.set_map(kModelData, std::move(model));
}

// The older form holds one number: the first float, when there is one.
void revert_components(NbtMap& components, EncodedVersion, EncodedVersion) {
  if (NbtMap* equippable = components.get_map_mut("minecraft:equippable")) equippable->rename_key("asset_id", "model");
  const NbtMap* model = components.get_map(kModelData);
  if (!model) return;
  const auto* floats = model->get_list("floats");
  std::optional<float> scalar;
  if (floats && !floats->empty()) {
    if (const auto* f = floats->front().get_if<float>())
      scalar = *f;
    else if (const auto* d = floats->front().get_if<double>())
      scalar = static_cast<float>(*d);
  }
  // A floats list of 3.0 and 4.0 restores 3.0 and reports the loss, as does any field beside
  // floats.
  if (!floats || floats->size() != 1 || model->size() != 1)
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false,
                      "custom_model_data object had extra/missing floats or fields; legacy format stores only one "
                      "scalar custom_model_data value");
  // scalar is a copy, so replacing the compound that floats points into does it no harm.
  if (scalar) components.set_generic(kModelData, *scalar);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.data_components.converters.push_back({at, update_components});
  r.data_components.reverse_converters.push_back({at, revert_components});
}

}  // namespace kelvara::dataconverter::versions::v4175
