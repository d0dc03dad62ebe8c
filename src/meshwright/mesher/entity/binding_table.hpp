// The entity bindings table: which model layers, textures, transforms, poses, conditions and
// extras draw each block entity and entity. It is data compiled into the program
// ("data/entity_bindings.json", format 1), read once on first use and then shared read-only by
// every meshing thread; its rows are never moved or freed, so callers keep plain references.
//
//   const BindingTable& t = table();                 // parsed on first call, then the same table
//   auto parsed = parse_table(text);                 // a table or the reader's error text
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/texture.hpp"
#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace meshwright::mesher::entity::bindings {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// One text or several: texture candidates in order of preference, or accepted condition values.
struct OneOrMany {
  std::vector<std::string> texts{};
  bool many = false;
  bool operator==(const OneOrMany&) const = default;
};

struct Step {
  enum class Kind : std::uint8_t { Translate, Rotate, Scale };
  Kind kind = Kind::Translate;
  Vec3 value{};
  bool operator==(const Step&) const = default;
};

// A name of the table's "transforms", or the steps written out.
struct TransformRef {
  std::optional<std::string> named{};
  std::vector<Step> steps{};
  bool operator==(const TransformRef&) const = default;
};

struct BonePose {
  std::optional<Vec3> rotation{};  // degrees
  std::optional<Vec3> pivot{};
  std::optional<Vec3> scale{};
  bool visible = true;
  std::vector<tervane_block_assets::Direction> hide_faces{};
  bool operator==(const BonePose&) const = default;
};

using PoseMap = std::map<std::string, BonePose>;
using Conditions = std::map<std::string, OneOrMany>;

struct LayerPart {
  std::string layer{};
  std::optional<std::vector<std::string>> bones{};  // absent: all bones
  std::optional<OneOrMany> texture{};
  std::map<std::string, OneOrMany> bone_textures{};
  PoseMap pose{};
  bool operator==(const LayerPart&) const = default;
};

// A layer-name template, or a layer with its own choices (`part` set).
struct LayerRef {
  std::string id{};
  std::optional<LayerPart> part{};
  bool operator==(const LayerRef&) const = default;

  const std::string& layer() const { return part ? part->layer : id; }
  // The given pose with this layer's own bone poses put over it, whole entries replaced.
  PoseMap pose_over(const PoseMap& pose) const;
};

struct ConditionalPose {
  Conditions when{};
  PoseMap pose{};
  bool operator==(const ConditionalPose&) const = default;
};

struct Overlay {
  Conditions when{};
  std::vector<LayerRef> layers{};
  OneOrMany texture{};
  float inflate = 0;
  std::optional<std::string> tint{};
  bool opaque = false;
  bool operator==(const Overlay&) const = default;
};

struct Baby {
  std::vector<LayerRef> layers{};
  std::optional<OneOrMany> texture{};
  std::vector<Step> steps{};
  std::map<std::string, float> bone_scale{};
  bool operator==(const Baby&) const = default;
};

struct Aim {
  float yaw = 0;
  float pitch = 0;
  Vec3 origin{};
  bool operator==(const Aim&) const = default;
};

struct CarriedBlock {
  std::string state{};
  std::vector<Step> steps{};
  std::optional<std::string> lift{};
  std::vector<Step> then{};
  bool operator==(const CarriedBlock&) const = default;
};

struct Sprite {
  std::string texture{};
  Vec2 from{};
  Vec2 to{};
  std::optional<Vec4> uv{};  // absent: the whole texture
  bool operator==(const Sprite&) const = default;
};

enum class Facing : std::uint8_t { None, Horizontal, Rotation16, Six, Skull, WallSkull, Boat };

enum class Compose : std::uint8_t {
  Banner,
  StandingSignText,
  WallSignText,
  HangingSignText,
  DecoratedPot,
  PlayerSkin,
  Villager,
  ItemFrame,
  DroppedItem,
  Painting,
  ExperienceOrb,
  ItemDisplay,
  TextDisplay,
};

struct BindingTable;

struct Binding {
  std::vector<std::string> patterns{};  // "match"
  Conditions when{};
  std::map<std::string, std::string> vars{};
  std::map<std::string, std::string> defaults{};
  std::vector<LayerRef> layers{};
  std::optional<OneOrMany> texture{};
  std::optional<TransformRef> transform{};
  Facing facing = Facing::None;
  std::optional<float> renderer_scale{};
  PoseMap pose{};
  std::vector<ConditionalPose> pose_when{};
  std::map<std::string, std::string> pose_properties{};
  bool opaque = true;
  std::optional<Compose> compose{};
  std::vector<Overlay> overlays{};
  std::map<std::string, std::vector<LayerRef>> armor{};
  std::optional<Baby> baby{};
  std::optional<Vec3> rider_offset{};
  bool humanoid = false;
  bool model_replaces = false;
  std::optional<Aim> aim{};
  std::optional<std::string> tint{};
  std::optional<CarriedBlock> carries{};
  std::optional<Sprite> sprite{};
  std::optional<std::string> billboard{};
  bool operator==(const Binding&) const = default;

  // Its own steps, or those of the named transform of the process-wide table; none (identity)
  // for an absent transform or a name the table lacks.
  std::vector<Step> steps() const;
  std::vector<Step> steps_in(const BindingTable& table) const;
};

struct BindingTable {
  std::uint32_t format = 0;
  std::map<std::string, std::vector<Step>> transforms{};
  std::vector<Binding> bindings{};
  std::vector<std::string> nothing{};
  std::map<std::string, std::vector<Binding>> renderers{};
};

// Reads a whole bindings document; the error is the reader's message, or "binding table format
// {}" for a readable document of another format.
std::expected<BindingTable, std::string> parse_table(std::string_view text);

// The compiled-in document, parsed on the first call (concurrent first callers wait for it).
// A document that does not load is a defect of the build and stops the process.
const BindingTable& table();

// The compiled-in document text.
std::string_view embedded_document();

// The complete, deterministic text of a row (the key of interned rows).
std::string render(const Binding& binding);

void json_read(tervane_json::Tag<OneOrMany>, tervane_json::Reader& in, OneOrMany& out);
void json_write(tervane_json::Writer& out, const OneOrMany& value);
void json_read(tervane_json::Tag<Step>, tervane_json::Reader& in, Step& out);
void json_write(tervane_json::Writer& out, const Step& value);
void json_read(tervane_json::Tag<TransformRef>, tervane_json::Reader& in, TransformRef& out);
void json_write(tervane_json::Writer& out, const TransformRef& value);
void json_read(tervane_json::Tag<LayerRef>, tervane_json::Reader& in, LayerRef& out);
void json_write(tervane_json::Writer& out, const LayerRef& value);

tervane_json::Record<BonePose> json_record(tervane_json::Tag<BonePose>);
tervane_json::Record<LayerPart> json_record(tervane_json::Tag<LayerPart>);
tervane_json::Record<ConditionalPose> json_record(tervane_json::Tag<ConditionalPose>);
tervane_json::Record<Overlay> json_record(tervane_json::Tag<Overlay>);
tervane_json::Record<Baby> json_record(tervane_json::Tag<Baby>);
tervane_json::Record<Aim> json_record(tervane_json::Tag<Aim>);
tervane_json::Record<CarriedBlock> json_record(tervane_json::Tag<CarriedBlock>);
tervane_json::Record<Sprite> json_record(tervane_json::Tag<Sprite>);
tervane_json::Record<Binding> json_record(tervane_json::Tag<Binding>);
tervane_json::Record<BindingTable> json_record(tervane_json::Tag<BindingTable>);
tervane_json::Enumeration<Facing> json_enum(tervane_json::Tag<Facing>);
tervane_json::Enumeration<Compose> json_enum(tervane_json::Tag<Compose>);

}  // namespace meshwright::mesher::entity::bindings
