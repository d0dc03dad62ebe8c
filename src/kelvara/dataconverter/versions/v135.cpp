// Data version 135 (1.9): a vehicle lists its passengers, instead of every rider naming the entity
// it rides. The entity at the top is now the bottom-most vehicle.
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v135 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Turns a chain of entities nested under "Riding" inside out into nested "Passengers" lists, and
// rebuilds the chain on the way down. Both converters replace the entity they are given, since the
// outermost compound changes from top rider to bottom vehicle or back. The walker then carries
// conversion into the passengers and the equipment.
constexpr std::int32_t kVersion = 135;

void riders_to_passengers(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (!entity.get_map("Riding")) return;
  NbtMap current = std::move(entity);
  // Each round lifts the vehicle out of current and puts current into its list. A riding B riding
  // C first gives B holding A, then C holding B, and C ends as the entity.
  while (true) {
    auto riding = current.remove("Riding");
    NbtMap* vehicle = riding ? riding->as_map() : nullptr;
    if (!vehicle) break;
    NbtMap next = std::move(*vehicle);
    NbtValue::List passengers;
    passengers.emplace_back(std::move(current));
    next.set_list("Passengers", std::move(passengers));
    current = std::move(next);
  }
  entity = std::move(current);
}

void passengers_to_riders(NbtMap& entity, EncodedVersion, EncodedVersion) {
  const auto* list = entity.get_list("Passengers");
  if (!list || list->empty()) return;
  NbtMap vehicle = std::move(entity);
  entity = NbtMap{};
  // The list was found above, so the removal yields a value to dereference.
  NbtValue::List passengers = std::move(*vehicle.remove("Passengers")->get_if<NbtValue::List>());
  if (passengers.size() >= 2)
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      "multiple Passengers cannot be represented by the legacy single-rider Riding chain; extra "
                      "riders dropped");
  NbtMap* first = passengers.front().as_map();
  if (!first) {
    // A first passenger that is no compound cannot become the outer entity, so the vehicle gets
    // its list back.
    vehicle.set_list("Passengers", std::move(passengers));
    entity = std::move(vehicle);
    return;
  }
  NbtMap rider = std::move(*first);
  // The first passenger may already head a chain. If A rides B, vehicle C must go under B, not
  // replace it under A.
  NbtMap* last = &rider;
  while (NbtMap* next = last->get_map_mut("Riding")) last = next;
  last->set_map("Riding", std::move(vehicle));
  entity = std::move(rider);
}

void entity_walker(const Registry& r, NbtMap& entity, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.entity, entity, "Passengers", from, to);
  r.entity_equipment.convert(r, entity, from, to);
}

}  // namespace

void register_version(Registry& r) {
  r.entity.converters.push_back({types::encode(kVersion, 0), riders_to_passengers});
  r.entity.reverse_converters.push_back({types::encode(kVersion, 0), passengers_to_riders});
  r.entity.add_structure_walker(kVersion, 0, types::make_walker(entity_walker));
  // The vehicles come up from under "Riding": they must reach 134 as riders first.
  r.entity.add_breakpoint(kVersion, 0);
}

}  // namespace kelvara::dataconverter::versions::v135
