/*
 * Lists the JSON fields of the baked model records, tying each key to a struct member. The lists
 * nest by type: tervane_json looks up the record of a member's type through its json_record
 * overload. The keys are separate strings, so renaming a member leaves the file format alone,
 * while changing a key breaks files already written.
 */
#include "tervane_block_assets/model_record.hpp"

#include "tervane_block_assets/json_arrays.hpp"

namespace tervane_block_assets {

using tervane_json::Default;
using tervane_json::KeepEmpty;
using tervane_json::Record;
using tervane_json::SkipDefault;
using tervane_json::Tag;

// Default lets a file omit rescale, in which case the member keeps its initial value. Changing
// that initial value would therefore change what existing files mean.
Record<Rotation> json_record(Tag<Rotation>) {
  return Record<Rotation>("struct Rotation")
      .field("origin", &Rotation::origin)
      .field("angles", &Rotation::angles)
      .field("rescale", &Rotation::rescale, Default | SkipDefault);
}

// Only rotation carries Default here. New fields belong at the end, because a record can also be
// read from an array, where position decides which member is filled.
Record<BakedFace> json_record(Tag<BakedFace>) {
  return Record<BakedFace>("struct BakedFace")
      .field("texture", &BakedFace::texture)
      .field("uv", &BakedFace::uv)
      .field("cullface", &BakedFace::cullface)
      .field("rotation", &BakedFace::rotation, Default | SkipDefault)
      .field("tintindex", &BakedFace::tintindex);
}

// shade and light_emission may be missing and fall back to their initial values. faces is the one
// field here marked KeepEmpty.
Record<BakedElement> json_record(Tag<BakedElement>) {
  return Record<BakedElement>("struct BakedElement")
      .field("from", &BakedElement::from)
      .field("to", &BakedElement::to)
      .field("rotation", &BakedElement::rotation)
      .field("shade", &BakedElement::shade, Default | SkipDefault)
      .field("shade_direction_override", &BakedElement::shade_direction_override)
      .field("light_emission", &BakedElement::light_emission, Default | SkipDefault)
      .field("faces", &BakedElement::faces, KeepEmpty);
}

// No field has a flag, so none of the three gets the fallback that Default gives.
Record<DisplayTransform> json_record(Tag<DisplayTransform>) {
  return Record<DisplayTransform>("struct DisplayTransform")
      .field("rotation", &DisplayTransform::rotation)
      .field("translation", &DisplayTransform::translation)
      .field("scale", &DisplayTransform::scale);
}

// All four fields carry Default, so an empty object is accepted as a model made of initial values.
Record<BakedModel> json_record(Tag<BakedModel>) {
  return Record<BakedModel>("struct BakedModel")
      .field("ambient_occlusion", &BakedModel::ambient_occlusion, Default | SkipDefault)
      .field("textures", &BakedModel::textures, Default)
      .field("elements", &BakedModel::elements, Default)
      .field("display", &BakedModel::display, Default);
}

// The key is ambientocclusion here but ambient_occlusion in BakedModel, and the two are not
// interchangeable. This one also lacks the Default flag, as does parent.
Record<ParentModel> json_record(Tag<ParentModel>) {
  return Record<ParentModel>("struct ParentModel")
      .field("parent", &ParentModel::parent)
      .field("ambientocclusion", &ParentModel::ambientocclusion)
      .field("textures", &ParentModel::textures, Default)
      .field("elements", &ParentModel::elements, Default)
      .field("display", &ParentModel::display, Default);
}

}  // namespace tervane_block_assets
