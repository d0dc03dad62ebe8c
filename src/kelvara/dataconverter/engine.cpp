/*
 * Upgrades or downgrades compounds and single values by running the callbacks registered between
 * two encoded versions. For a data type, `convert` cuts the span at the type's breakpoints and
 * hands the pieces to `convert_piece`, which selects converters by version and takes hooks and
 * walkers from the newest list not above a given version. The converter lists are plain vectors
 * and must go through `finalize` before a conversion, because the loops stop at the first version
 * beyond the span. The direction comes from the thread's loss context; in reverse, `from` is the
 * newer end.
 */
#include "kelvara/dataconverter/engine.hpp"

#include <algorithm>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"

namespace kelvara::dataconverter::engine {

namespace {

using types::encode;

// The list of the greatest key not above `at`; lists below it are not merged in.
template <class T>
const std::vector<T>* floor_list(const std::map<EncodedVersion, std::vector<T>>& map, EncodedVersion at) {
  // With lists at 700 and 705, a lookup at 704 gives the list of 700 and a lookup at 699 gives
  // null, so callers must test the result.
  auto it = map.upper_bound(at);
  if (it == map.begin()) return nullptr;
  return &std::prev(it)->second;
}

template <class Fn, class... Args>
void run_pre(const std::vector<Fn>* hooks, Args&... args) {
  if (!hooks) return;
  for (const auto& hook : *hooks)
    if (hook.pre) hook.pre(args...);
}

template <class Fn, class... Args>
void run_post_reversed(const std::vector<Fn>* hooks, Args&... args) {
  if (!hooks) return;
  for (auto it = hooks->rbegin(); it != hooks->rend(); ++it)
    if (it->post) it->post(args...);
}

void run_walkers(const DataType& type, const Registry& registry, NbtMap& data, EncodedVersion at, EncodedVersion from,
                 EncodedVersion to) {
  if (const auto* list = floor_list(type.structure_walkers, at))
    for (const auto& walker : *list) (*walker)(registry, data, from, to);
  if (type.walkers.empty()) return;
  // The id is read after the structure walkers have run, so an id they change decides which list
  // is used here.
  auto id = data.get_string("id");
  if (!id) return;
  auto entry = type.walkers.find(*id);
  if (entry == type.walkers.end()) return;
  // Walkers may change the compound, so the list is chosen before any of them runs.
  if (const auto* list = floor_list(entry->second, at))
    for (const auto& walker : *list) (*walker)(registry, data, from, to);
}

template <class C>
void stable_sort_by_version(std::vector<C>& list) {
  std::ranges::stable_sort(list, {}, &C::version);
}

}  // namespace

ConverterFn filter_by_key(std::string_view key, std::string_view value, ConverterFn fn) {
  // The closure owns copies of both texts, since the views passed in may end long before the
  // converter runs.
  return [key = std::string(key), value = std::string(value), fn = std::move(fn)](NbtMap& data, EncodedVersion from,
                                                                                  EncodedVersion to) {
    auto found = data.get_string(key);
    if (found && *found == value) fn(data, from, to);
  };
}

void DataType::add_converter_for_id(std::string_view id, std::int32_t version, std::int32_t step, ConverterFn fn) {
  converters.push_back({encode(version, static_cast<std::uint32_t>(step)), filter_by_key("id", id, std::move(fn))});
}

void DataType::add_reverse_converter_for_id(std::string_view id, std::int32_t version, std::int32_t step,
                                            ConverterFn fn) {
  reverse_converters.push_back(
      {encode(version, static_cast<std::uint32_t>(step)), filter_by_key("id", id, std::move(fn))});
}

// Walkers added at the same version and id run in registration order. The ordered map keeps the
// versions sorted, so walkers do not depend on `finalize`.
void DataType::add_walker(std::int32_t version, std::int32_t step, std::string_view id, Walker walker) {
  auto it = walkers.find(id);
  if (it == walkers.end()) it = walkers.emplace(std::string(id), std::map<EncodedVersion, std::vector<Walker>>{}).first;
  it->second[encode(version, static_cast<std::uint32_t>(step))].push_back(std::move(walker));
}

void DataType::add_structure_walker(std::int32_t version, std::int32_t step, Walker walker) {
  structure_walkers[encode(version, static_cast<std::uint32_t>(step))].push_back(std::move(walker));
}

// Copies what is registered at the time of the call, so the source's walkers must be added first.
// The copies are appended to the target's list at (version, step), which from there on hides the
// target's older lists.
void DataType::copy_walkers(std::int32_t version, std::int32_t step, std::string_view source_id,
                            std::string_view target_id) {
  auto source = walkers.find(source_id);
  if (source == walkers.end()) return;
  const auto* list = floor_list(source->second, encode(version, static_cast<std::uint32_t>(step)));
  if (!list) return;
  // The target's list may be the source's own when both ids are equal; copy the handles first.
  const std::vector<Walker> copied = *list;
  for (const auto& walker : copied) add_walker(version, step, target_id, walker);
}

void DataType::add_structure_hook(std::int32_t version, std::int32_t step, Hook hook) {
  structure_hooks[encode(version, static_cast<std::uint32_t>(step))].push_back(std::move(hook));
}

void DataType::finalize() {
  stable_sort_by_version(converters);
  stable_sort_by_version(reverse_converters);
  // Equal breakpoints are merged because they mark the same cut, while converters of equal version
  // must all stay and keep their order.
  std::ranges::sort(breakpoints);
  breakpoints.erase(std::ranges::unique(breakpoints).begin(), breakpoints.end());
}

void DataType::add_breakpoint(std::int32_t version, std::int32_t step) {
  breakpoints.push_back(encode(version, static_cast<std::uint32_t>(step)));
}

void DataType::convert(const Registry& registry, NbtMap& data, EncodedVersion from, EncodedVersion to) const {
  // Equal ends go straight to one piece: the drivers give no piece for them when no breakpoint
  // lies above, and the hooks and walkers would be skipped.
  if (breakpoints.empty() || from == to) {
    convert_piece(registry, data, from, to);
    return;
  }
  const auto piece = [&](EncodedVersion a, EncodedVersion b) { convert_piece(registry, data, a, b); };
  if (loss::reverse_active())
    walk_with_breakpoints_reverse(breakpoints, from, to, piece);
  else
    walk_with_breakpoints(breakpoints, from, to, piece);
}

void DataType::convert_piece(const Registry& registry, NbtMap& data, EncodedVersion from, EncodedVersion to) const {
  if (loss::reverse_active()) {
    // In reverse the hooks are looked up once, at the newer end, and wrap the walkers and all
    // reverse steps of the piece together.
    const auto* hooks = floor_list(structure_hooks, from);
    run_pre(hooks, data, from, to);
    // The nested data still has the source layout, so the walkers run before any reverse step.
    run_walkers(*this, registry, data, from, from, to);
    for (auto it = reverse_converters.rbegin(); it != reverse_converters.rend(); ++it) {
      // Newest first over to < version <= from, the same set of versions as the forward span
      // between these ends.
      if (it->version > from) continue;
      if (it->version <= to) break;
      it->convert(data, from, to);
    }
    run_post_reversed(hooks, data, from, to);
    return;
  }
  const auto* target_hooks = floor_list(structure_hooks, to);
  for (const auto& converter : converters) {
    // Runs from < version <= to. The older end is excluded because data at `from` already has that
    // change, so two pieces that share an end do not run a converter twice.
    if (converter.version <= from) continue;
    if (converter.version > to) break;
    run_pre(floor_list(structure_hooks, converter.version), data, from, to);
    converter.convert(data, from, to);
    run_post_reversed(target_hooks, data, from, to);
  }
  // This round of hooks surrounds the walkers and happens even when no converter fell in the span.
  run_pre(target_hooks, data, from, to);
  // The lookup uses `to` because the data now has the target layout, including an id that a
  // converter may have renamed.
  run_walkers(*this, registry, data, to, from, to);
  run_post_reversed(target_hooks, data, from, to);
}

void MCValueType::add_structure_hook(std::int32_t version, std::int32_t step, ValueHook hook) {
  structure_hooks[encode(version, static_cast<std::uint32_t>(step))].push_back(std::move(hook));
}

void MCValueType::finalize() {
  stable_sort_by_version(converters);
  stable_sort_by_version(reverse_converters);
}

// Hooks run here only around a converter, so a forward span without one leaves the value
// untouched. Reverse steps run without hooks.
void MCValueType::convert(NbtValue& value, EncodedVersion from, EncodedVersion to) const {
  if (loss::reverse_active()) {
    for (auto it = reverse_converters.rbegin(); it != reverse_converters.rend(); ++it) {
      if (it->version > from) continue;
      if (it->version <= to) break;
      it->convert(value, from, to);
    }
    return;
  }
  const auto* target_hooks = floor_list(structure_hooks, to);
  for (const auto& converter : converters) {
    if (converter.version <= from) continue;
    if (converter.version > to) break;
    run_pre(floor_list(structure_hooks, converter.version), value, from, to);
    converter.convert(value, from, to);
    // Value hooks close in registration order, unlike the hooks of data types.
    if (target_hooks)
      for (const auto& hook : *target_hooks)
        if (hook.post) hook.post(value, from, to);
  }
}

// A piece ends at b - 1 so that a converter exactly at the breakpoint falls in the next piece.
// Breakpoints 10 and 20 cut 5 to 25 into (5, 9), (9, 19) and (19, 25). Starting at 9 gives a first
// piece (9, 9) with equal ends.
void walk_with_breakpoints(const std::vector<EncodedVersion>& breakpoints, EncodedVersion from, EncodedVersion to,
                           const PieceFn& step) {
  EncodedVersion current = from;
  for (EncodedVersion b : breakpoints) {
    if (current >= b) continue;
    const EncodedVersion end = std::min(b - 1, to);
    step(current, end);
    current = end;
    if (b - 1 >= to) break;
  }
  if (current != to) step(current, to);
}

// Finds the cuts upwards from the older end, then runs them from the top with the ends swapped.
// Breakpoints 10 and 20 cut 25 down to 5 into (25, 19), (19, 9) and (9, 5), the same borders as
// going forward.
void walk_with_breakpoints_reverse(const std::vector<EncodedVersion>& breakpoints, EncodedVersion from,
                                   EncodedVersion to, const PieceFn& step) {
  std::vector<std::pair<EncodedVersion, EncodedVersion>> pieces;  // (lower, upper), bottom up
  EncodedVersion current = to;
  for (EncodedVersion c : breakpoints) {
    if (c <= current) continue;
    const EncodedVersion end = std::min(c - 1, from);
    pieces.emplace_back(current, end);
    current = end;
    if (c - 1 >= from) break;
  }
  if (current != from) pieces.emplace_back(current, from);
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) step(it->second, it->first);
}

}  // namespace kelvara::dataconverter::engine
