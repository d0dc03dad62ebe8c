// Declaring how a record and an enumeration map onto JSON: one table per type, no parser code.
//
// A record's table lists its JSON keys in written order, each with its member and flags. It is
// found by argument-dependent lookup: declare `json_record` beside the struct (the header) and
// define it once in the module's .cpp, so that only one file pays for building the table.
//
//   // download.hpp
//   struct AssetCatalog {
//     std::string id;
//     std::string url;
//     std::optional<std::string> sha1;
//     std::uint64_t size = 0;
//     std::uint64_t total_size = 0;
//   };
//   tervane_json::Record<AssetCatalog> json_record(tervane_json::Tag<AssetCatalog>);
//
//   // download.cpp
//   tervane_json::Record<AssetCatalog> json_record(tervane_json::Tag<AssetCatalog>) {
//     using namespace tervane_json;
//     return Record<AssetCatalog>("struct AssetCatalog")
//         .field("id", &AssetCatalog::id)                       // required: not optional, no Default
//         .field("url", &AssetCatalog::url)
//         .field("sha1", &AssetCatalog::sha1)                   // optional: missing or null is absent
//         .field("size", &AssetCatalog::size, Default)          // missing: the member's initial value
//         .field("totalSize", &AssetCatalog::total_size, Default);
//   }
//
// Reading rules of every record: keys match exactly; a key outside the table is skipped with its
// value (or kept by `rest`); a table key given twice in one object of text fails with
// "duplicate field `{}`"; after the object, the first table key that is missing and neither
// optional nor defaulted fails with "missing field `{}`"; an optional member takes JSON null as
// absent, other members refuse null ("invalid type: null, expected ...") unless `NullDefault`.
// A record is read into a default-constructed value (records must be default-constructible), so a
// member's initialiser is its default.
//
// Positional form: unless the record is `ObjectOnly` (or has `rest` or `flatten`), it may also be
// given as an array holding its fields in table order. An element missing at the end takes the
// default of a `Default` field and otherwise fails with "invalid length {n}, expected {label} with
// {count} elements"; surplus elements fail ("trailing characters"/"trailing comma" in text,
// "invalid length {n}, expected fewer elements in array" in a tree). Records are never written so.
//
// Writing: keys in table order; an absent optional is left out (or written as null with
// `WriteNull`); an empty list or map member is left out unless `KeepEmpty`; `SkipDefault` leaves
// out a member equal to its initial value. A present optional holding an empty map is written.
//
// Enumerations map each enumerator to its text:
//
//   enum class Appearance { System, Light, Dark };
//   tervane_json::Enumeration<Appearance> json_enum(tervane_json::Tag<Appearance>);
//   tervane_json::Enumeration<Appearance> json_enum(tervane_json::Tag<Appearance>) {
//     return {"enum Appearance", {{Appearance::System, "system"}, {Appearance::Light, "light"},
//                                 {Appearance::Dark, "dark"}}};
//   }
//
// An enumeration reads its exact text (or the object {"text": null}); another text fails with
// "unknown variant `{}`, expected one of `system`, `light`, `dark`" ("expected `a` or `b`" for two).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_json/codec.hpp"

namespace tervane_json {

// Flags of one field; combine with `|`.
enum FieldFlag : unsigned {
  // Missing key fails even for an optional member.
  Required = 1u << 0,
  // Missing key keeps the member's initial value (also a missing position of the array form).
  Default = 1u << 1,
  // JSON null keeps the member's initial value (for a non-optional member "or null").
  NullDefault = 1u << 2,
  // An absent optional is written as null instead of being left out.
  WriteNull = 1u << 3,
  // An empty list or map is written instead of being left out.
  KeepEmpty = 1u << 4,
  // Left out when equal to the member's initial value.
  SkipDefault = 1u << 5,
  // Read but never written.
  ReadOnly = 1u << 6,
};

// Flags of a whole record.
enum RecordFlag : unsigned {
  // Every field that is not `Required` behaves as `Default`.
  DefaultFields = 1u << 0,
  // No positional (array) form.
  ObjectOnly = 1u << 1,
  // A key outside the table fails with "unknown field `{}`, expected one of ..." instead of
  // being skipped.
  DenyUnknown = 1u << 2,
};

// Where a catch-all map of unknown keys is written: before the table's keys, or after them.
enum class RestPlace : std::uint8_t { First, Last };

namespace detail {

struct FieldDesc {
  std::string key;
  std::size_t offset = 0;
  unsigned flags = 0;
  bool optional = false;
  void (*read)(Reader&, void*) = nullptr;
  void (*write)(Writer&, const void*) = nullptr;
  bool (*absent)(const void*) = nullptr;  // optional without a value
  bool (*empty)(const void*) = nullptr;   // list or map without elements
  bool (*equal)(const void*, const void*) = nullptr;
  void (*assign)(void*, const void*) = nullptr;  // copy of the initial value
};

struct RestDesc {
  std::size_t offset = 0;
  RestPlace place = RestPlace::Last;
  void (*insert)(Reader&, void* map, std::string&& key) = nullptr;
  // Writes every entry whose key `skip` rejects not; `skip` may write in its place instead.
  void (*write)(Writer&, const void* map, const void* context,
                bool (*replace)(Writer&, std::string_view, const void*)) = nullptr;
  bool (*contains)(const void* map, std::string_view key) = nullptr;
};

struct RecordTable {
  std::string label;
  unsigned flags = 0;
  bool flattened = false;
  std::vector<FieldDesc> fields;
  std::optional<RestDesc> rest;
  std::shared_ptr<const void> defaults;  // a default-constructed instance
};

void read_record(Reader& in, const RecordTable& table, void* out);
void write_record(Writer& out, const RecordTable& table, const void* value);
// The members only, for a caller that writes the surrounding object itself.
void write_record_fields(Writer& out, const RecordTable& table, const void* value);

template <class M>
void read_member(Reader& in, void* p) {
  Codec<M>::read(in, *static_cast<M*>(p));
}
template <class M>
void write_member(Writer& out, const void* p) {
  Codec<M>::write(out, *static_cast<const M*>(p));
}

template <class M>
struct IsOptional : std::false_type {};
template <class M>
struct IsOptional<std::optional<M>> : std::true_type {};

template <class M>
concept Container = !std::is_same_v<M, std::string> && requires(const M& m) {
  { m.empty() } -> std::convertible_to<bool>;
  m.begin();
};

// Whether `==` on M compiles all the way down (std::vector and friends declare it for any element).
template <class M>
struct Comparable : std::bool_constant<std::equality_comparable<M>> {};
template <class M>
struct Comparable<std::optional<M>> : Comparable<M> {};
template <class M, class A>
struct Comparable<std::vector<M, A>> : Comparable<M> {};
template <class K, class M, class C, class A>
struct Comparable<std::map<K, M, C, A>> : Comparable<M> {};

template <class M>
void fill_field(FieldDesc& field) {
  field.read = &read_member<M>;
  field.write = &write_member<M>;
  if constexpr (IsOptional<M>::value) {
    field.optional = true;
    field.absent = [](const void* p) { return !static_cast<const M*>(p)->has_value(); };
  }
  if constexpr (Container<M>) {
    field.empty = [](const void* p) { return static_cast<const M*>(p)->empty(); };
  }
  if constexpr (Comparable<M>::value) {
    field.equal = [](const void* a, const void* b) { return *static_cast<const M*>(a) == *static_cast<const M*>(b); };
  }
  if constexpr (std::is_copy_assignable_v<M>) {
    field.assign = [](void* to, const void* from) { *static_cast<M*>(to) = *static_cast<const M*>(from); };
  }
}

std::size_t offset_in(const void* object, const void* member);

template <class Map>
void rest_insert(Reader& in, void* map, std::string&& key) {
  typename Map::mapped_type element{};
  Codec<typename Map::mapped_type>::read(in, element);
  static_cast<Map*>(map)->insert_or_assign(std::move(key), std::move(element));
}

template <class Map>
void rest_write(Writer& out, const void* map, const void* context,
                bool (*replace)(Writer&, std::string_view, const void*)) {
  for (const auto& [key, element] : *static_cast<const Map*>(map)) {
    if (replace(out, key, context)) continue;
    out.key(key);
    Codec<typename Map::mapped_type>::write(out, element);
  }
}

}  // namespace detail

template <class T>
class Record {
 public:
  explicit Record(std::string label, unsigned flags = 0) {
    table_.label = std::move(label);
    table_.flags = flags;
    table_.defaults = std::make_shared<const T>();
  }

  template <class M>
  Record& field(std::string key, M T::*member, unsigned flags = 0) {
    detail::FieldDesc desc;
    desc.key = std::move(key);
    desc.flags = flags;
    desc.offset = detail::offset_in(defaults(), &(defaults()->*member));
    detail::fill_field<M>(desc);
    table_.fields.push_back(std::move(desc));
    return *this;
  }

  // The fields of a nested record stand beside this record's own keys in the same object.
  template <class M>
  Record& flatten(M T::*member) {
    const Record<M> nested_record = json_record(Tag<M>{});
    const detail::RecordTable& nested = nested_record.table();
    std::size_t base = detail::offset_in(defaults(), &(defaults()->*member));
    for (detail::FieldDesc desc : nested.fields) {
      desc.offset += base;
      if ((nested.flags & DefaultFields) && !(desc.flags & Required)) desc.flags |= Default;
      table_.fields.push_back(std::move(desc));
    }
    table_.flattened = true;
    return *this;
  }

  // A map from text to values (usually `std::map<std::string, Value>`) that keeps every key the
  // table does not know; a repeated unknown key keeps its last value.
  template <class Map>
  Record& rest(Map T::*member, RestPlace place = RestPlace::Last) {
    detail::RestDesc desc;
    desc.offset = detail::offset_in(defaults(), &(defaults()->*member));
    desc.place = place;
    desc.insert = &detail::rest_insert<Map>;
    desc.write = &detail::rest_write<Map>;
    desc.contains = [](const void* map, std::string_view key) {
      const auto& m = *static_cast<const Map*>(map);
      return m.find(std::string(key)) != m.end();
    };
    table_.rest = desc;
    return *this;
  }

  const detail::RecordTable& table() const { return table_; }

 private:
  const T* defaults() const { return static_cast<const T*>(table_.defaults.get()); }
  detail::RecordTable table_;
};

template <class T>
concept IsRecord = requires {
  { json_record(Tag<T>{}) } -> std::same_as<Record<T>>;
};

template <class T>
const detail::RecordTable& record_table() {
  static const Record<T> record = json_record(Tag<T>{});
  return record.table();
}

template <class T>
  requires IsRecord<T>
struct Codec<T> {
  static void read(Reader& in, T& out) {
    out = T{};
    detail::read_record(in, record_table<T>(), &out);
  }
  static void write(Writer& out, const T& value) { detail::write_record(out, record_table<T>(), &value); }
};

namespace detail {
struct EnumTable {
  std::string label;
  std::vector<std::pair<std::int64_t, std::string>> names;
};
std::int64_t read_enum(Reader& in, const EnumTable& table);
void write_enum(Writer& out, const EnumTable& table, std::int64_t value);
}  // namespace detail

template <class E>
class Enumeration {
 public:
  Enumeration(std::string label, std::initializer_list<std::pair<E, std::string_view>> names) {
    table_.label = std::move(label);
    for (const auto& [value, name] : names) table_.names.emplace_back(static_cast<std::int64_t>(value), name);
  }
  const detail::EnumTable& table() const { return table_; }

 private:
  detail::EnumTable table_;
};

template <class E>
concept IsEnumeration = std::is_enum_v<E> && requires {
  { json_enum(Tag<E>{}) } -> std::same_as<Enumeration<E>>;
};

template <class E>
  requires IsEnumeration<E>
struct Codec<E> {
  static const detail::EnumTable& table() {
    static const Enumeration<E> e = json_enum(Tag<E>{});
    return e.table();
  }
  static void read(Reader& in, E& out) { out = static_cast<E>(detail::read_enum(in, table())); }
  static void write(Writer& out, E value) { detail::write_enum(out, table(), static_cast<std::int64_t>(value)); }
};

}  // namespace tervane_json
