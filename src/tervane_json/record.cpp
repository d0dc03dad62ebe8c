/*
 * Reads and writes values by interpreting tables at run time: a member is reached as a base
 * pointer plus a byte offset, and its type is known only to the function pointers in its
 * FieldDesc. Reading starts in read_record, which picks the object or array form; both hand a
 * present field to read_field. Writing asks plan_of what to do with a field, and the catch-all
 * writer calls back into replace_rest_entry, sharing one done array so that a field written there
 * is not written again. The code counts on fail not returning.
 */
#include "tervane_json/record.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "tervane_json/detail/failure.hpp"
#include "tervane_json/variant.hpp"

namespace tervane_json::detail {

namespace {

constexpr std::size_t max_fields = 256;

// Required outranks DefaultFields. An optional member is not defaultable by itself, so an array
// that ends before it fails, while read_record lets its key be missing.
bool defaultable(const RecordTable& table, const FieldDesc& field) {
  if (field.flags & Required) return false;
  return (field.flags & Default) || (table.flags & DefaultFields);
}

void read_field(Reader& in, const RecordTable& table, const FieldDesc& field, char* base) {
  void* member = base + field.offset;
  // The flag is tested first because take_null consumes the null; without NullDefault it must stay
  // for field.read, which decides what null means for the member's type.
  if ((field.flags & NullDefault) && in.take_null()) {
    if (field.assign) field.assign(member, static_cast<const char*>(table.defaults.get()) + field.offset);
    return;
  }
  field.read(in, member);
}

// Walks the table, not the input, so after the array ends the loop goes on to check that the
// remaining fields are defaultable. With five fields whose last three have Default, two elements
// pass, while one element fails at i = 1 with "invalid length 1".
void read_positional(Reader& in, const RecordTable& table, char* base) {
  const auto& fields = table.fields;
  bool ended = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!ended && !in.next_element()) ended = true;
    if (ended) {
      if (!defaultable(table, fields[i])) {
        in.fail(fmt::format("invalid length {}, expected {} with {} element{}", i, table.label, fields.size(),
                            fields.size() == 1 ? "" : "s"));
      }
      continue;
    }
    read_field(in, table, fields[i], base);
  }
  // Here the fields ran out before the array reported its end, so surplus elements still have to
  // be refused.
  if (!ended) in.end_array_exact();
}

enum class Plan : std::uint8_t { Skip, Write, WriteNull };

Plan plan_of(const RecordTable& table, const FieldDesc& field, const char* base) {
  if (field.flags & ReadOnly) return Plan::Skip;
  const void* member = base + field.offset;
  // Settled before the SkipDefault test, so WriteNull wins: an absent member whose initial value
  // is also absent still becomes null.
  if (field.absent && field.absent(member)) return (field.flags & WriteNull) ? Plan::WriteNull : Plan::Skip;
  if (field.empty && field.empty(member) && !(field.flags & KeepEmpty)) return Plan::Skip;
  if ((field.flags & SkipDefault) && field.equal &&
      field.equal(member, static_cast<const char*>(table.defaults.get()) + field.offset)) {
    return Plan::Skip;
  }
  return Plan::Write;
}

// Callers must deal with Plan::Skip first; passed here, it would write the member.
void write_field(Writer& out, const FieldDesc& field, Plan plan, const char* base) {
  out.key(field.key);
  if (plan == Plan::WriteNull)
    out.null();
  else
    field.write(out, base + field.offset);
}

struct RestContext {
  const RecordTable* table;
  const char* base;
  std::array<bool, max_fields>* done;
  bool first;  // the rest comes before the table's keys
};

// A catch-all entry named like a table key: written first, the table's value takes its place;
// written last, the table's key has already been written and wins.
bool replace_rest_entry(Writer& out, std::string_view key, const void* context) {
  const auto& ctx = *static_cast<const RestContext*>(context);
  const auto& fields = ctx.table->fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key != key) continue;
    // The table's fields have been handled by now. A skipped field left done false, so the entry
    // may use its key.
    if (!ctx.first) return (*ctx.done)[i];
    Plan plan = plan_of(*ctx.table, fields[i], ctx.base);
    // A field that would write nothing leaves its key to the catch-all entry, which rest_write
    // then writes itself.
    if (plan == Plan::Skip) return false;
    write_field(out, fields[i], plan, ctx.base);
    (*ctx.done)[i] = true;
    return true;
  }
  return false;
}

}  // namespace

std::size_t offset_in(const void* object, const void* member) {
  return static_cast<std::size_t>(static_cast<const char*>(member) - static_cast<const char*>(object));
}

// Expects a default-constructed object in out: a missing key leaves its member untouched, so the
// initial value has to be there already.
void read_record(Reader& in, const RecordTable& table, void* out) {
  auto* base = static_cast<char*>(out);
  const auto& fields = table.fields;
  if (fields.size() > max_fields) in.fail(fmt::format("{} has more than {} fields", table.label, max_fields));
  bool positional_allowed = !(table.flags & ObjectOnly) && !table.rest && !table.flattened;
  if (positional_allowed) {
    if (in.begin_object_or_array(table.label)) {
      read_positional(in, table, base);
      return;
    }
  } else {
    in.begin_object(table.label);
  }

  std::array<bool, max_fields> seen{};
  std::string key;
  while (in.next_key(key)) {
    std::size_t i = 0;
    while (i < fields.size() && fields[i].key != key) ++i;
    if (i < fields.size()) {
      // Checked before the value is read, so the failure is raised at the repeated key.
      if (seen[i]) in.fail(fmt::format("duplicate field `{}`", key));
      seen[i] = true;
      read_field(in, table, fields[i], base);
    } else if (table.rest) {
      table.rest->insert(in, base + table.rest->offset, std::move(key));
    } else if (table.flags & DenyUnknown) {
      std::string expected;
      for (const FieldDesc& field : fields) expected += (expected.empty() ? "`" : ", `") + field.key + "`";
      in.fail(fmt::format("unknown field `{}`, expected one of {}", key, expected));
    } else {
      in.skip();
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (seen[i]) continue;
    const FieldDesc& field = fields[i];
    // Required is tested before optional, so it makes even an optional member mandatory.
    if ((field.flags & Required) || (!field.optional && !defaultable(table, field))) {
      in.fail(fmt::format("missing field `{}`", field.key));
    }
  }
}

void write_record_fields(Writer& out, const RecordTable& table, const void* value) {
  const auto* base = static_cast<const char*>(value);
  if (table.fields.size() > max_fields) out.fail(fmt::format("{} has more than {} fields", table.label, max_fields));
  std::array<bool, max_fields> done{};
  RestContext context{&table, base, &done, table.rest && table.rest->place == RestPlace::First};
  if (context.first) table.rest->write(out, base + table.rest->offset, &context, &replace_rest_entry);
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (done[i]) continue;
    Plan plan = plan_of(table, table.fields[i], base);
    if (plan == Plan::Skip) continue;
    write_field(out, table.fields[i], plan, base);
    // This mark is for the catch-all pass below; the loop itself visits a field once.
    done[i] = true;
  }
  if (table.rest && !context.first) table.rest->write(out, base + table.rest->offset, &context, &replace_rest_entry);
}

void write_record(Writer& out, const RecordTable& table, const void* value) {
  out.begin_object();
  write_record_fields(out, table, value);
  out.end_object();
}

std::int64_t read_enum(Reader& in, const EnumTable& table) {
  auto lookup = [&](const std::string& name) {
    for (const auto& [value, text] : table.names) {
      if (text == name) return value;
    }
    in.fail(fmt::format("unknown variant `{}`, expected {}", name, one_of(table.names)));
    std::unreachable();
  };
  Kind kind = in.peek();
  if (kind == Kind::String) return lookup(in.read_string(table.label));
  if (kind != Kind::Object) in.fail_invalid_type(table.label);
  // The object form {"name": null} of a bare variant.
  in.begin_object(table.label);
  std::string name;
  if (!in.next_key(name)) in.fail(fmt::format("invalid length 0, expected {} as a map with a single key", table.label));
  std::int64_t value = lookup(name);
  if (!in.take_null()) in.fail_invalid_type("unit");
  // Asking for another key both refuses a second entry and moves past the end of the object.
  if (in.next_key(name)) in.fail(fmt::format("expected {} as a map with a single key", table.label));
  return value;
}

void write_enum(Writer& out, const EnumTable& table, std::int64_t value) {
  // If two texts share a value, both can be read but the first in the table is the one written.
  for (const auto& [v, text] : table.names) {
    if (v == value) {
      out.string(text);
      return;
    }
  }
  out.fail(fmt::format("{} has no text for the value {}", table.label, value));
}

// Returns an index into table.names and leaves the reader in one of two states. With a tag, the
// object has only been peeked at; without one, it is open and stands before the value of its
// single key. In that second state the value must be read before read_variant_tail is called.
std::size_t read_variant_head(Reader& in, const VariantTable& table) {
  auto lookup = [&](const std::string& name) {
    for (std::size_t i = 0; i < table.names.size(); ++i) {
      if (table.names[i] == name) return i;
    }
    in.fail(fmt::format("unknown variant `{}`, expected {}", name, one_of(table.names)));
    std::unreachable();
  };
  if (!table.tag.empty()) {
    auto tag = in.peek_tag(table.tag, table.label);
    if (!tag) in.fail(fmt::format("missing field `{}`", table.tag));
    return lookup(*tag);
  }
  in.begin_object(table.label);
  std::string name;
  if (!in.next_key(name)) in.fail(fmt::format("invalid length 0, expected {} as a map with a single key", table.label));
  return lookup(name);
}

void read_variant_tail(Reader& in, const VariantTable& table) {
  if (!table.tag.empty()) return;
  std::string name;
  if (in.next_key(name)) in.fail(fmt::format("expected {} as a map with a single key", table.label));
}

}  // namespace tervane_json::detail
