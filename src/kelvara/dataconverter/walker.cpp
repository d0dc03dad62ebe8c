/*
 * Finds nested data by key, converts it in place and passes the caller's version span on
 * unchanged. The compound helpers hand the registry to a DataType so that it can descend further,
 * while the value helpers give an MCValueType nothing but the value and the span. The factories at
 * the end bind a list of keys to one of these helpers and take the type from the registry they are
 * called with, not from one fixed at construction.
 */
#include "kelvara/dataconverter/walker.hpp"

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"

namespace kelvara::dataconverter::walker {

void convert(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key, EncodedVersion from,
             EncodedVersion to) {
  NbtMap* inner = data.get_map_mut(key);
  if (!inner) return;
  // Kept in a named local so that the segment lasts through the conversion; a discarded temporary
  // would end before it.
  auto segment = loss::path_scope(key);
  type.convert(registry, *inner, from, to);
}

void convert_list(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key,
                  EncodedVersion from, EncodedVersion to) {
  auto* list = data.get_list_mut(key);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    NbtMap* element = (*list)[i].as_map();
    if (!element) continue;
    // The index counts skipped elements too, so the path gives the stored position: a stack after
    // one text entry is "Items[1]".
    auto segment = loss::path_scope(fmt::format("{}[{}]", key, i));
    type.convert(registry, *element, from, to);
  }
}

void convert_list_path(const Registry& registry, const DataType& type, NbtMap& data, std::string_view key,
                       std::string_view sub_key, EncodedVersion from, EncodedVersion to) {
  auto* list = data.get_list_mut(key);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    NbtMap* element = (*list)[i].as_map();
    // An element that is no compound and one without a compound under the sub key both end up as
    // null and are skipped alike.
    NbtMap* inner = element ? element->get_map_mut(sub_key) : nullptr;
    if (!inner) continue;
    auto segment = loss::path_scope(fmt::format("{}[{}].{}", key, i, sub_key));
    type.convert(registry, *inner, from, to);
  }
}

// Takes a value of any kind, number or text, and adds no path segment.
void convert_value(const MCValueType& type, NbtMap& data, std::string_view key, EncodedVersion from,
                   EncodedVersion to) {
  if (auto* value = data.get_mut(key)) type.convert(*value, from, to);
}

void convert_value_list(const MCValueType& type, NbtMap& data, std::string_view key, EncodedVersion from,
                        EncodedVersion to) {
  if (auto* list = data.get_list_mut(key))
    for (auto& element : *list) type.convert(element, from, to);
}

namespace {

// Shared body of the factories: the returned walker calls the given function once per key, in
// order.
template <class Each>
Walker over_keys(Keys keys, Each each) {
  // The walker owns the vector but not the characters its views point to, so the keys must be
  // texts that outlive it, such as literals.
  return types::make_walker(
      [keys = std::move(keys), each](const Registry& registry, NbtMap& data, EncodedVersion from, EncodedVersion to) {
        for (std::string_view key : keys) each(registry, data, key, from, to);
      });
}

}  // namespace

Walker item_lists(Keys keys) {
  return over_keys(std::move(keys), [](const Registry& r, NbtMap& d, std::string_view k, auto from, auto to) {
    convert_list(r, r.item_stack, d, k, from, to);
  });
}

Walker items(Keys keys) {
  return over_keys(std::move(keys), [](const Registry& r, NbtMap& d, std::string_view k, auto from, auto to) {
    convert(r, r.item_stack, d, k, from, to);
  });
}

Walker tile_entities(Keys keys) {
  return over_keys(std::move(keys), [](const Registry& r, NbtMap& d, std::string_view k, auto from, auto to) {
    convert(r, r.tile_entity, d, k, from, to);
  });
}

// Block names go through the value helper, so numeric ids reach the type as well as text.
Walker block_names(Keys keys) {
  return over_keys(std::move(keys), [](const Registry& r, NbtMap& d, std::string_view k, auto from, auto to) {
    convert_value(r.block_name, d, k, from, to);
  });
}

Walker item_names(Keys keys) {
  return over_keys(std::move(keys), [](const Registry& r, NbtMap& d, std::string_view k, auto from, auto to) {
    convert_value(r.item_name, d, k, from, to);
  });
}

}  // namespace kelvara::dataconverter::walker
