/*
 * Finds the image behind a texture name, completes bare names, and defines the JSON fields of pack
 * meta, source stamps and paintings. Lookup crosses two maps because a texture holds only a
 * content hash. Field order sets the order written and, for a record given as an array, what each
 * position means.
 */
#include "tervane_block_assets/pack.hpp"

namespace tervane_block_assets {

using tervane_json::Default;
using tervane_json::Enumeration;
using tervane_json::KeepEmpty;
using tervane_json::Record;
using tervane_json::SkipDefault;
using tervane_json::Tag;

// The pointer leads into `images`, so it holds only while that map entry lives. The name must
// already be namespaced; none is added here.
const Image* BakedAssets::texture_image(std::string_view texture) const {
  auto found = textures.find(std::string(texture));
  if (found == textures.end()) return nullptr;
  auto image = images.find(found->second.image);
  return image == images.end() ? nullptr : &image->second;
}

std::string namespaced(std::string_view name) {
  if (name.find(':') != std::string_view::npos) return std::string(name);
  return "minecraft:" + std::string(name);
}

Enumeration<SourceKind> json_enum(Tag<SourceKind>) {
  return {"enum SourceKind", {{SourceKind::Archive, "archive"}, {SourceKind::Directory, "directory"}}};
}

Record<SourceStamp> json_record(Tag<SourceStamp>) {
  return Record<SourceStamp>("struct SourceStamp")
      .field("kind", &SourceStamp::kind)
      .field("sha1", &SourceStamp::sha1)
      .field("blocks", &SourceStamp::blocks, Default | SkipDefault)
      .field("assets", &SourceStamp::assets, Default | SkipDefault)
      .field("unreadable", &SourceStamp::unreadable, Default | SkipDefault);
}

// `sources` must be present and is written even when empty, while `skipped` may be missing.
Record<PackMeta> json_record(Tag<PackMeta>) {
  return Record<PackMeta>("struct PackMeta")
      .field("data_version", &PackMeta::data_version)
      .field("game_version", &PackMeta::game_version)
      .field("sources", &PackMeta::sources, KeepEmpty)
      .field("skipped", &PackMeta::skipped, Default);
}

Record<PaintingVariant> json_record(Tag<PaintingVariant>) {
  return Record<PaintingVariant>("struct PaintingVariant")
      .field("width", &PaintingVariant::width)
      .field("height", &PaintingVariant::height)
      .field("texture", &PaintingVariant::texture);
}

}  // namespace tervane_block_assets
