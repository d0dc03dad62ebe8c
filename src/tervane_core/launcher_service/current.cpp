/*
 * Keeps the stored current game pointing at an existing record, choosing the best-ranked one when
 * it does not. The shared variant works on a copy of the records and asks the context hub first,
 * so the usual case needs no settings lock.
 */
#include "tervane_core/launcher_service/current.hpp"

#include <algorithm>
#include <vector>

#include "tervane_core/instances/access.hpp"

namespace tervane_core::launcher_service {

using tervane_core::settings::SettingsResult;
using tervane_core::settings::SettingsStore;
using tervane_core::settings::SharedSettings;
namespace {

using instances::InstanceRecord;

// Whether `a` ranks above `b`: played before never played, later play, later creation,
// then the smaller id.
bool ranks_above(const InstanceRecord& a, const InstanceRecord& b) {
  if (a.last_played != b.last_played) {
    // Exactly one of the two was played here, since equal values were ruled out above.
    if (!a.last_played || !b.last_played) return a.last_played.has_value();
    return *a.last_played > *b.last_played;
  }
  if (a.created_at != b.created_at) return a.created_at > b.created_at;
  return a.id < b.id;
}

bool has_record(std::span<const InstanceRecord> records, const std::optional<std::string>& id) {
  return id && std::any_of(records.begin(), records.end(), [&](const InstanceRecord& r) { return r.id == *id; });
}

}  // namespace

const InstanceRecord* best_current(std::span<const InstanceRecord> records) {
  const InstanceRecord* best = nullptr;
  for (const auto& record : records) {
    // The result points into the caller's records and is valid only as long as they are.
    if (!best || ranks_above(record, *best)) best = &record;
  }
  return best;
}

SettingsResult<> settle_current_in(std::span<const InstanceRecord> records, SettingsStore& store) {
  const auto& current = store.settings().current_instance;
  // Checked against the store even after the hub's check, so a valid choice saved in between is
  // not overwritten.
  if (has_record(records, current)) return {};
  const auto* best = best_current(records);
  // With no records, a stale id is cleared, and an already empty setting is not saved again.
  if (!best) return current ? store.set_current_instance(std::nullopt) : SettingsResult<>{};
  return store.set_current_instance(best->id);
}

void settle_current(instances::Instances& library, SharedSettings& settings, const context::ContextHub& hub) {
  std::vector<InstanceRecord> records;
  {
    // The inner block ends this lock before the settings lock is taken, so the two are never held
    // together here.
    auto store = library.lock();
    auto all = store->instances();
    records.assign(all.begin(), all.end());
  }
  if (has_record(records, hub.get().current_instance)) return;
  auto store = settings.lock();
  // Settlement never fails its caller; the next settlement repairs what this one could not save.
  (void)settle_current_in(records, *store);
}

}  // namespace tervane_core::launcher_service
