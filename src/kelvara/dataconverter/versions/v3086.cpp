// Data versions 3086 to 3097 (1.19), registered by the build: cat and frog variants and goat horn
// sounds are named ids, the painting's keys are lower case, goats have horns, and books and signs
// lose their filtered texts.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3086 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// The position in the table is the CatType number, so the order must not change: 0 is tabby and 5
// is calico. Index 4 holds the name `minecraft:british`, which update_british replaces later; on
// the way back revert_british has to run before revert_cat, or the longer name finds no number
// here.
constexpr auto kCats = std::to_array<std::string_view>({
    "minecraft:tabby",
    "minecraft:black",
    "minecraft:red",
    "minecraft:siamese",
    "minecraft:british",
    "minecraft:calico",
    "minecraft:persian",
    "minecraft:ragdoll",
    "minecraft:white",
    "minecraft:jellie",
    "minecraft:all_black",
});
// Indexed by the frog's `Variant` number, 0 to 2.
constexpr auto kFrogs = std::to_array<std::string_view>({"minecraft:temperate", "minecraft:warm", "minecraft:cold"});
// Indexed by `SoundVariant`, 0 to 7. Entry 0 is also the fallback for a number outside the table.
constexpr auto kHorns = std::to_array<std::string_view>({
    "minecraft:ponder_goat_horn",
    "minecraft:sing_goat_horn",
    "minecraft:seek_goat_horn",
    "minecraft:feel_goat_horn",
    "minecraft:admire_goat_horn",
    "minecraft:call_goat_horn",
    "minecraft:yearn_goat_horn",
    "minecraft:dream_goat_horn",
});

// Turns a name into its table position by exact comparison, the inverse of indexing the table.
// Nothing comes back for an unknown name, and the callers decide what that means.
std::optional<std::int32_t> index_of(std::span<const std::string_view> table, std::string_view id) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == id) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

// Guards the table accesses: the number must lie between 0 and the table's size less one. For
// kFrogs, 2 passes while 3 and -1 fail.
bool in_table(std::span<const std::string_view> table, std::int32_t number) {
  return number >= 0 && static_cast<std::size_t>(number) < table.size();
}

void report(std::int32_t version, std::string message) {
  loss::report_loss(version, loss::LossKind::UnsupportedInTarget, false, std::move(message));
}

// Removes one horn flag and reports it unless it was true. A true flag can go without a report
// because update_goat sets it again on the way up; false or a value that is not a boolean would
// not come back.
void drop_horn(NbtMap& goat, std::string_view key) {
  if (!goat.has_key(key)) return;
  // Read before the removal, because the reports below depend on the value.
  const auto value = goat.get_bool(key);
  goat.remove(key);
  if (!value)
    report(3093, fmt::format("goat {} is not a boolean and has no representation before 3093; dropped", key));
  else if (!*value)
    report(3093, fmt::format("goat {}=false has no representation before 3093; horn state dropped", key));
}

}  // namespace

void update_cat(NbtMap& cat, EncodedVersion, EncodedVersion) {
  const auto type = cat.get_i32("CatType");
  if (!type) return;
  // A number outside the table becomes tabby, so CatType 11 gives the same variant as 0. CatType
  // itself stays in the compound, and revert_cat compares against it.
  cat.set_string("variant", std::string(in_table(kCats, *type) ? kCats[static_cast<std::size_t>(*type)] : kCats[0]));
}

void revert_cat(NbtMap& cat, EncodedVersion, EncodedVersion) {
  const auto stored = cat.get_string("variant");
  if (!stored) return;
  // Copied before the key is removed, since the name is still compared and printed afterwards.
  const std::string variant(*stored);
  cat.remove("variant");
  if (const auto type = cat.get_i32("CatType")) {
    // Uses the same fallback as update_cat. A cat with CatType 11 that went up as tabby thus
    // matches on the way down and causes no report.
    const std::string_view expected = in_table(kCats, *type) ? kCats[static_cast<std::size_t>(*type)] : kCats[0];
    // When both keys exist, the legacy number is kept and the variant is given up. CatType 3 with
    // `minecraft:calico` stays 3, siamese, and the difference is reported.
    if (variant != expected)
      report(3086,
             fmt::format("cat variant `{}` conflicts with legacy CatType={}; dropping modern variant", variant, *type));
    return;
  }
  // Without a CatType the number comes from the name, so `minecraft:calico` is written as 5. An
  // unknown name writes no number and is reported.
  if (const auto number = index_of(kCats, variant))
    cat.set_i32("CatType", *number);
  else
    report(3086, fmt::format("cat variant `{}` has no legacy CatType preimage; dropping it", variant));
}

void update_frog(NbtMap& frog, EncodedVersion, EncodedVersion) {
  const auto number = frog.get_i32("Variant");
  // Unlike cats, frogs have no fallback: a number outside 0 to 2 adds no variant, and the frog
  // stays as it was.
  if (number && in_table(kFrogs, *number))
    frog.set_string("variant", std::string(kFrogs[static_cast<std::size_t>(*number)]));
}

void revert_frog(NbtMap& frog, EncodedVersion, EncodedVersion) {
  const auto stored = frog.get_string("variant");
  if (!stored) return;
  const std::string variant(*stored);
  frog.remove("variant");
  if (const auto number = frog.get_i32("Variant")) {
    // Since update_frog writes nothing for a number outside the table, a variant beside such a
    // number counts as a conflict and is reported. The number is kept in either case.
    if (!in_table(kFrogs, *number) || kFrogs[static_cast<std::size_t>(*number)] != variant)
      report(3087, fmt::format("frog variant `{}` conflicts with legacy Variant={}; dropping modern variant", variant,
                               *number));
    return;
  }
  if (const auto number = index_of(kFrogs, variant))
    frog.set_i32("Variant", *number);
  else
    report(3087, fmt::format("frog variant `{}` has no legacy Variant preimage; dropping it", variant));
}

// Only the keys change, the values under them stay as they are; revert_painting undoes the same
// two renames.
void update_painting(NbtMap& painting, EncodedVersion, EncodedVersion) {
  painting.rename_key("Motive", "variant");
  painting.rename_key("Facing", "facing");
}

void revert_painting(NbtMap& painting, EncodedVersion, EncodedVersion) {
  painting.rename_key("variant", "Motive");
  painting.rename_key("facing", "Facing");
}

// Sets both flags without looking at earlier values. drop_horn relies on this when it removes a
// true flag without a report.
void update_goat(NbtMap& goat, EncodedVersion, EncodedVersion) {
  goat.set_bool("HasLeftHorn", true);
  goat.set_bool("HasRightHorn", true);
}

void revert_goat(NbtMap& goat, EncodedVersion, EncodedVersion) {
  drop_horn(goat, "HasLeftHorn");
  drop_horn(goat, "HasRightHorn");
}

void update_goat_horn(NbtMap& horn, EncodedVersion, EncodedVersion) {
  NbtMap* tag = horn.get_map_mut("tag");
  if (!tag) return;
  // A tag without a SoundVariant counts as 0, so a horn that has a tag gets an instrument in any
  // case, while one without a tag is left alone. A number such as 8, past the end of the table,
  // also ends at entry 0 below.
  const std::int32_t number = tag->get_i32("SoundVariant").value_or(0);
  tag->remove("SoundVariant");
  tag->set_string("instrument", std::string(kHorns[in_table(kHorns, number) ? static_cast<std::size_t>(number) : 0]));
}

void revert_goat_horn(NbtMap& horn, EncodedVersion, EncodedVersion) {
  NbtMap* tag = horn.get_map_mut("tag");
  const auto stored = tag ? tag->get_string("instrument") : std::nullopt;
  if (!stored) return;
  // Looked up before the removal, because the stored name is read from the entry that is about to
  // go.
  const auto number = index_of(kHorns, *stored);
  tag->remove("instrument");
  if (!number)
    loss::report_loss(3094, loss::LossKind::RenameAmbiguous, true,
                      "goat_horn instrument has no SoundVariant preimage; defaulted to 0");
  // An unknown instrument is still written, as 0, and reported above; cats and frogs get no number
  // in that case. `minecraft:call_goat_horn` is written as 5.
  tag->set_i32("SoundVariant", number.value_or(0));
}

// Removes the filtered title and pages from the item's tag without a report; a book without a tag
// is left alone.
void drop_filtered_book(NbtMap& book, EncodedVersion, EncodedVersion) {
  if (NbtMap* tag = book.get_map_mut("tag")) {
    tag->remove("filtered_title");
    tag->remove("filtered_pages");
  }
}

void drop_filtered_sign(NbtMap& sign, EncodedVersion, EncodedVersion) {
  for (const char* key : {"FilteredText1", "FilteredText2", "FilteredText3", "FilteredText4"}) sign.remove(key);
}

// A cat without a variant compares unequal and gets none. Other variants stay as they are, and
// revert_british is the exact inverse.
void update_british(NbtMap& cat, EncodedVersion, EncodedVersion) {
  if (cat.get_string("variant") == "minecraft:british") cat.set_string("variant", "minecraft:british_shorthair");
}

void revert_british(NbtMap& cat, EncodedVersion, EncodedVersion) {
  if (cat.get_string("variant") == "minecraft:british_shorthair") cat.set_string("variant", "minecraft:british");
}

}  // namespace kelvara::dataconverter::versions::v3086
