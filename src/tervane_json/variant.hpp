// Mapping a std::variant onto JSON, in the two tagged forms the stored documents use.
//
// Internally tagged: an object whose member `tag` names the alternative, beside that
// alternative's own keys; each alternative is a record (an empty record for a bare tag). The tag
// may stand anywhere in the object; it is written first.
//
//   using TaskOutcome = std::variant<Succeeded, Failed, Cancelled>;   // each with json_record
//   tervane_json::Variant<TaskOutcome> json_variant(tervane_json::Tag<TaskOutcome>);
//   tervane_json::Variant<TaskOutcome> json_variant(tervane_json::Tag<TaskOutcome>) {
//     return tervane_json::Variant<TaskOutcome>::tagged("result", "internally tagged enum TaskOutcome",
//                                                       {"succeeded", "failed", "cancelled"});
//   }
//
// Externally tagged: an object with exactly one member, named after the alternative, whose value
// is the alternative ({"Toggle": true}); any codec may serve an alternative.
//
//   using SettingValue = std::variant<bool, std::string, std::string, std::int64_t>;  // or distinct types
//   ... Variant<SettingValue>::external("enum SettingValue", {"Toggle", "Choice", "Text", "Number"})
//
// Names are given in the order of the variant's alternatives. An unknown name fails with
// "unknown variant `{}`, expected ..."; a missing tag with "missing field `{tag}`".
// Forms that try several shapes (a text or an object) are written by hand (`json_read`).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_json {

namespace detail {
struct VariantTable {
  std::string tag;  // empty: externally tagged
  std::string label;
  std::vector<std::string> names;
};
// The index of the alternative named by the next value; leaves the reader at the alternative's
// value (external form) or at the object holding the tag (internal form).
std::size_t read_variant_head(Reader& in, const VariantTable& table);
void read_variant_tail(Reader& in, const VariantTable& table);
}  // namespace detail

template <class V>
class Variant {
 public:
  static Variant tagged(std::string tag, std::string label, std::initializer_list<std::string_view> names) {
    Variant v;
    v.table_.tag = std::move(tag);
    v.table_.label = std::move(label);
    for (auto name : names) v.table_.names.emplace_back(name);
    return v;
  }
  static Variant external(std::string label, std::initializer_list<std::string_view> names) {
    Variant v;
    v.table_.label = std::move(label);
    for (auto name : names) v.table_.names.emplace_back(name);
    return v;
  }
  const detail::VariantTable& table() const { return table_; }

 private:
  detail::VariantTable table_;
};

template <class V>
concept IsVariant = requires {
  { json_variant(Tag<V>{}) } -> std::same_as<Variant<V>>;
};

template <class V>
  requires IsVariant<V>
struct Codec<V> {
  static const detail::VariantTable& table() {
    static const Variant<V> v = json_variant(Tag<V>{});
    return v.table();
  }

  template <std::size_t I>
  static void read_alternative(Reader& in, V& out, std::size_t index) {
    if constexpr (I < std::variant_size_v<V>) {
      if (index == I) {
        using A = std::variant_alternative_t<I, V>;
        Codec<A>::read(in, out.template emplace<I>());
        return;
      }
      read_alternative<I + 1>(in, out, index);
    }
  }

  static void read(Reader& in, V& out) {
    const auto& t = table();
    std::size_t index = detail::read_variant_head(in, t);
    read_alternative<0>(in, out, index);
    detail::read_variant_tail(in, t);
  }

  static void write(Writer& out, const V& value) {
    const auto& t = table();
    std::visit(
        [&](const auto& alternative) {
          using A = std::decay_t<decltype(alternative)>;
          out.begin_object();
          if (t.tag.empty()) {
            out.key(t.names.at(value.index()));
            Codec<A>::write(out, alternative);
          } else if constexpr (IsRecord<A>) {
            out.key(t.tag);
            out.string(t.names.at(value.index()));
            detail::write_record_fields(out, record_table<A>(), &alternative);
          } else {
            out.fail(t.label + ": an internally tagged alternative must be a record");
          }
          out.end_object();
        },
        value);
  }
};

}  // namespace tervane_json
