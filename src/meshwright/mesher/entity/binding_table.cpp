/*
 * Reads the entity binding table from JSON, writes its parts back, and answers the few questions
 * that need more than one field. Types that accept several JSON shapes have a handwritten
 * json_read and json_write pair, while plain structs and enums only describe their keys and names
 * to the JSON library. parse_table runs a whole document through these descriptions and checks its
 * format number. table() does so once for the embedded document and shares the result, which
 * Binding::steps then uses to look up named transforms.
 */
#include "meshwright/mesher/entity/binding_table.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "tervane_block_assets/json_arrays.hpp"
#include "tervane_json/json.hpp"

namespace meshwright::mesher::entity::bindings {

namespace {
constexpr std::string_view kOneOrManyMismatch = "data did not match any variant of untagged enum OneOrMany";
constexpr std::string_view kTransformMismatch = "data did not match any variant of untagged enum TransformRef";
constexpr std::string_view kLayerMismatch = "data did not match any variant of untagged enum LayerRef";
}  // namespace

// Untagged choices read the value whole and try each form on it; an error inside a form is not
// reported, only that no form fits.
void json_read(tervane_json::Tag<OneOrMany>, tervane_json::Reader& in, OneOrMany& out) {
  // Taking the value out of the reader first lets both attempts start from the same data; a failed
  // first try has consumed nothing from the stream.
  tervane_json::Value value = in.read_value();
  if (auto one = tervane_json::read<std::string>(value.ref())) {
    out = OneOrMany{{std::move(*one)}, false};
  } else if (auto many = tervane_json::read<std::vector<std::string>>(value.ref())) {
    // The flag records that the text was a list, so a list of one is written back as a list.
    out = OneOrMany{std::move(*many), true};
  } else {
    in.fail(std::string(kOneOrManyMismatch));
  }
}

// A single text has two spellings: "a" when many is false, ["a"] when it is true. No texts, or
// several, are written as a list whatever the flag says, because a bare string cannot hold them.
void json_write(tervane_json::Writer& out, const OneOrMany& value) {
  if (!value.many && value.texts.size() == 1) {
    out.string(value.texts.front());
    return;
  }
  tervane_json::Codec<std::vector<std::string>>::write(out, value.texts);
}

namespace {
// The position in this array is cast to Step::Kind and back, so the order must match the enum:
// "rotate" is index 1 and must be the kind with value 1.
constexpr std::array<std::string_view, 3> kStepNames{"translate", "rotate", "scale"};
}

// A step is an object with exactly one key, which picks the kind, and its value is the vector. An
// empty object and a second key are both errors.
void json_read(tervane_json::Tag<Step>, tervane_json::Reader& in, Step& out) {
  in.begin_object("enum Step");
  std::string key;
  if (!in.next_key(key)) in.fail("invalid type: empty map, expected enum Step");
  std::size_t i = 0;
  while (i < kStepNames.size() && kStepNames[i] != key) ++i;
  // The search stops at the array size when no name matches, so this test must come before the
  // cast to a kind.
  if (i == kStepNames.size())
    in.fail(fmt::format("unknown variant `{}`, expected one of `translate`, `rotate`, `scale`", key));
  out.kind = static_cast<Step::Kind>(i);
  tervane_json::Codec<Vec3>::read(in, out.value);
  // Asking for another key is only possible once the value is read; it also moves the reader past
  // the end of the object.
  if (in.next_key(key)) in.fail("invalid type: map, expected enum Step with a single key");
}

void json_write(tervane_json::Writer& out, const Step& value) {
  out.begin_object();
  out.key(kStepNames[static_cast<std::size_t>(value.kind)]);
  tervane_json::Codec<Vec3>::write(out, value.value);
  out.end_object();
}

// A string refers to an entry in the table's transforms, a list carries the steps itself. The name
// is not looked up here, so an unknown one is read without complaint.
void json_read(tervane_json::Tag<TransformRef>, tervane_json::Reader& in, TransformRef& out) {
  tervane_json::Value value = in.read_value();
  if (auto named = tervane_json::read<std::string>(value.ref())) {
    out = TransformRef{std::move(*named), {}};
  } else if (auto steps = tervane_json::read<std::vector<Step>>(value.ref())) {
    out = TransformRef{std::nullopt, std::move(*steps)};
  } else {
    in.fail(std::string(kTransformMismatch));
  }
}

// The name wins when it is set, and any steps beside it are not written.
void json_write(tervane_json::Writer& out, const TransformRef& value) {
  if (value.named) {
    out.string(*value.named);
    return;
  }
  tervane_json::Codec<std::vector<Step>>::write(out, value.steps);
}

// A string is a layer id, anything else must read as a LayerPart. A mistake inside the part, such
// as a missing "layer", surfaces only as the general mismatch message.
void json_read(tervane_json::Tag<LayerRef>, tervane_json::Reader& in, LayerRef& out) {
  tervane_json::Value value = in.read_value();
  if (auto id = tervane_json::read<std::string>(value.ref())) {
    out = LayerRef{std::move(*id), std::nullopt};
  } else if (auto part = tervane_json::read<LayerPart>(value.ref())) {
    out = LayerRef{{}, std::move(*part)};
  } else {
    in.fail(std::string(kLayerMismatch));
  }
}

void json_write(tervane_json::Writer& out, const LayerRef& value) {
  if (value.part) {
    tervane_json::Codec<LayerPart>::write(out, *value.part);
    return;
  }
  out.string(value.id);
}

// Merges on a copy, leaving the caller's pose as it was. A bone in the part replaces the whole
// entry rather than single fields: if the pose has head and arm and the part has arm, head stays
// and arm comes entirely from the part.
PoseMap LayerRef::pose_over(const PoseMap& pose) const {
  PoseMap result = pose;
  if (part) {
    for (const auto& [bone, bone_pose] : part->pose) result.insert_or_assign(bone, bone_pose);
  }
  return result;
}

// Inline steps are returned as they are, and a name is looked up in the given table. No transform
// and an unknown name both give an empty list, so callers cannot tell them apart.
std::vector<Step> Binding::steps_in(const BindingTable& table) const {
  if (!transform) return {};
  if (!transform->named) return transform->steps;
  auto it = table.transforms.find(*transform->named);
  return it == table.transforms.end() ? std::vector<Step>{} : it->second;
}

// Uses the shared table, so the first call may load it; use steps_in for a binding that belongs to
// another table.
std::vector<Step> Binding::steps() const { return steps_in(table()); }

using tervane_json::DefaultFields;
using tervane_json::DenyUnknown;
using tervane_json::Enumeration;
using tervane_json::KeepEmpty;
using tervane_json::Record;
using tervane_json::Required;
using tervane_json::Tag;

namespace {
// Every record below passes these same options, so a change here affects how all of them are read.
constexpr unsigned kRecord = DefaultFields | DenyUnknown;
}

Record<BonePose> json_record(Tag<BonePose>) {
  return Record<BonePose>("struct BonePose", kRecord)
      .field("rotation", &BonePose::rotation)
      .field("pivot", &BonePose::pivot)
      .field("scale", &BonePose::scale)
      .field("visible", &BonePose::visible)
      .field("hide_faces", &BonePose::hide_faces);
}

Record<LayerPart> json_record(Tag<LayerPart>) {
  return Record<LayerPart>("struct LayerPart", kRecord)
      .field("layer", &LayerPart::layer, Required)
      .field("bones", &LayerPart::bones)
      .field("texture", &LayerPart::texture)
      .field("bone_textures", &LayerPart::bone_textures)
      .field("pose", &LayerPart::pose);
}

Record<ConditionalPose> json_record(Tag<ConditionalPose>) {
  return Record<ConditionalPose>("struct ConditionalPose", kRecord)
      .field("when", &ConditionalPose::when, Required)
      .field("pose", &ConditionalPose::pose, Required);
}

Record<Overlay> json_record(Tag<Overlay>) {
  return Record<Overlay>("struct Overlay", kRecord)
      .field("when", &Overlay::when)
      .field("layers", &Overlay::layers, Required)
      .field("texture", &Overlay::texture, Required)
      .field("inflate", &Overlay::inflate)
      .field("tint", &Overlay::tint)
      .field("opaque", &Overlay::opaque);
}

Record<Baby> json_record(Tag<Baby>) {
  return Record<Baby>("struct Baby", kRecord)
      .field("layers", &Baby::layers)
      .field("texture", &Baby::texture)
      .field("steps", &Baby::steps)
      .field("bone_scale", &Baby::bone_scale);
}

Record<Aim> json_record(Tag<Aim>) {
  return Record<Aim>("struct Aim", kRecord)
      .field("yaw", &Aim::yaw)
      .field("pitch", &Aim::pitch)
      .field("origin", &Aim::origin, KeepEmpty);
}

Record<CarriedBlock> json_record(Tag<CarriedBlock>) {
  return Record<CarriedBlock>("struct CarriedBlock", kRecord)
      .field("state", &CarriedBlock::state, Required)
      .field("steps", &CarriedBlock::steps)
      .field("lift", &CarriedBlock::lift)
      .field("then", &CarriedBlock::then);
}

Record<Sprite> json_record(Tag<Sprite>) {
  return Record<Sprite>("struct Sprite", kRecord)
      .field("texture", &Sprite::texture, Required)
      .field("from", &Sprite::from, Required)
      .field("to", &Sprite::to, Required)
      .field("uv", &Sprite::uv);
}

// The key "match" fills the member patterns; elsewhere key and member share a name. The keys are
// the document's spelling, so renaming a member is free but renaming a key breaks existing
// documents.
Record<Binding> json_record(Tag<Binding>) {
  return Record<Binding>("struct Binding", kRecord)
      .field("match", &Binding::patterns)
      .field("when", &Binding::when)
      .field("vars", &Binding::vars)
      .field("defaults", &Binding::defaults)
      .field("layers", &Binding::layers, Required | KeepEmpty)
      .field("texture", &Binding::texture)
      .field("transform", &Binding::transform)
      .field("facing", &Binding::facing)
      .field("renderer_scale", &Binding::renderer_scale)
      .field("pose", &Binding::pose)
      .field("pose_when", &Binding::pose_when)
      .field("pose_properties", &Binding::pose_properties)
      .field("opaque", &Binding::opaque)
      .field("compose", &Binding::compose)
      .field("overlays", &Binding::overlays)
      .field("armor", &Binding::armor)
      .field("baby", &Binding::baby)
      .field("rider_offset", &Binding::rider_offset)
      .field("humanoid", &Binding::humanoid)
      .field("model_replaces", &Binding::model_replaces)
      .field("aim", &Binding::aim)
      .field("tint", &Binding::tint)
      .field("carries", &Binding::carries)
      .field("sprite", &Binding::sprite)
      .field("billboard", &Binding::billboard);
}

Record<BindingTable> json_record(Tag<BindingTable>) {
  return Record<BindingTable>("struct BindingTable", kRecord)
      .field("format", &BindingTable::format, Required)
      .field("transforms", &BindingTable::transforms)
      .field("bindings", &BindingTable::bindings, Required)
      .field("nothing", &BindingTable::nothing)
      .field("renderers", &BindingTable::renderers);
}

// These strings are what documents contain. A new enumerator needs its own line here to have a
// spelling in JSON.
Enumeration<Facing> json_enum(Tag<Facing>) {
  return {"enum Facing",
          {{Facing::None, "none"},
           {Facing::Horizontal, "horizontal"},
           {Facing::Rotation16, "rotation16"},
           {Facing::Six, "six"},
           {Facing::Skull, "skull"},
           {Facing::WallSkull, "wall_skull"},
           {Facing::Boat, "boat"}}};
}

Enumeration<Compose> json_enum(Tag<Compose>) {
  return {"enum Compose",
          {{Compose::Banner, "banner"},
           {Compose::StandingSignText, "standing_sign_text"},
           {Compose::WallSignText, "wall_sign_text"},
           {Compose::HangingSignText, "hanging_sign_text"},
           {Compose::DecoratedPot, "decorated_pot"},
           {Compose::PlayerSkin, "player_skin"},
           {Compose::Villager, "villager"},
           {Compose::ItemFrame, "item_frame"},
           {Compose::DroppedItem, "dropped_item"},
           {Compose::Painting, "painting"},
           {Compose::ExperienceOrb, "experience_orb"},
           {Compose::ItemDisplay, "item_display"},
           {Compose::TextDisplay, "text_display"}}};
}

// Both kinds of failure come back as text. The format is checked only after the whole document has
// been read, so format 2 with a fitting shape gives "binding table format 2", while one with a
// different shape gives the reading error.
std::expected<BindingTable, std::string> parse_table(std::string_view text) {
  auto table = tervane_json::read<BindingTable>(text);
  if (!table) return std::unexpected(table.error().message());
  if (table->format != 1) return std::unexpected(fmt::format("binding table format {}", table->format));
  return std::move(*table);
}

// The static local is built on the first call, once even if several threads arrive together, and
// the reference stays good until the program's static objects are destroyed. Callers need no error
// check, since it returns only with a parsed table.
const BindingTable& table() {
  // A failed load stops the process, so the slot never needs a second attempt.
  static const BindingTable loaded = [] {
    auto parsed = parse_table(embedded_document());
    if (!parsed) {
      std::fprintf(stderr, "data/entity_bindings.json is valid: \"%s\"\n", parsed.error().c_str());
      std::abort();
    }
    return std::move(*parsed);
  }();
  return loaded;
}

// Gives the binding as compact JSON. A failed write yields an empty string and its error is
// dropped.
std::string render(const Binding& binding) {
  auto text = tervane_json::write_compact(binding);
  return text ? std::move(*text) : std::string{};
}

}  // namespace meshwright::mesher::entity::bindings
