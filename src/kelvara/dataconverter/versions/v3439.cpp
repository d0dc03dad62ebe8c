// Data version 3439 (1.20): a sign has a front and a back side, each with its own lines, colour and
// glow. Going back only the front side has a place; what the back side or the wax held is reported.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3439 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 3439;
// The text component of a line with nothing on it. The updater fills gaps with exactly this
// spelling, and has_text compares against it, so the two must agree.
constexpr std::string_view kEmptyLine = R"({"text":""})";
constexpr std::string_view kBlack = "black";

// Four lines, the same number that the updater gives the front side.
NbtValue::List four_empty_lines() { return NbtValue::List(4, NbtValue(std::string(kEmptyLine))); }

// A list with a string that says something: neither the empty string nor the empty line.
bool has_text(const NbtMap& side, std::string_view key) {
  const auto* lines = side.get_list(key);
  if (!lines) return false;
  for (const auto& line : *lines) {
    const auto* text = line.get_if<std::string>();
    if (text && !text->empty() && *text != kEmptyLine) return true;
  }
  return false;
}

void report(std::string_view message) {
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, message);
}

// Writes the front side back into the flat keys of the sign. A flat key that is already there wins
// over the new structure, as the has_key tests show, and defaults are not written.
void restore_front(NbtMap& sign, const NbtMap& front) {
  if (const auto* messages = front.get_list("messages")) {
    for (std::size_t n = 1; n <= 4; ++n) {
      const std::string key = fmt::format("Text{}", n);
      // Keys count from 1 and the list from 0. A short list or an element that is not a string
      // leaves its key out: two messages give Text1 and Text2 and nothing more.
      const auto* line = messages->size() >= n ? (*messages)[n - 1].get_if<std::string>() : nullptr;
      if (line && !sign.has_key(key)) sign.set_string(key, *line);
    }
  }
  if (const auto* filtered = front.get_list("filtered_messages")) {
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string key = fmt::format("FilteredText{}", i);
      const auto* line = filtered->size() > i ? (*filtered)[i].get_if<std::string>() : nullptr;
      if (line && !sign.has_key(key)) sign.set_string(key, *line);
    }
  }
  // Black is what the updater assumes for a missing colour, so leaving it out loses nothing. The
  // same holds for a glow that is off.
  if (auto color = front.get_string("color"); color && *color != kBlack && !sign.has_key("Color"))
    sign.set_string("Color", std::string(*color));
  if (front.get_bool("has_glowing_text").value_or(false) && !sign.has_key("GlowingText"))
    sign.set_bool("GlowingText", true);
}

// Passes the lines of both sides to the text component type. A side that is missing is skipped, so
// a sign with one side is still walked.
void sign_walker(const types::Registry& r, NbtMap& sign, EncodedVersion from, EncodedVersion to) {
  for (std::string_view side_key : {"front_text", "back_text"}) {
    NbtMap* side = sign.get_map_mut(side_key);
    if (!side) continue;
    walker::convert_list(r, r.text_component, *side, "messages", from, to);
    walker::convert_list(r, r.text_component, *side, "filtered_messages", from, to);
  }
}

}  // namespace

// Builds both sides from the flat keys. Those keys are read but not removed, so they remain beside
// the new compounds, and restore_front will keep them on the way back.
void sign_tile_updater(NbtMap& sign, EncodedVersion, EncodedVersion) {
  NbtValue::List messages;
  for (int n = 1; n <= 4; ++n) {
    // A missing line becomes the empty component, so the list has four entries and keeps each line
    // in its place: a sign with just Text3 gets its text at index 2.
    const auto line = sign.get_string(fmt::format("Text{}", n));
    messages.emplace_back(std::string(line.value_or(kEmptyLine)));
  }
  // Stays unset when the sign has no filtered line, and front_text then gets no
  // `filtered_messages` at all.
  std::optional<NbtValue::List> filtered;
  for (std::size_t i = 0; i < 4; ++i)
    if (sign.get_string(fmt::format("FilteredText{}", i))) filtered.emplace();
  if (filtered) {
    for (std::size_t i = 0; i < 4; ++i) {
      const auto line = sign.get_string(fmt::format("FilteredText{}", i));
      // A gap among the filtered lines takes the plain line of the same position. This needs
      // `messages` intact, so the list may be moved into the front side only after this loop.
      filtered->push_back(line ? NbtValue(std::string(*line)) : messages[i]);
    }
  }
  NbtMap front;
  front.set_list("messages", std::move(messages));
  if (filtered) front.set_list("filtered_messages", std::move(*filtered));
  front.set_string("color", std::string(sign.get_string("Color").value_or(kBlack)));
  front.set_bool("has_glowing_text", sign.get_bool("GlowingText").value_or(false));
  front.set_bool("_filtered_correct", true);
  sign.set_map("front_text", std::move(front));

  // The old sign has nothing for this side, so it gets defaults. They are the same values the
  // reverter treats as empty, and an unedited back side goes back without a report.
  NbtMap back;
  back.set_list("messages", four_empty_lines());
  back.set_string("color", std::string(kBlack));
  back.set_bool("has_glowing_text", false);
  sign.set_map("back_text", std::move(back));
  sign.set_bool("is_waxed", false);
}

void sign_tile_reverter(NbtMap& sign, EncodedVersion, EncodedVersion) {
  if (const NbtMap* front = sign.get_map("front_text")) {
    // A copy, because restore_front adds keys to the sign while it reads the front side, which is
    // itself stored inside that sign.
    const NbtMap copy = *front;
    restore_front(sign, copy);
  }
  // The back side is examined for the reports alone. Text, filtered text, colour and glow are
  // tested one by one, so a sign may cause several reports, while default values cause none.
  if (const NbtMap* back = sign.get_map("back_text")) {
    if (has_text(*back, "messages")) report("sign back_text has no representation before 1.20; back-side text dropped");
    if (has_text(*back, "filtered_messages"))
      report("sign back_text filtered_messages has no representation before 1.20; dropped");
    if (auto color = back->get_string("color"); color && *color != kBlack)
      report("sign back_text color has no representation before 1.20; dropped");
    if (back->get_bool("has_glowing_text").value_or(false))
      report("sign back_text glowing flag has no representation before 1.20; dropped");
  }
  if (sign.get_bool("is_waxed").value_or(false))
    report("sign is_waxed has no representation before 1.20; waxed flag dropped");
  // Removed last, as the front and back sides above are read from these entries.
  sign.remove("front_text");
  sign.remove("back_text");
  sign.remove("is_waxed");
}

void register_version(types::Registry& r) {
  // Both sign kinds share the same converter, its reverse and the walker, so a change to the
  // layout reaches them together.
  for (std::string_view id : {"minecraft:sign", "minecraft:hanging_sign"})
    r.tile_entity.add_converter_for_id(id, kVersion, 0, sign_tile_updater);
  for (std::string_view id : {"minecraft:sign", "minecraft:hanging_sign"})
    r.tile_entity.add_reverse_converter_for_id(id, kVersion, 0, sign_tile_reverter);
  const types::Walker walker = types::make_walker(sign_walker);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:sign", walker);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:hanging_sign", walker);
}

}  // namespace kelvara::dataconverter::versions::v3439
