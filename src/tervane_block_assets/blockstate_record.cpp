/*
 * Converts baked blockstates to and from JSON. Plain structs are described by field records, while
 * Condition and BakedBlockstate are read and written by hand because their single key decides
 * which type the value has. Reading always goes head, value, tail: the head yields the key's index
 * in a name table, the index selects the codec, and the tail closes the object. Conditions nest,
 * so their codec comes back to the same functions for each member.
 */
#include "tervane_block_assets/blockstate_record.hpp"

#include "tervane_json/variant.hpp"

namespace tervane_block_assets {

namespace {

// Reads the single key of an object that names one alternative; the caller reads its value and
// then calls `end_single_key`.
std::size_t begin_single_key(tervane_json::Reader& in, const tervane_json::detail::VariantTable& table) {
  return tervane_json::detail::read_variant_head(in, table);
}

// The order must match Condition::Kind (Any 0, All 1, Properties 2): reading casts the index to
// the enum and writing uses the enum as the index.
const tervane_json::detail::VariantTable& condition_table() {
  static const tervane_json::detail::VariantTable table{"", "enum Condition", {"any", "all", "properties"}};
  return table;
}

// json_read() takes index 0 as "variants" and anything else as "multipart", while json_write()
// spells both keys itself, so a renamed key must change in both places.
const tervane_json::detail::VariantTable& blockstate_table() {
  static const tervane_json::detail::VariantTable table{"", "enum BakedBlockstate", {"variants", "multipart"}};
  return table;
}

}  // namespace

// Only `model` carries no flags. The member initialisers in the struct supply the defaults, and
// weight starts at 1, not 0.
tervane_json::Record<BakedVariant> json_record(tervane_json::Tag<BakedVariant>) {
  using namespace tervane_json;
  return Record<BakedVariant>("struct BakedVariant")
      .field("model", &BakedVariant::model)
      .field("x", &BakedVariant::x, Default | SkipDefault)
      .field("y", &BakedVariant::y, Default | SkipDefault)
      .field("uvlock", &BakedVariant::uvlock, Default | SkipDefault)
      .field("weight", &BakedVariant::weight, Default | SkipDefault);
}

tervane_json::Record<BakedCase> json_record(tervane_json::Tag<BakedCase>) {
  using namespace tervane_json;
  return Record<BakedCase>("struct BakedCase")
      .field("when", &BakedCase::when)
      .field("apply", &BakedCase::apply, KeepEmpty);
}

void json_read(tervane_json::Tag<Condition>, tervane_json::Reader& in, Condition& out) {
  const auto& table = condition_table();
  // Clears a reused object first; otherwise old members or properties could survive beside the new
  // kind and upset operator==.
  out = Condition{};
  // For {"any":[{"properties":{"north":"true"}}]} the index is 0, so kind is Any and the array is
  // read into members, whose one element comes back here with index 2.
  out.kind = static_cast<Condition::Kind>(begin_single_key(in, table));
  if (out.kind == Condition::Kind::Properties)
    tervane_json::Codec<std::map<std::string, std::string>>::read(in, out.properties);
  else
    tervane_json::Codec<std::vector<Condition>>::read(in, out.members);
  tervane_json::detail::read_variant_tail(in, table);
}

// Only the container that belongs to kind is written; content in the other one is not saved.
void json_write(tervane_json::Writer& out, const Condition& condition) {
  out.begin_object();
  out.key(condition_table().names[static_cast<std::size_t>(condition.kind)]);
  if (condition.kind == Condition::Kind::Properties)
    tervane_json::Codec<std::map<std::string, std::string>>::write(out, condition.properties);
  else
    tervane_json::Codec<std::vector<Condition>>::write(out, condition.members);
  out.end_object();
}

void json_read(tervane_json::Tag<BakedBlockstate>, tervane_json::Reader& in, BakedBlockstate& out) {
  const auto& table = blockstate_table();
  // emplace switches the variant to the chosen form, discards what it held and returns the new,
  // empty container for the codec to fill.
  if (begin_single_key(in, table) == 0)
    tervane_json::Codec<VariantMap>::read(in, out.form.emplace<VariantMap>());
  else
    tervane_json::Codec<std::vector<BakedCase>>::read(in, out.form.emplace<std::vector<BakedCase>>());
  tervane_json::detail::read_variant_tail(in, table);
}

void json_write(tervane_json::Writer& out, const BakedBlockstate& blockstate) {
  out.begin_object();
  // The form has just two alternatives, so a null variants() means multipart() can be
  // dereferenced. A default-constructed blockstate holds an empty VariantMap and is written under
  // "variants".
  if (const auto* variants = blockstate.variants()) {
    out.key("variants");
    tervane_json::Codec<VariantMap>::write(out, *variants);
  } else {
    out.key("multipart");
    tervane_json::Codec<std::vector<BakedCase>>::write(out, *blockstate.multipart());
  }
  out.end_object();
}

}  // namespace tervane_block_assets
